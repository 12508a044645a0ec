// Pictures through the real window: added by the command's dialog, dropped on the box or pasted
// into it; kept as the bytes they came as; shown at the size of their box.

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDropEvent>
#include <QImageWriter>
#include <QMimeData>
#include <QPainter>
#include <QStandardPaths>
#include <QToolButton>

#include "MainFormFixture.h"
#include "platform/controls/DBImage.h"
#include "platform/controls/PictureFile.h"
#include "platform/controls/PictureStrip.h"
#include "platform/db/RecoveryJournal.h"
#include "support/Waits.h"

namespace {

QByteArray Encoded(const QImage& image, const char* format,
                   QImageIOHandler::Transformations turn = QImageIOHandler::TransformationNone) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    writer.setTransformation(turn);
    if (!writer.write(image))
        qFatal("cannot write %s: %s", format, qPrintable(writer.errorString()));
    return bytes;
}

QImage TwoColours(QSize size, QColor left, QColor right) {
    QImage image(size, QImage::Format_ARGB32);
    image.fill(right);
    QPainter(&image).fillRect(0, 0, size.width() / 2, size.height(), left);
    return image;
}

bool Near(QColor a, QColor b) {
    return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
           std::abs(a.blue() - b.blue()) < 40;
}

// The smallest picture there is: one transparent pixel of GIF.
const QByteArray OnePixelGif(
    "GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00!\xf9\x04\x01\x00\x00\x00\x00,"
    "\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
    43);

}  // namespace

class TestPictures : public TMainFormTest {
    Q_OBJECT
private:
    TDBImage* Box() { return MainFormParts(*F).DBImage1; }
    // An item's further pictures as stored, in their order (a second connection).
    QList<QByteArray> StoredFurther(qint64 item) {
        SQLite::Database db(Folder->CataloguePath().toStdString(), SQLite::OPEN_READONLY);
        QList<QByteArray> pictures;
        if (!db.tableExists("Processing_Pictures")) return pictures;
        SQLite::Statement q(db,
                            "SELECT IMAGEM FROM Processing_Pictures WHERE ITEM=? ORDER BY POS, PK");
        q.bind(1, static_cast<int64_t>(item));
        while (q.executeStep())
            pictures << QByteArray(static_cast<const char*>(q.getColumn(0).getBlob()),
                                   q.getColumn(0).getBytes());
        return pictures;
    }
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = Folder->File(name);
        WriteFileBytes(path, bytes);
        return path;
    }
    void AddByDialog(const QString& path) {
        DialogScript::AnswerFile(path);
        QVERIFY(Run(MainFormParts(*F).ActAddPicture));
        PELIDOR_TRY_VERIFY(!Box()->Decoding());
    }
    // What the box shows at its centre, over the panel.
    QColor ShownAtCentre() {
        const QImage shown = Box()->grab().toImage();
        return shown.pixelColor(shown.width() / 2, shown.height() / 2);
    }

