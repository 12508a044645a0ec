// Photos as a shop adds them, one 12-megapixel camera JPEG to each of 12 items, through the real
// window (offscreen): how much the catalogue grows per photo against the photo's own bytes; the
// add command to the photo shown, and the longest the window's thread stood still meanwhile;
// selecting an item to its photo shown; a rename saved, in bytes written; the start to a painted
// window with its photo shown, against the same catalogue without photos; compacting; the HTML
// export against the photos' bytes.
//   bench_pictures FOLDER   (FOLDER unused: the catalogues are made in a sandbox each run)

#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QImageWriter>
#include <QPainter>
#include <QProcess>
#include <QRandomGenerator>
#include <QTimer>
#include <cstdio>

#include "app/DM.h"
#include "app/Startup.h"
#include "catalogue/CatalogueCompact.h"
#include "catalogue/CatalogueExport.h"
#include "mainwindow/MainForm.h"
#include "platform/controls/ActionList.h"
#include "platform/controls/DBControls.h"
#include "platform/controls/DBImage.h"
#include "platform/controls/Dialogs.h"
#include "platform/db/ADODataSet.h"
#include "support/TestCatalogue.h"

namespace {

constexpr int Items = 12;

// A camera photo: smooth light, shapes and fine grain, as a JPEG compresses it (about 3-4 MB).
QByteArray CameraPhoto(int seed) {
    QImage image(4000, 3000, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient sky(0, 0, 4000, 3000);
    sky.setColorAt(0, QColor::fromHsv(seed * 30 % 360, 90, 230));
    sky.setColorAt(1, QColor::fromHsv((seed * 30 + 120) % 360, 160, 90));
    p.fillRect(image.rect(), sky);
    QRandomGenerator random(quint32(seed + 1));
    for (int i = 0; i < 400; ++i) {
        p.setBrush(QColor::fromRgb(random.generate()));
        p.setPen(Qt::NoPen);
        p.drawEllipse(QPoint(random.bounded(4000), random.bounded(3000)), random.bounded(20, 300),
                      random.bounded(20, 300));
    }
    p.end();
    for (int y = 0; y < 3000; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < 4000; ++x) {
            const int grain = int(random.bounded(17)) - 8;
            const QRgb c = line[x];
            line[x] = qRgb(qBound(0, qRed(c) + grain, 255), qBound(0, qGreen(c) + grain, 255),
                           qBound(0, qBlue(c) + grain, 255));
        }
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(92);
    writer.write(image);
    return bytes;
}

// Bytes this process has written through write() so far (the kernel's count).
qint64 BytesWritten() {
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : io.readAll().split('\n'))
        if (line.startsWith("wchar:")) return line.mid(6).trimmed().toLongLong();
    return -1;
}

qint64 CatalogueBytes(const QString& path) {
    return QFileInfo(path).size() + QFileInfo(path + QStringLiteral("-wal")).size();
}

qint64 FolderBytes(const QString& folder) {
    qint64 total = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        total += QFileInfo(it.next()).size();
    return total;
}

double Mb(qint64 bytes) { return double(bytes) / 1e6; }

// Runs the event loop until done() or 120 s; gives the milliseconds it took and the longest
// stretch the loop did not turn (the window frozen).
struct TWait {
    double Ms = 0, LongestStallMs = 0;
};
TWait WaitUntil(const std::function<bool()>& done) {
    QElapsedTimer clock, turn;
    clock.start();
    turn.start();
    TWait w;
    while (!done() && clock.elapsed() < 120000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        w.LongestStallMs = std::max(w.LongestStallMs, turn.nsecsElapsed() / 1e6);
        turn.restart();
    }
    w.Ms = clock.nsecsElapsed() / 1e6;
    return w;
}

// count items, each with one of the photos in turn (none without photos).
QList<TItemRow> Catalogue(const QList<QByteArray>& photos, int count = Items) {
    QList<TItemRow> rows;
    for (int i = 0; i < count; ++i) {
        TItemRow r = Item(i + 1, 0, QStringLiteral("Produto %1").arg(i + 1));
        if (!photos.isEmpty()) r.IMAGEM = photos[i % photos.size()];
        rows << r;
    }
    return rows;
}

struct TStarted {
    std::unique_ptr<TPelidor> Program;
    double PaintedMs = 0;  // to the window's first paint
    TWait Shown;           // to its item's picture shown too
};
class TPaintWatch : public QObject {
public:
    bool Painted = false;
    bool eventFilter(QObject*, QEvent* event) override {
        Painted |= event->type() == QEvent::Paint;
        return false;
    }
};
// Start to the window painted, and on to the first item's picture (if any) shown.
TStarted Start() {
    TStartOptions options;
    options.SystemLocale = QLocale(QLocale::Portuguese, QLocale::Portugal);
    QElapsedTimer clock;
    clock.start();
    TStarted s;
    s.Program = StartPelidor(options);
    TfrmMainForm* f = s.Program->frmMainForm.get();
    TPaintWatch paint;
    reinterpret_cast<QWidget*>(f)->installEventFilter(&paint);
    WaitUntil([&] { return paint.Painted; });
    s.PaintedMs = clock.nsecsElapsed() / 1e6;
    reinterpret_cast<QWidget*>(f)->removeEventFilter(&paint);
    TDBImage* box = MainFormParts(*f).DBImage1;
    const bool hasPicture =
        !s.Program->DataModule1->ADOtblProducts.FieldByName(QStringLiteral("IMAGEM"))
             ->AsBytes()
             .isEmpty();
    TWait w =
        WaitUntil([&] { return !box->Decoding() && (!hasPicture || !box->Picture().isNull()); });
    w.Ms = clock.nsecsElapsed() / 1e6;
    s.Shown = w;
    return s;
}

// The same program in a new process, on a copy of a catalogue: "--start" prints the start's
// milliseconds to painted and to its picture shown, "--select" its selection figures.
QList<double> Child(const QStringList& args) {
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), args);
    child.waitForFinished(300000);
    const QByteArray out = child.readAllStandardOutput();
    if (args.first().startsWith(QLatin1String("--select"))) std::fputs(out.constData(), stdout);
    QList<double> figures;
    for (const QByteArray& f : out.trimmed().split(' ')) figures << f.toDouble();
    return figures;
}

