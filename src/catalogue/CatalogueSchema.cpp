/*
 * Builds new catalogues and checks existing ones, all against the one schema that Description()
 * gives. The writer shapes items into rows of FieldCount values plus a last slot for the folded
 * name and passes them to the builder it owns, with Commit as the closing call. Checks run on a
 * store already open or on one opened read-only for the purpose.
 */
#include "catalogue/CatalogueSchema.h"

#include "platform/db/ADOConnection.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace {

using namespace ItemSchema;

void CheckNameLength(const QString& name) {
    // Counts UTF-16 units, so a character outside the basic plane, such as an emoji, counts as
    // two.
    if (name.size() > NameLength)
        throw EDatabaseError(
            UserText("The name '%1' is longer than %2 characters.").arg(name).arg(NameLength));
}

}  // namespace

TCatalogueWriter::TCatalogueWriter(const QString& location, TBuildMode mode)
    : FBuilder(BuildCatalogue(location, Description(), mode)) {}

TCatalogueWriter::~TCatalogueWriter() = default;

qint64 TCatalogueWriter::Add(const TItemRow& item) {
    CheckNameLength(item.NOME);
    QVariantList row;
    row.reserve(FieldCount + 1);
    row << (item.PK > 0 ? QVariant(item.PK) : QVariant()) << QVariant(item.NODE)
        << QVariant(item.NOME);
    // Level 3 gives false, false, true, false, false; a level above LevelCount would set no flag
    // at all.
    for (int level = 1; level <= LevelCount; ++level)
        row << QVariant(item.Level == 0 ? item.LevelFlags[level - 1] : item.Level == level);
    // Empty descriptions and pictures are stored as null, not as empty values.
    row << QVariant(item.HasDependent)
        << (item.DESCRICAO.isEmpty() ? QVariant() : QVariant(item.DESCRICAO))
        << (item.IMAGEM.isEmpty() ? QVariant() : QVariant(item.IMAGEM))
        << QVariant();  // the folded name, which the builder makes
    return FBuilder->Add(row);
}

void TCatalogueWriter::AddValues(const QVariantList& fields) {
    const QString name = fields.value(NOME).toString();
    CheckNameLength(name);
    // Extra values are cut and missing ones become null, so the folded name's slot stays right
    // after the last field.
    QVariantList row = fields.mid(0, FieldCount);
    while (row.size() < FieldCount) row << QVariant();
    row << QVariant();  // the folded name, which the builder makes
    FBuilder->Add(row);
}

void TCatalogueWriter::AddFields(const QList<CatalogueFields::TDefinition>& fields) {
    QList<QVariantList> rows;
    for (const CatalogueFields::TDefinition& f : fields)
        rows << QVariantList{f.Id,
                             f.Name,
                             CatalogueFields::KindCode(f.Kind),
                             f.Currency,
                             f.Unit,
                             f.Levels,
                             f.InTree ? 1 : 0,
                             f.Position};
    FBuilder->AddFields(rows);
}

void TCatalogueWriter::Commit() { FBuilder->Commit(); }

void CreateEmptyCatalogue(const QString& location) {
    TCatalogueWriter writer(location, TBuildMode::NewOnly);
    writer.Commit();
}

QStringList CheckCatalogue(TCatalogueStore& store, QStringList* warnings, TCheckDepth depth) {
    // Takes the warnings when the caller passes null, so Check gets a list either way.
    QStringList ignored;
    return store.Check(Description(), depth, warnings ? warnings : &ignored);
}

QStringList CheckCatalogue(const QString& location, QStringList* warnings, TCheckDepth depth) {
    TStoreOptions options;
    options.ReadOnly = true;
    options.ForChecking = true;
    const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(location, options);
    return CheckCatalogue(*store, warnings, depth);
}

void VerifyCatalogueConnection(TADOConnection* connection) {
    // Verify goes first: if it throws, MakeHistory never touches the database.
    connection->Store().Verify(Description());
    connection->Store().MakeHistory(Description());
}
