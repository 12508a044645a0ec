#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "catalogue/CatalogueFields.h"
#include "platform/db/store/CatalogueStore.h"

// A catalogue: the item table "Processing", its indexes, a row counter kept by triggers (so the
// item count never scans the table), a case-folded copy of each name (so the name search ignores
// case and stays indexed) and a word index of names and descriptions; in a file, or in a server's
// database. Its location is a file's path or a server's address.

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

// Writes a new catalogue in one go; it appears only when Commit succeeds. A file must not exist
// yet; a server's database must hold no items.
class TCatalogueWriter {
public:
    explicit TCatalogueWriter(const QString& location, TBuildMode mode = TBuildMode::IntoEmpty);
    ~TCatalogueWriter();
    qint64 Add(const TItemRow& item);  // gives the item's key
    // An item as the eleven field values, in the table's order, kept as they are (nulls too).
    void AddValues(const QVariantList& fields);
    // One of an item's further pictures, after every item.
    void AddPicture(qint64 item, int position, const QByteArray& bytes) {
        FBuilder->AddPicture(item, position, bytes);
    }
    // One of an item's tags, after every item and picture.
    void AddTag(qint64 item, const QString& tag) { FBuilder->AddTag(item, tag); }
    // The catalogue's fields after every tag; then items' values of them, in the fields' order.
    void AddFields(const QList<CatalogueFields::TDefinition>& fields);
    void AddFieldValues(qint64 item, const QStringList& values) {
        FBuilder->AddFieldValues(item, values);
    }
    void Commit();

private:
    std::unique_ptr<TCatalogueBuilder> FBuilder;
};

// An empty catalogue at the location (a server's database must not hold one already).
void CreateEmptyCatalogue(const QString& location);

// What is wrong with a catalogue: empty when it is usable. A file is read whole with the engine's
// integrity check (every index against its table), or its quicker check of the pages alone.
// Warnings are faults of the data that do not stop the program; the tree's own shape is checked by
// CheckCatalogueTree.
QStringList CheckCatalogue(const QString& location, QStringList* warnings = nullptr,
                           TCheckDepth depth = TCheckDepth::Full);
QStringList CheckCatalogue(TCatalogueStore& store, QStringList* warnings = nullptr,
                           TCheckDepth depth = TCheckDepth::Full);

// The test made at every opening: a database of another program is refused, an older catalogue
// brought up to date where that changes no item.
class TADOConnection;
void VerifyCatalogueConnection(TADOConnection* connection);