int RunChild(const QString& mode, const QString& catalogue) {
    TProgramSandbox sandbox;
    if (mode == QLatin1String("--select-bare")) {
        sandbox.WriteCatalogue(Catalogue({}));
    } else {
        QFile::remove(sandbox.CataloguePath());
        QFile::copy(catalogue, sandbox.CataloguePath());
        // On the disk before the clock starts: the start's first synced write must not pay for
        // writing the fresh copy back.
        QFile copied(sandbox.CataloguePath());
        if (copied.open(QIODevice::ReadWrite)) ::fsync(copied.handle());
    }
    TStarted s = Start();
    if (mode == QLatin1String("--start")) {
        std::printf("%.1f %.1f\n", s.PaintedMs, s.Shown.Ms);
        return 0;
    }
    TfrmMainForm* f = s.Program->frmMainForm.get();
    TADOTable& t = s.Program->DataModule1->ADOtblProducts;
    TDBImage* box = MainFormParts(*f).DBImage1;
    for (int round = 0; round < 2; ++round) {
        double total = 0, locate = 0, stall = 0;
        for (int i = 1; i < Items; ++i) {
            QElapsedTimer clock;
            clock.start();
            t.Locate(QStringLiteral("PK"), i + 1, 0);
            const double held = clock.nsecsElapsed() / 1e6;
            const bool photo = !t.FieldByName(QStringLiteral("IMAGEM"))->AsBytes().isEmpty();
            const TWait shown =
                WaitUntil([&] { return !box->Decoding() && (!photo || !box->Picture().isNull()); });
            locate += held;
            total += held + shown.Ms;
            stall = std::max({stall, held, shown.LongestStallMs});
        }
        if (mode == QLatin1String("--select-bare")) {
            std::printf("\nselect an item without a photo:  %8.1f ms average\n",
                        locate / (Items - 1));
            break;
        }
        std::printf("\nselect an item with a photo%s:\n",
                    round ? " again (decoded for its box already)" : " (first time)");
        std::printf("  item shown (window held)        %8.1f ms average\n", locate / (Items - 1));
        std::printf("  photo shown                     %8.1f ms average\n", total / (Items - 1));
        std::printf("  longest the window stood still  %8.1f ms\n", stall);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    DialogScript::Start();
    if (argc == 3 && QByteArray(argv[1]).startsWith("--"))
        return RunChild(QString::fromLocal8Bit(argv[1]), QString::fromLocal8Bit(argv[2]));
    std::printf("making %d camera photos...\n", Items);
    std::fflush(stdout);
    QList<QByteArray> photos;
    qint64 photoBytes = 0;
    for (int i = 0; i < Items; ++i) {
        photos << CameraPhoto(i);
        photoBytes += photos.last().size();
    }
    std::printf("photos: %d of 4000x3000 JPEG, %.2f MB each on average\n", Items,
                Mb(photoBytes) / Items);

    // Adding through the window, and saving.
    TProgramSandbox sandbox;
    sandbox.WriteCatalogue(Catalogue({}));
    const QString catalogue = sandbox.CataloguePath();
    double addCommandMs = 0, addShownMs = 0, addStallMs = 0;
    {
        TStarted s = Start();
        TfrmMainForm* f = s.Program->frmMainForm.get();
        TADOTable& t = s.Program->DataModule1->ADOtblProducts;
        TDBImage* box = MainFormParts(*f).DBImage1;
        const qint64 before = CatalogueBytes(catalogue);
        for (int i = 0; i < Items; ++i) {
            const QString file = sandbox.File(QStringLiteral("foto%1.jpg").arg(i));
            WriteFileBytes(file, photos[i]);
            t.Locate(QStringLiteral("PK"), i + 1, 0);
            WaitUntil([&] { return !box->Decoding(); });
            DialogScript::AnswerFile(file);
            QElapsedTimer clock;
            clock.start();
            MainFormParts(*f).ActAddPicture->Execute();
            const double command = clock.nsecsElapsed() / 1e6;
            const TWait shown = WaitUntil([&] { return !box->Decoding(); });
            addCommandMs += command;
            addShownMs += command + shown.Ms;
            addStallMs = std::max({addStallMs, command, shown.LongestStallMs});
        }
        f->UpdateActions();
        MainFormParts(*f).ActSave->Execute();
        WaitUntil([&] { return !t.Connection()->BatchPending(); });
        s.Program.reset();  // the file as it stays once the program ends
        const qint64 growth = CatalogueBytes(catalogue) - before;
        std::printf("\nadd a photo (12 MP JPEG) to an item, through the window:\n");
        std::printf("  catalogue growth per photo      %8.2f MB (%.2fx the photo's bytes)\n",
                    Mb(growth) / Items, double(growth) / double(photoBytes));
        std::printf("  the add command (window held)   %8.1f ms average\n", addCommandMs / Items);
        std::printf("  command to photo shown          %8.1f ms average\n", addShownMs / Items);
        std::printf("  longest the window stood still  %8.1f ms\n", addStallMs);
    }
    // Selecting, in a new program (nothing decoded yet), then again (decoded ones kept).
    Child({QStringLiteral("--select"), catalogue});
    Child({QStringLiteral("--select-bare"), QString()});
    {
        TStarted s = Start();
        TfrmMainForm* f = s.Program->frmMainForm.get();
        TADOTable& t = s.Program->DataModule1->ADOtblProducts;
        // Renaming an item with a photo, saved: a letter changed, then one added. Counted from
        // the edit on, the journal of unsaved work included.
        for (const QString& name : {QStringLiteral("Produto 4"), QStringLiteral("Produto 4b")}) {
            t.Locate(QStringLiteral("PK"), 3, 0);
            const qint64 written = BytesWritten();
            QElapsedTimer clock;
            clock.start();
            t.Edit();
            t.FieldByName(QStringLiteral("NOME"))->SetAsString(name);
            t.Post();
            f->UpdateActions();
            MainFormParts(*f).ActSave->Execute();
            WaitUntil([&] { return !t.Connection()->BatchPending(); });
            const double saveMs = clock.nsecsElapsed() / 1e6;
            std::printf("\nrename an item with a photo (%s), post and save:\n",
                        name.size() == 9 ? "a letter changed" : "a letter added");
            std::printf("  bytes written                   %8.3f MB (the photo: %.2f MB)\n",
                        Mb(BytesWritten() - written), Mb(photos[2].size()));
            std::printf("  time                            %8.1f ms\n", saveMs);
        }
    }
    // Start to a painted window, and to its photo shown, with 100 photo items against the same
    // items without photos, each in a new program.
    {
        TProgramSandbox many;
        many.WriteCatalogue(Catalogue(photos, 100));
        TProgramSandbox bare;
        bare.WriteCatalogue(Catalogue({}, 100));
        std::vector<double> painted[2], shown[2];
        for (int i = 0; i < 5; ++i)
            for (int k = 0; k < 2; ++k) {
                const QList<double> f =
                    Child({QStringLiteral("--start"), (k ? bare : many).CataloguePath()});
                painted[k].push_back(f.value(0));
                shown[k].push_back(f.value(1));
            }
        for (int k = 0; k < 2; ++k) {
            std::sort(painted[k].begin(), painted[k].end());
            std::sort(shown[k].begin(), shown[k].end());
        }
        std::printf("\nstart of a new program, median of 5 (100 items, %.0f MB with photos):\n",
                    Mb(QFileInfo(many.CataloguePath()).size()));
        std::printf("  to the window painted, photos   %8.1f ms\n", painted[0][2]);
        std::printf("  to the window painted, none     %8.1f ms (ratio %.2f)\n", painted[1][2],
                    painted[0][2] / painted[1][2]);
        std::printf("  to its photo shown too          %8.1f ms\n", shown[0][2]);
    }
    // HTML export, and compacting (nothing to convert: only free room).
    {
        const QString page = sandbox.File(QStringLiteral("export/catalogo.html"));
        QDir().mkpath(QFileInfo(page).absolutePath());
        QElapsedTimer clock;
        clock.start();
        ExportCatalogueToFile(catalogue, TExportFormat::Html, page);
        const double ms = clock.nsecsElapsed() / 1e6;
        std::printf("\nHTML export of %d items with photos:\n", Items);
        std::printf("  page                            %8.3f MB\n", Mb(QFileInfo(page).size()));
        std::printf("  page and its pictures folder    %8.2f MB (the photos: %.2f MB)\n",
                    Mb(FolderBytes(QFileInfo(page).absolutePath())), Mb(photoBytes));
        std::printf("  time                            %8.1f ms\n", ms);
        clock.restart();
        const TCompactReport r = CompactCatalogue(catalogue);
        std::printf("\ncompact: %.2f MB before, %.2f MB after, %.1f ms\n", Mb(r.BytesBefore),
                    Mb(r.BytesAfter), clock.nsecsElapsed() / 1e6);
    }
    return 0;
}
