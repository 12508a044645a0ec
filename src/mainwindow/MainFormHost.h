#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

#include "catalogue/CsvImport.h"

class QPagedPaintDevice;

// What the main window asks of the program around it, in three small interfaces the composition
// root implements. A window without them (a test's) does without: nothing is loaded, saved or
// opened.

// The settings file, the About window and what follows a save.
class TMainFormHost {
public:
    virtual void LoadSettings() = 0;
    virtual void SaveSettings() = 0;
    virtual void ShowAboutBox() = 0;
    // The batch has just been written to the catalogue (the day's backup copy follows it).
    virtual void Saved() = 0;
    // Where the picture dialog starts (the folder a picture was last added from), and the
    // longest side a picture keeps without the offer to make it smaller.
    virtual QString PictureFolder() = 0;
    virtual void SetPictureFolder(const QString& folder) = 0;
    virtual int PictureLongestSide() = 0;

protected:
    ~TMainFormHost() = default;
};

// The string catalogue: its languages (name, block base); one language's texts, positions 1 to
// 86; any run of positions (the tree's, the window's own); and the language now shown (at start
// and at every switch), which Qt's own texts and the About window follow.
class TLanguageTexts {
public:
    virtual QList<QPair<QString, int>> Languages() = 0;
    virtual QStringList CatalogueTexts(int base) = 0;
    virtual QStringList Texts(int base, int first, int last) = 0;
    virtual void LanguageChanged(const QString& language) = 0;
    // The About window's share of a language switch: positions 75 to 86.
    virtual void ApplyAboutTexts(const QStringList& texts) = 0;

protected:
    ~TLanguageTexts() = default;
};

// Catalogues: UseCatalogue makes the connection open that one next (false: the user declined,
// as a conversion); the others raise EDatabaseError with a message to show.
class TCatalogueService {
public:
    virtual bool UseCatalogue(const QString& location) = 0;
    virtual void CreateCatalogue(const QString& path) = 0;
    // The whole catalogue, or the branches of the items named, in tree order; items written.
    // progress as for ImportCsv.
    virtual int Export(const QString& path, int format, const std::vector<qint64>& branches,
                       const std::function<void(int done, int total)>& progress) = 0;
    // Items imported, and the rows refused ("row N: why").
    struct TImported {
        int Items = 0;
        QStringList Notes;    // how the file was read
        QStringList Refused;  // the rows not taken, and why
    };
    // columns: what each of the file's columns becomes (none: as its header names them);
    // progress: told how far it has come (done, total; total 0: no count yet), from whatever
    // thread it runs on, and may throw to give it up, leaving nothing made.
    virtual TImported ImportCsv(const QString& csv, const QString& dest,
                                const std::optional<QList<TCsvColumn>>& columns,
                                const std::function<void(int done, int total)>& progress) = 0;
    // progress as for Export; from whatever thread it runs on.
    virtual void Print(QPagedPaintDevice& printer, const std::vector<qint64>& branches,
                       const std::function<void(int done, int total)>& progress) = 0;
    // The open catalogue made small again, closed meanwhile: pictures converted, the sizes before
    // and after in bytes, and where the file as it was is kept.
    struct TCompacted {
        int Converted = 0;
        qint64 Before = 0, After = 0;
        QString Backup;
    };
    virtual TCompacted Compact() = 0;
    virtual QStringList RecentCatalogues() = 0;  // newest first
    virtual void SaveRecentCatalogues(const QStringList& paths) = 0;

protected:
    ~TCatalogueService() = default;
};
