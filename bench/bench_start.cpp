// Start to first paint of the main window, against a reference: an empty Qt window showing a
// tree, the least any such program costs. Each is started as a new process, side by side, many
// times; the figures are medians in milliseconds from launching the process to its first paint.
//   bench_start FOLDER          the benchmark (catalogues of 1k and 1M items kept in FOLDER)
//   bench_start --child pelidor CATALOGUE_FOLDER | --child reference

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QPaintEvent>
#include <QProcess>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "BenchTiming.h"
#include "app/Startup.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/ExeFolder.h"
#include "support/CatalogueGenerator.h"

namespace {

// Says "painted" at the window's first paint and ends the process.
class TFirstPaint : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            std::puts("painted");
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

int Child(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    TFirstPaint first;
    const QString kind = QString::fromLocal8Bit(argv[2]);
    if (kind == QLatin1String("reference")) {
        QMainWindow window;
        auto* model = new QStandardItemModel(&window);
        for (int i = 0; i < 10; ++i)
            model->appendRow(new QStandardItem(QStringLiteral("Item %1").arg(i)));
        auto* tree = new QTreeView(&window);
        tree->setModel(model);
        window.setCentralWidget(tree);
        window.resize(582, 583);
        window.installEventFilter(&first);
        window.show();
        return app.exec();
    }
    SetExeFolderOverride(QString::fromLocal8Bit(argv[3]));
    DialogScript::Start();  // a box would wait for a click
    const std::unique_ptr<TPelidor> program = StartPelidor();
    if (!program) return 1;
    reinterpret_cast<QWidget*>(program->frmMainForm.get())->installEventFilter(&first);
    return app.exec();
}

double Launch(const QStringList& args) {
    QProcess child;
    QElapsedTimer timer;
    timer.start();
    child.start(QCoreApplication::applicationFilePath(), args);
    if (!child.waitForReadyRead(30000)) return -1;
    const double ms = timer.nsecsElapsed() / 1e6;
    child.waitForFinished(10000);
    return child.readAllStandardOutput().contains("painted") ? ms : -1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3 && QByteArray(argv[1]) == "--child") return Child(argc, argv);
    QCoreApplication app(argc, argv);
    const QString folder =
        argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("bench-data");
    std::printf(
        "\nStart to first paint, median milliseconds over 15 launches each, side by side\n");
    for (int size : {1000, 1000000}) {
        const TGeneratedCatalogue cat = CachedCatalogue(folder, size);
        QTemporaryDir beside;  // the program's folder: the catalogue, settings written at close
        QFile::link(QFileInfo(cat.Path).absoluteFilePath(),
                    beside.filePath(QStringLiteral("informatica.mdb")));
        std::vector<double> program, reference;
        for (int i = 0; i < 15; ++i) {
            reference.push_back(Launch({QStringLiteral("--child"), QStringLiteral("reference")}));
            program.push_back(
                Launch({QStringLiteral("--child"), QStringLiteral("pelidor"), beside.path()}));
        }
        const auto median = [](std::vector<double> v) {
            std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
            return v[v.size() / 2];
        };
        const double p = median(program), r = median(reference);
        std::printf("%8d items: program %7.1f   empty window with a tree %7.1f   ratio %.2f\n",
                    size, p, r, p / r);
    }
    return 0;
}
