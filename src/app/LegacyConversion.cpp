/*
 * Carries an Access catalogue over to the new format under the same path. The rows come from the
 * given source, ImportProcessing writes them to a file named after the path plus ".converting",
 * and two renames then move the original to its backup name and the new file into its place.
 * StartPelidor calls FinishInterruptedConversion before it looks for the file, because a stop
 * between the renames leaves nothing at the path. That shared ".converting" name is all that links
 * the two functions, so it must stay the same in both.
 */
#include "app/LegacyConversion.h"

#include <fcntl.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProgressDialog>

#include "catalogue/JetImport.h"
#include "localization/QtTranslation.h"
#include "localization/SettingsUnit.h"
#include "platform/controls/Dialogs.h"
#include "platform/controls/WaitIndicator.h"
#include "text/UserText.h"

namespace {

// A rename is durable once the folder that holds the names is written out.
void SyncFolderOf(const QString& path) {
    const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY);
    // The rename has already happened; without the folder only its durability is not forced.
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool FinishInterruptedConversion(const QString& path) {
    const QString converted = path + QStringLiteral(".converting");
    // The converted file appears only whole (it is written under another name first).
    if (QFileInfo::exists(path) || !QFileInfo(converted).isFile()) return false;
    // QFile::rename does not overwrite, so a file that has appeared at the path meanwhile is kept
    // and the result is false.
    if (!QFile::rename(converted, path)) return false;
    SyncFolderOf(path);
    // Startup gets here before the main window exists, so the stored language is applied before
    // the texts are fetched.
    ApplyQtTranslation(StoredLanguage());
    ShowMessageBox(nullptr,
                   UserText("The conversion of '%1' was stopped before it ended; it has now been "
                            "finished. The original Access file is kept beside it.")
                       .arg(QDir::toNativeSeparators(path)),
                   UserText("Attention!"), mtInformation, mbOK, mbOK);
    return true;
}

TJetTable ReadLegacyTable(const QString& path, const TJetReader::TKeepGoing& keepGoing) {
    return TJetReader::ReadTable(path, QStringLiteral("Processing"), TJetReader::DefaultTimeoutMs,
                                 keepGoing);
}

namespace {

// TextsForLanguage fills this by position: a new or moved field needs the same change in its
// return list.
struct TTexts {
    QString Title, Question, Working, Done, NotWhole, Failed;
};

// In the language the program was left in (at a first start, the system's).
TTexts TextsForLanguage() {
    ApplyQtTranslation(StoredLanguage());
    return {UserText("Attention!"),
            UserText("The file 'informatica.mdb' is a catalogue of the older version (Access). "
                     "Convert it now?\rThe original will be kept as '%1'."),
            UserText("Converting the catalogue..."),
            UserText("Catalogue converted: %1 items."),
            UserText("Did not come over whole:"),
            UserText("The conversion failed; the original file was left as it was.\r%1")};
}

}  // namespace

bool OfferLegacyConversion(const QString& path, const TLegacyTableSource& source) {
    const TTexts texts = TextsForLanguage();
    // Chosen once, so the name promised in the question is the one the original is later renamed
    // to.
    const QString backup = BackupName(path);
    if (ShowMessageBox(nullptr, texts.Question.arg(QFileInfo(backup).fileName()), texts.Title,
                       mtConfirmation, mbYes | mbNo, mbYes) != mrYes)
        return false;

    // Stays null while a dialog script is active; both callbacks below test for that and then
    // carry on without a box or a way to cancel.
    std::unique_ptr<QProgressDialog> progress;
    if (!DialogScript::Active()) {
        progress.reset(TWaitIndicator::NewBox(nullptr, texts.Working));
        QApplication::processEvents();
    }
    const QString converted = path + QStringLiteral(".converting");
    // A run stopped before the first rename can leave these behind while the original is still at
    // its path.
    QFile::remove(converted);
    QFile::remove(converted + QStringLiteral(".part"));
    TImportReport report;
    try {
        const auto cancelled = [&path] {
            return EJetError(
                UserText("The reading of '%1' was cancelled.").arg(QDir::toNativeSeparators(path)));
        };
        // The reader learns of a cancel from the false returned here; events are processed first
        // so that a click on the button is noticed.
        const TJetTable table = source(path, [&progress] {
            if (!progress) return true;
            QApplication::processEvents();
            return !progress->wasCanceled();
        });
        report = ImportProcessing(table, converted, [&](int done, int total) {
            if (!progress) return;
            progress->setMaximum(total);
            progress->setValue(done);
            QApplication::processEvents();
            // This callback returns nothing, so an exception is what stops the import; no rename
            // has been made yet, and the original is still in place.
            if (progress->wasCanceled()) throw cancelled();
        });
        // Only now is the original touched: moved aside, then the new catalogue put in its place,
        // each rename made durable before the next. A stop between the two leaves the original
        // and the whole new catalogue beside it, which the next start puts in place.
        if (!QFile::rename(path, backup))
            throw EJetError(
                UserText("'%1' could not be renamed to '%2'.")
                    .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backup)));
        SyncFolderOf(path);
        if (!QFile::rename(converted, path)) {
            // The original goes back to its path, so that the next start finds it there and can
            // offer the conversion again.
            QFile::rename(backup, path);
            SyncFolderOf(path);
            throw EJetError(UserText("The converted catalogue could not be put in place of '%1'.")
                                .arg(QDir::toNativeSeparators(path)));
        }
        SyncFolderOf(path);
    } catch (const std::exception& e) {
        QFile::remove(converted);
        // The progress box is closed before the message is shown.
        progress.reset();
        ShowMessageBox(nullptr, texts.Failed.arg(QString::fromUtf8(e.what())), texts.Title, mtError,
                       mbOK, mbOK);
        return false;
    }
    progress.reset();
    QString summary = texts.Done.arg(report.Items);
    // Notes do not make the conversion fail: the new catalogue is already in place, and they are
    // only added to the summary.
    if (!report.Notes.isEmpty())
        summary +=
            QLatin1Char('\r') + texts.NotWhole + QLatin1Char('\r') + LinesForBox(report.Notes, 15);
    ShowMessageBox(nullptr, summary, texts.Title, mtInformation, mbOK, mbOK);
    return true;
}
