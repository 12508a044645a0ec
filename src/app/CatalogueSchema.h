#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/controls/AppFolders.h"  // the catalogue's file name

// The catalogue file: one SQLite database holding the item table "Processing", its indexes,
// a row counter kept by triggers (so the item count never scans the table) and a case-folded
// copy of each name (so the name search ignores case and stays indexed).

inline constexpr int CatalogueApplicationId = 0x50454C44;  // "PELD"

// One item as written by the tools that make catalogues.
struct TItemRow {
    qint64 PK = 0;  // 0: let the database assign it
    qint64 NODE = 0;
    QString NOME;
    int Level = 1;  // 1 to 5: which level flag is set; 0: the flags below say
    bool LevelFlags[5] = {false, false, false, false, false};
    bool HasDependent = false;
    QString DESCRICAO;
    QByteArray IMAGEM;
};

// Writes a new catalogue file in one transaction; the file appears only when Commit succeeds.
class TCatalogueWriter {
public:
    explicit TCatalogueWriter(const QString& path);  // raises when the file exists already
    ~TCatalogueWriter();
    qint64 Add(const TItemRow& item);  // returns the item's key
    // An item as the eleven field values, in the table's order, kept as they are (nulls too).
    void AddValues(const QVariantList& fields);
    void Commit();

private:
    struct TImpl;
    std::unique_ptr<TImpl> FImpl;
};

void CreateEmptyCatalogue(const QString& path);

// What is wrong with a file as a catalogue: empty when it is usable. Reads the whole file with
// SQLite's integrity check (every index against its table), or its quicker check of the pages
// alone. Warnings are faults of the data that do not stop the program; the tree's own shape is
// checked by CheckCatalogueTree.
enum class TFileCheck { Full, Quick };
QStringList CheckCatalogueFile(const QString& path, QStringList* warnings = nullptr,
                               TFileCheck depth = TFileCheck::Full);

// The cheap test made at every opening: a database of another program is refused.
class TADOConnection;
void VerifyCatalogueConnection(TADOConnection* connection);
// Catalogues made before parents took every key kept them to 16 bits; that limit is dropped
// when such a file is opened for writing.
void WidenParentField(TADOConnection* connection);