private slots:
    // Each kind of file is kept as the bytes it came as and shown upright at its own size.
    void picturesAreKeptAsTheyCame_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QSize>("shown");
        QTest::addColumn<QPoint>("probe");   // a pixel of the shown picture...
        QTest::addColumn<QColor>("colour");  // ...and its colour (invalid: the panel shows through)
        const QImage redBlue = TwoColours(QSize(40, 20), Qt::red, Qt::blue);
        // Stored lying on its side, with EXIF saying how to stand it up: red comes on top.
        QTest::newRow("jpeg turned by its EXIF")
            << "foto.jpg" << Encoded(redBlue, "jpeg", QImageIOHandler::TransformationRotate90)
            << QSize(20, 40) << QPoint(10, 5) << QColor(Qt::red);
        QImage clear(40, 30, QImage::Format_ARGB32);
        clear.fill(Qt::transparent);
        QTest::newRow("png with transparency") << "recorte.png" << Encoded(clear, "png")
                                               << QSize(40, 30) << QPoint(20, 15) << QColor();
        QTest::newRow("webp") << "foto.webp" << Encoded(redBlue, "webp") << QSize(40, 20)
                              << QPoint(35, 10) << QColor(Qt::blue);
        QTest::newRow("gif of one pixel")
            << "ponto.gif" << OnePixelGif << QSize(1, 1) << QPoint(0, 0) << QColor();
        QTest::newRow("bitmap") << "desenho.bmp" << Encoded(redBlue, "bmp") << QSize(40, 20)
                                << QPoint(5, 10) << QColor(Qt::red);
        // Named for another kind: what the bytes are decides.
        QTest::newRow("png named .jpg") << "engano.jpg" << Encoded(redBlue, "png") << QSize(40, 20)
                                        << QPoint(5, 10) << QColor(Qt::red);
    }
    void picturesAreKeptAsTheyCame() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QSize, shown);
        QFETCH(QPoint, probe);
        QFETCH(QColor, colour);
        Start(SmallTree());
        Locate(4);
        AddByDialog(WriteFile(name, bytes));
        QCOMPARE(StoredBytes(4, "IMAGEM"), bytes);
        QCOMPARE(Box()->Picture().size(), shown);
        QCOMPARE(Box()->PictureSize(), shown);
        if (colour.isValid())
            QVERIFY2(Near(Box()->Picture().pixelColor(probe), colour),
                     qPrintable(Box()->Picture().pixelColor(probe).name()));
        else
            QCOMPARE(ShownAtCentre(), Box()->palette().color(QPalette::Window));
        // The clipboard holds it too, for other programs.
        QCOMPARE(QApplication::clipboard()->image().size(), shown);
    }

    void addingAndDeleting() {
        Start(SmallTree());
        Locate(4);
        F->UpdateActions();
        QVERIFY(MainFormParts(*F).ActAddPicture->isEnabled() &&
                !MainFormParts(*F).ActDeletePicture->isEnabled());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(200, 30, 30));
        AddByDialog(WriteFile(QStringLiteral("foto ç.jpg"), Encoded(image, "jpeg")));
        QCOMPARE(DialogScript::AskedTitles().last(), QStringLiteral("Abrir ficheiro de imagem"));
        QVERIFY(StoredBytes(4, "IMAGEM").startsWith("\xFF\xD8\xFF"));
        F->UpdateActions();
        QVERIFY(!MainFormParts(*F).ActAddPicture->isEnabled() &&
                MainFormParts(*F).ActDeletePicture->isEnabled());
        // Deleting waits in the batch: the file keeps the picture until something writes it.
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDeletePicture));
        QCOMPARE(T->State(), dsBrowse);
        QVERIFY(T->FieldByName(QStringLiteral("IMAGEM"))->AsBytes().isEmpty());
        PELIDOR_TRY_VERIFY(!Box()->Decoding() && Box()->Picture().isNull());
        QVERIFY(!StoredBytes(4, "IMAGEM").isEmpty());
        DialogScript::Answer(mrNo);  // closing asks; not saving keeps the picture in the file
        F->close();
        PELIDOR_TRY_VERIFY(!F->isVisible());
        QCOMPARE(DialogScript::Asked().last().Text, F->Message(TMsg::SaveNow));
        QVERIFY(!StoredBytes(4, "IMAGEM").isEmpty());
    }

    // A picture is saved as it is added, so it is not first copied into the journal of unsaved
    // changes; when the save cannot take it, the journal keeps it, with what was typed before.
    void aPictureTheSaveCannotTakeIsKeptInTheJournal() {
        Start(SmallTree());
        Locate(4);
        const QString journal = T->Connection()->JournalPath;
        QVERIFY(!journal.isEmpty());
        QImage image(40, 30, QImage::Format_RGB32);
        image.fill(QColor(30, 200, 30));
        const QByteArray bytes = Encoded(image, "jpeg");
        {
            SQLite::Database other(Folder->CataloguePath().toStdString(), SQLite::OPEN_READWRITE);
            other.exec("BEGIN IMMEDIATE");  // another program writing: the save must wait
            T->Edit();
            T->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("Com foto"));
            DialogScript::Answer(mrOk);
            AddByDialog(WriteFile(QStringLiteral("verde.jpg"), bytes));
            QVERIFY(T->Connection()->BatchPending());
            const TRecoveryJournal::TContents kept = TRecoveryJournal::Read(journal);
            QCOMPARE(kept.Items.size(), 1);
            const TItemEdit& edit = kept.Items.first();
            QCOMPARE(edit.Key, 4);
            const QVariantList values = edit.Values();
            const QStringList columns = edit.Columns();
            QCOMPARE(values.value(columns.indexOf(QStringLiteral("IMAGEM"))).toByteArray(), bytes);
            QCOMPARE(values.value(columns.indexOf(QStringLiteral("NOME"))).toString(),
                     QStringLiteral("Com foto"));
        }
        QVERIFY(Run(MainFormParts(*F).ActSave));
        QCOMPARE(StoredBytes(4, "IMAGEM"), bytes);
        QVERIFY(!QFileInfo::exists(journal));
        // Saved at once: the journal never holds it.
        Locate(3);
        AddByDialog(WriteFile(QStringLiteral("outra.jpg"), bytes));
        QCOMPARE(StoredBytes(3, "IMAGEM"), bytes);
        QVERIFY(!QFileInfo::exists(journal));
    }

    // The dialog offers every format the plug-ins read and starts in the pictures folder, then
    // where the last picture came from (kept in the settings).
    void theDialogOffersEveryFormatAndRemembersTheFolder() {
        Start(SmallTree());
        Locate(4);
        DialogScript::AnswerFile(QString());
        QVERIFY(Run(MainFormParts(*F).ActAddPicture));
        const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        QCOMPARE(DialogScript::AskedFolders().last(),
                 QFileInfo(pictures).isDir() ? pictures : QDir::homePath());
        const QString filter = DialogScript::AskedFilters().last();
        QVERIFY2(filter.startsWith(QLatin1String("Todas as imagens (")), qPrintable(filter));
        for (const char* pattern : {"*.jpg", "*.png", "*.webp", "*.gif", "*.bmp", "*.jfif"})
            QVERIFY2(filter.section(QLatin1String(";;"), 0, 0).contains(QLatin1String(pattern)),
                     pattern);
        QVERIFY(filter.contains(QLatin1String("Mapa de bits (*.bmp *.dib)")));

        QDir(Folder->Path()).mkpath(QStringLiteral("fotos"));
        AddByDialog(WriteFile(QStringLiteral("fotos/um.png"), OnePixelGif));
        Locate(3);
        DialogScript::AnswerFile(QString());
        QVERIFY(Run(MainFormParts(*F).ActAddPicture));
        QCOMPARE(DialogScript::AskedFolders().last(), Folder->File(QStringLiteral("fotos")));
        StartProgram();
        F = P->frmMainForm.get();
        DialogScript::AnswerFile(QString());
        QVERIFY(Run(MainFormParts(*F).ActAddPicture));
        QCOMPARE(DialogScript::AskedFolders().last(), Folder->File(QStringLiteral("fotos")));
    }

    // A picture beyond the longest side is offered smaller, in its own kind of file.
    void aLargePictureIsOfferedSmaller_data() {
        QTest::addColumn<QByteArray>("format");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QSize>("stored");
        QTest::newRow("jpeg made smaller") << QByteArray("jpeg") << int(mrYes) << QSize(4096, 2048);
        QTest::newRow("jpeg kept") << QByteArray("jpeg") << int(mrNo) << QSize(5000, 2500);
        QTest::newRow("bitmap made smaller, as png")
            << QByteArray("bmp") << int(mrYes) << QSize(4096, 2048);
    }
    void aLargePictureIsOfferedSmaller() {
        QFETCH(QByteArray, format);
        QFETCH(int, answer);
        QFETCH(QSize, stored);
        Start(SmallTree());
        Locate(4);
        const QImage big = TwoColours(QSize(5000, 2500), Qt::green, Qt::white);
        DialogScript::Answer(answer);
        AddByDialog(WriteFile(QStringLiteral("grande.") + QString::fromLatin1(format),
                              Encoded(big.convertToFormat(QImage::Format_RGB32), format)));
        QVERIFY2(LastBoxText().contains(QLatin1String("5000 por 2500")), qPrintable(LastBoxText()));
        const TPicture kept = CheckPicture(StoredBytes(4, "IMAGEM"), QStringLiteral("stored"));
        QCOMPARE(kept.Size, stored);
        QCOMPARE(kept.Format, format == "jpeg" ? QByteArray("jpeg") : QByteArray("png"));
    }

    // A picture file dropped from a file manager, or a picture pasted into the focused box, is
    // added as the command adds one; once the item has a picture, the next is a further one.
    void droppedAndPastedPictures() {
        Start(SmallTree());
        Locate(4);
        const QString path = WriteFile(QStringLiteral("largado.png"),
                                       Encoded(TwoColours(QSize(30, 30), Qt::red, Qt::red), "png"));
        QMimeData files;
        files.setUrls({QUrl::fromLocalFile(path)});
        const QPoint centre = Box()->rect().center();
        QDragEnterEvent enter(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Box(), &enter);
        QVERIFY(enter.isAccepted());
        QDropEvent drop(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Box(), &drop);
        PELIDOR_TRY_COMPARE(StoredBytes(4, "IMAGEM"), ReadFileBytes(path));
        // It has a picture now: the next goes to its further pictures.
        const QString second =
            WriteFile(QStringLiteral("segundo.png"),
                      Encoded(TwoColours(QSize(20, 20), Qt::blue, Qt::red), "png"));
        files.setUrls({QUrl::fromLocalFile(second)});
        QDragEnterEvent again(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Box(), &again);
        QVERIFY(again.isAccepted());
        QDropEvent dropAgain(centre, Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Box(), &dropAgain);
        PELIDOR_TRY_COMPARE(StoredFurther(4), QList<QByteArray>{ReadFileBytes(second)});
        QCOMPARE(StoredBytes(4, "IMAGEM"), ReadFileBytes(path));

        Locate(3);
        QApplication::clipboard()->setImage(TwoColours(QSize(16, 8), Qt::blue, Qt::blue));
        Box()->setFocus();
        QTest::keyClick(Box(), Qt::Key_V, Qt::ControlModifier);
        PELIDOR_TRY_VERIFY(StoredBytes(3, "IMAGEM").startsWith("\x89PNG"));  // kept losslessly
        PELIDOR_TRY_VERIFY(!Box()->Decoding());
        QCOMPARE(Box()->Picture().size(), QSize(16, 8));
    }

    // Further pictures of an item, through the strip under its own, with the keys: added by the
    // button (a new item is saved first), reordered, one made the item's own (the old one taking
    // its place), removed, and all gone with the item.
    void furtherPicturesThroughTheStrip() {
        Start(SmallTree());
        Locate(4);
        auto* strip = F->findChild<TPictureStrip*>(QStringLiteral("PictureStrip1"));
        auto* add = F->findChild<QToolButton*>(QStringLiteral("btAddMorePicture"));
        QVERIFY(strip && add);
        QVERIFY(!strip->isVisibleTo(F));  // none yet: the room is the item's own picture
        QCOMPARE(add->text(), QStringLiteral("Adicionar outra imagem..."));
        const auto file = [this](const char* name, QColor colour) {
            return WriteFile(QLatin1String(name),
                             Encoded(TwoColours(QSize(24, 24), colour, colour), "png"));
        };
        const QString red = file("vermelho.png", Qt::red), green = file("verde.png", Qt::green),
                      blue = file("azul.png", Qt::blue);
        AddByDialog(red);  // the item's own
        for (const QString& path : {green, blue}) {
            PELIDOR_TRY_VERIFY(add->isEnabled());
            DialogScript::AnswerFile(path);
            QTest::mouseClick(add, Qt::LeftButton);
        }
        const QByteArray r = ReadFileBytes(red), g = ReadFileBytes(green), b = ReadFileBytes(blue);
        QCOMPARE(StoredFurther(4), (QList<QByteArray>{g, b}));
        QVERIFY(strip->isVisibleTo(F));
        QCOMPARE(strip->count(), 2);
        PELIDOR_TRY_VERIFY(!strip->Decoding());
        QCOMPARE(strip->item(1)->icon().pixmap(16, 16).toImage().pixelColor(8, 8),
                 QColor(Qt::blue));
        QCOMPARE(strip->item(1)->data(Qt::AccessibleTextRole).toString(),
                 QStringLiteral("Imagem 2 de 2"));
        // The last added is current: moved first, then made the item's own.
        strip->setFocus();
        QTest::keyClick(strip, Qt::Key_Left, Qt::ControlModifier);
        QCOMPARE(StoredFurther(4), (QList<QByteArray>{b, g}));
        QCOMPARE(strip->currentRow(), 0);
        QTest::keyClick(strip, Qt::Key_Return);
        QCOMPARE(StoredBytes(4, "IMAGEM"), b);
        QCOMPARE(StoredFurther(4), (QList<QByteArray>{r, g}));
        PELIDOR_TRY_VERIFY(!Box()->Decoding() && !Box()->Picture().isNull());
        QCOMPARE(ShownAtCentre(), QColor(Qt::blue));
        // Removing asks, and "no" keeps it.
        DialogScript::Answer(mrNo);
        QTest::keyClick(strip, Qt::Key_Delete);
        QCOMPARE(LastBoxText(), QStringLiteral("Retirar esta imagem do item?"));
        QCOMPARE(StoredFurther(4).size(), 2);
        DialogScript::Answer(mrYes);
        QTest::keyClick(strip, Qt::Key_Delete);
        QCOMPARE(StoredFurther(4), (QList<QByteArray>{g}));
        QCOMPARE(strip->count(), 1);
        // Another item shows its own (none); the item deleted takes its pictures with it.
        Locate(3);
        PELIDOR_TRY_VERIFY(!strip->isVisibleTo(F));
        Locate(4);
        PELIDOR_TRY_COMPARE(strip->count(), 1);
        DialogScript::Answer(mrYes);
        QVERIFY(Run(MainFormParts(*F).ActDelete));
        QVERIFY(StoredFurther(4).isEmpty());
        QCOMPARE(StoredCount(), 4);
    }

    // A catalogue of the older program holds bitmaps: they show as they always did.
    void olderBitmapsShowAsBefore() {
        QList<TItemRow> rows = SmallTree();
        rows[1].IMAGEM = Encoded(
            TwoColours(QSize(24, 24), Qt::red, Qt::blue).convertToFormat(QImage::Format_RGB32),
            "bmp");
        Start(rows);
        Locate(int(rows[1].PK));
        PELIDOR_TRY_VERIFY(!Box()->Decoding());
        QCOMPARE(Box()->Picture().size(), QSize(24, 24));
        QVERIFY(Near(Box()->Picture().pixelColor(2, 12), Qt::red));
        QVERIFY(Near(Box()->Picture().pixelColor(20, 12), Qt::blue));
    }

    // Compacting from the file menu: refused while changes are unsaved; asked; then the pictures
    // kept as bitmaps are PNG, the same item is shown with its picture, and the file is smaller.
    void compactingFromTheFileMenu() {
        QList<TItemRow> rows = SmallTree();
        rows[1].IMAGEM = Encoded(
            TwoColours(QSize(240, 160), Qt::red, Qt::blue).convertToFormat(QImage::Format_RGB32),
            "bmp");
        Start(rows);
        QAction* compact = F->findChild<QAction*>(QStringLiteral("CompactarCatalogo"));
        QVERIFY(compact);
        F->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(F, WaitMs));
        QCOMPARE(compact->text().remove(u'&'), QStringLiteral("Compactar o catálogo..."));
        Locate(int(rows[1].PK));
        MainFormParts(*F).DBEdit1->setFocus();
        Type(QStringLiteral(" novo"));
        const qsizetype asked = DialogScript::Asked().size();
        compact->trigger();
        QCOMPARE(DialogScript::Asked().size(), asked + 1);
        QCOMPARE(LastBoxText(), F->WindowText(TWinText::SaveFirst));
        QVERIFY(StoredBytes(rows[1].PK, "IMAGEM").startsWith("BM"));
        F->UpdateActions();
        QTest::keyClick(MainFormParts(*F).DBEdit1, Qt::Key_S, Qt::ControlModifier);
        PELIDOR_TRY_VERIFY(T->State() == dsBrowse && !T->Connection()->BatchPending());
        const qint64 before = QFileInfo(Folder->CataloguePath()).size();
        DialogScript::Answer(mrYes);
        compact->trigger();
        QVERIFY2(LastBoxText().startsWith(QStringLiteral("O catálogo foi compactado: 1 ")),
                 qPrintable(LastBoxText()));
        QVERIFY(StoredBytes(rows[1].PK, "IMAGEM").startsWith("\x89PNG"));
        QVERIFY(QFileInfo(Folder->CataloguePath()).size() < before);
        QVERIFY(QFileInfo::exists(Folder->CataloguePath() + QStringLiteral(".before-compact")));
        QCOMPARE(Key(), rows[1].PK);
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), rows[1].NOME + QStringLiteral(" novo"));
        PELIDOR_TRY_VERIFY(!Box()->Picture().isNull());
        QVERIFY(Near(Box()->Picture().pixelColor(2, 80), Qt::red));
    }

    // A photo is decoded for its box, off the window's thread, while the item's name shows at
    // once; a picture larger than its box is shown whole.
    void aPhotoIsDecodedForItsBox() {
        QList<TItemRow> rows = SmallTree();
        QImage framed(4000, 3000, QImage::Format_RGB32);
        framed.fill(Qt::white);
        QPainter(&framed).fillRect(0, 0, 4000, 450, Qt::green);  // a wide band along the top
        rows[3].IMAGEM = Encoded(framed, "jpeg");
        Start(rows);
        Box()->resize(300, 200);
        Locate(int(rows[3].PK));
        QCOMPARE(MainFormParts(*F).DBEdit1->text(), rows[3].NOME);
        PELIDOR_TRY_VERIFY(!Box()->Decoding() && !Box()->Picture().isNull());
        QCOMPARE(Box()->PictureSize(), QSize(4000, 3000));
        QVERIFY2(Box()->Picture().width() <= 300 * Box()->devicePixelRatioF(),
                 qPrintable(QString::number(Box()->Picture().width())));
        const QImage shown = Box()->grab().toImage();
        int green = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x)
                if (shown.pixelColor(x, y).green() > 200 && shown.pixelColor(x, y).red() < 60)
                    ++green;
        QVERIFY2(green > 260 * 20, qPrintable(QString::number(green)));
    }

    // A save of an item whose picture did not change carries no picture.
    void renamingAnItemWithAPictureLeavesThePictureOut() {
        QList<TItemRow> rows = SmallTree();
        rows[3].IMAGEM = Encoded(TwoColours(QSize(800, 600), Qt::red, Qt::blue), "jpeg");
        Start(rows);
        Locate(int(rows[3].PK));
        Type(QStringLiteral("x"));
        T->Post();
        const TItemEdit* edit =
            T->Connection()->Batch().Find(QStringLiteral("Processing"), rows[3].PK);
        QVERIFY(edit);
        QVERIFY2(!edit->Columns().contains(QStringLiteral("IMAGEM")),
                 qPrintable(edit->Columns().join(u',')));
        QVERIFY(Run(MainFormParts(*F).ActSave));
        QCOMPARE(StoredBytes(rows[3].PK, "IMAGEM"), rows[3].IMAGEM);
        QCOMPARE(Stored(rows[3].PK, "NOME").toString(), rows[3].NOME + u'x');
    }

    void unreadablePicturesChangeNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("says");
        // 65 bytes of PNG that claim 20000 by 20000 pixels.
        const QByteArray huge(
            "\x89PNG\r\n\x1a\n\x00\x00\x00\x0dIHDR\x00\x00\x4e\x20\x00\x00\x4e\x20\x08\x02\x00\x00"
            "\x00\x6c\x12\xd1"
            "\x6e\x00\x00\x00\x08IDAT\x78\x9c\x03\x00\x00\x00\x00\x01\x48\x06\x89\xd2\x00\x00\x00"
            "\x00IEND\xae\x42\x60"
            "\x82",
            65);
        QImage image(300, 300, QImage::Format_RGB32);
        image.fill(Qt::blue);
        const QByteArray jpeg = Encoded(image, "jpeg");
        // In the program's language, Portuguese here.
        QTest::newRow("text named .jpg")
            << "mau.jpg" << QByteArray("just text") << "não é uma imagem que este programa";
        QTest::newRow("huge claimed size") << "mau.png" << huge << "demasiado grande";
        QTest::newRow("bitmap header only")
            << "mau.bmp" << QByteArray("BM\x46\x00\x00\x00", 6) << "danificado";
        QTest::newRow("truncated jpeg") << "mau.jpeg" << jpeg.left(jpeg.size() / 2) << "danificado";
        // A few hundred bytes whose text part claims 1.7 GB: once cost that much to refuse.
        QByteArray png = Encoded(QImage(4, 4, QImage::Format_RGB32), "png");
        png.chop(12);                                                 // the end part
        static const char part[] = "\x69\x00\x00\x25tEXtComment\0x";  // length, type, data
        png += QByteArray(part, sizeof part - 1);
        QTest::newRow("part longer than the file") << "mau.png" << png << "uma parte anuncia";
        QTest::newRow("empty file") << "vazio.png" << QByteArray() << "está vazio";
    }
    void unreadablePicturesChangeNothing() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, says);
        Start(SmallTree());
        Locate(4);
        DialogScript::AnswerFile(WriteFile(name, bytes));
        QVERIFY(Run(MainFormParts(*F).ActAddPicture));
        QVERIFY2(LastBoxText().contains(says), qPrintable(LastBoxText()));
        QCOMPARE(T->State(), dsBrowse);
        QVERIFY(Stored(4, "IMAGEM").isNull());
    }
};

QTEST_MAIN(TestPictures)
#include "tst_pictures.moc"
