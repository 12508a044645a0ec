// The program against a reference, an empty Qt window showing a tree (the least any such program
// costs), each started as a new process, side by side, many times:
//   paint    launching the process to its first paint;
//   run      the whole run: start, paint, close at once, exit;
//   settled  start, paint, what follows the paint left to finish, then close: the memory in use
//            then, the peak of the whole process, and the time from close to exit; on a file
//            unchanged since its last check, and on one changed since (checked whole again).
// Figures are medians.
//   bench_start FOLDER          the benchmark (catalogues of 1k and 1M items kept in FOLDER)
//   bench_start --child MODE pelidor CATALOGUE_FOLDER | --child MODE reference

#include <sqlite3.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPaintEvent>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "app/Startup.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "support/CatalogueGenerator.h"

namespace {

long StatusKilobytes(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// At the window's first paint: says so, then ends the process (paint), closes the window at once
// (run), or once `settled` says the program is idle (settled).
class TFirstPaint : public QObject {
public:
    TFirstPaint(QString mode, QWidget* window, std::function<bool()> settled)
        : FMode(std::move(mode)), FWindow(window), FSettled(std::move(settled)) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::Paint || FPainted) return false;
        FPainted = true;
        std::puts("painted");
        std::fflush(stdout);
        if (FMode == QLatin1String("paint")) std::_Exit(0);
        QTimer::singleShot(0, FWindow, [this] { CloseWhenSettled(); });
        return false;
    }
    QElapsedTimer Closing;

private:
    void CloseWhenSettled() {
        if (FMode == QLatin1String("settled") && FSettled && FSettled())
            return void(QTimer::singleShot(5, FWindow, [this] { CloseWhenSettled(); }));
        if (FMode == QLatin1String("settled")) std::printf("rss %ld\n", StatusKilobytes("VmRSS:"));
        Closing.start();
        FWindow->close();
    }
    QString FMode;
    QWidget* FWindow;
    std::function<bool()> FSettled;
    bool FPainted = false;
};

int Child(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString mode = QString::fromLocal8Bit(argv[2]);
    const QString kind = QString::fromLocal8Bit(argv[3]);
    int code = 0;
    std::unique_ptr<TFirstPaint> first;
    {
        QApplication app(argc, argv);
        if (kind == QLatin1String("reference")) {
            QMainWindow window;
            auto* model = new QStandardItemModel(&window);
            for (int i = 0; i < 10; ++i)
                model->appendRow(new QStandardItem(QStringLiteral("Item %1").arg(i)));
            auto* tree = new QTreeView(&window);
            tree->setModel(model);
            window.setCentralWidget(tree);
            window.resize(582, 583);
            first = std::make_unique<TFirstPaint>(mode, &window, std::function<bool()>());
            window.installEventFilter(first.get());
            window.show();
            code = app.exec();
        } else {
            SetExeFolderOverride(QString::fromLocal8Bit(argv[4]));
            DialogScript::Start();  // a box would wait for a click
            std::unique_ptr<TPelidor> program = StartPelidor();
            if (!program) return 1;
            const TPelidor* p = program.get();
            QWidget* window = reinterpret_cast<QWidget*>(program->frmMainForm.get());
            first = std::make_unique<TFirstPaint>(mode, window, [p] { return p->Settling(); });
            window->installEventFilter(first.get());
            code = app.exec();
            program.reset();
        }
    }
    if (first && first->Closing.isValid())
        std::printf("closed %.1f\n", first->Closing.nsecsElapsed() / 1e6);
    std::printf("peak %ld\n", StatusKilobytes("VmHWM:"));
    return code;
}

struct TLaunch {
    double Ms = -1;        // launch to first paint, or to exit
    double ClosedMs = -1;  // close to exit
    double RssKb = -1, PeakKb = -1;
};

TLaunch Launch(const QStringList& args, bool toExit) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    TLaunch launch;
    if (!child.waitForReadyRead(60000)) return launch;
    const double painted = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(120000);
    const double exited = timer.nsecsElapsed() / 1e6;
    const QByteArray out = child.readAllStandardOutput();
    if (!out.contains("painted")) return launch;
    launch.Ms = toExit ? exited : painted;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> words = line.split(' ');
        if (words.size() != 2) continue;
        const double value = words[1].toDouble();
        if (words[0] == "closed") launch.ClosedMs = value;
        if (words[0] == "rss") launch.RssKb = value;
        if (words[0] == "peak") launch.PeakKb = value;
    }
    return launch;
}

// As if another program had changed an item since the file's last check.
void ForgetLastCheck(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) == SQLITE_OK)
        sqlite3_exec(db, "UPDATE Processing_Changes SET CHANGES = CHANGES + 1", nullptr, nullptr,
                     nullptr);
    sqlite3_close(db);
}

double Median(std::vector<double> v) {
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 4 && QByteArray(argv[1]) == "--child") return Child(argc, argv);
    QCoreApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bench-data");
    const int launches = 11;
    std::printf(
        "\nThe program against an empty window with a tree, medians over %d launches "
        "each, side by side (ms, MB)\n",
        launches);
    std::printf("%9s %-34s %10s %10s %7s\n", "items", "measure", "program", "window", "ratio");
    for (int size : {1000, 1000000}) {
        const TGeneratedCatalogue cat = CachedCatalogue(folder, size);
        const auto row = [size](const char* what, double p, double r) {
            std::printf("%9d %-34s %10.1f %10.1f %7.2f\n", size, what, p, r, p / r);
        };
        QTemporaryDir beside;  // the program's folder: the catalogue, settings written at close
        QFile::copy(cat.Path, beside.filePath(QStringLiteral("informatica.mdb")));
        // A first run leaves the file and its settings as every later start finds them.
        Launch({QStringLiteral("--child"), QStringLiteral("settled"), QStringLiteral("pelidor"),
                beside.path()},
               true);
        const QString file = beside.filePath(QStringLiteral("informatica.mdb"));
        for (const char* mode : {"paint", "run", "settled", "checked"}) {
            std::vector<double> p, r, pClose, rClose, pRss, rRss, pPeak, rPeak;
            const bool changed = QByteArray(mode) == "checked";
            for (int i = 0; i < launches; ++i) {
                if (changed) ForgetLastCheck(file);
                const QString m = QString::fromLatin1(changed ? "settled" : mode);
                const bool toExit = m != QLatin1String("paint");
                const TLaunch a =
                    Launch({QStringLiteral("--child"), m, QStringLiteral("reference")}, toExit);
                const TLaunch b =
                    Launch({QStringLiteral("--child"), m, QStringLiteral("pelidor"), beside.path()},
                           toExit);
                r.push_back(a.Ms), p.push_back(b.Ms);
                rClose.push_back(a.ClosedMs), pClose.push_back(b.ClosedMs);
                rRss.push_back(a.RssKb / 1024), pRss.push_back(b.RssKb / 1024);
                rPeak.push_back(a.PeakKb / 1024), pPeak.push_back(b.PeakKb / 1024);
            }
            if (QByteArray(mode) == "paint") row("start to first paint, ms", Median(p), Median(r));
            if (QByteArray(mode) == "run") {
                row("whole run to exit, ms", Median(p), Median(r));
                row("peak memory of the run, MB", Median(pPeak), Median(rPeak));
            }
            if (QByteArray(mode) == "settled") {
                row("memory once settled, MB", Median(pRss), Median(rRss));
                row("peak memory once settled, MB", Median(pPeak), Median(rPeak));
                row("close to exit once settled, ms", Median(pClose), Median(rClose));
            }
            if (changed) {
                row("memory once checked, MB", Median(pRss), Median(rRss));
                row("peak memory while checking, MB", Median(pPeak), Median(rPeak));
            }
            std::fflush(stdout);
        }
    }
    return 0;
}
