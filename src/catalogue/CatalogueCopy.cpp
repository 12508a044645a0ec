/*
 * Copies a catalogue row by row into another location, reading through a store and writing through
 * a TCatalogueWriter. The source is checked first; then items, further pictures, tags and field
 * values are copied in that order while the source stays in one reading. The writer commits last,
 * and the number of items is returned.
 */
#include "catalogue/CatalogueCopy.h"

#include "catalogue/CatalogueSchema.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"

qint64 CopyCatalogue(const QString& from, const QString& to, const TCopyProgress& progress,
                     bool replace) {
    using namespace ItemSchema;
    // Its pages read whole, and its marker and counter what they should be.
    const QStringList problems = CheckCatalogue(from, nullptr, TCheckDepth::Quick);
    if (!problems.isEmpty()) throw EDatabaseError(problems.join(u' '));
    TStoreOptions options;
    options.ReadOnly = true;
    const std::unique_ptr<TCatalogueStore> source = OpenCatalogueStore(from, options);
    source->Verify(Description());
    source->BeginReading();
    qint64 total = 0;
    {
        auto count = source->Query(QStringLiteral("SELECT count(*) FROM %1").arg(TableName));
        if (count->Step()) total = count->ColumnInt(0);
    }
    // Made only after the source has passed its checks, so a damaged source is refused before the
    // destination is touched.
    TCatalogueWriter writer(to, replace ? TBuildMode::Replace : TBuildMode::IntoEmpty);
    QStringList fields;
    // The SELECT takes its columns in the order of Columns, so i below stands for both the column
    // read and its type.
    for (const TColumn& c : Columns) fields << QLatin1String(c.Name);
    auto rows = source->LargeQuery(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                       .arg(fields.join(u','), TableName, Name(PK)));
    qint64 done = 0;
    while (rows->Step()) {
        QVariantList values;
        values.reserve(FieldCount);
        for (int i = 0; i < FieldCount; ++i) {
            // Nulls are passed on before the type is looked at, since a number or a boolean could
            // not say null.
            if (rows->ColumnIsNull(i)) {
                values << QVariant();
                continue;
            }
            switch (Columns[i].Type) {
                case ftBoolean:
                    values << QVariant(rows->ColumnInt(i) != 0);
                    break;
                case ftAutoInc:
                case ftSmallint:
                case ftInteger:
                    values << QVariant(rows->ColumnInt(i));
                    break;
                case ftBlob:
                    values << QVariant(rows->ColumnBytes(i));
                    break;
                default:
                    values << QVariant(rows->ColumnText(i));
                    break;
            }
        }
        writer.AddValues(values);
        // With 12000 items progress is told at 5000 and 10000; the call after Commit tells 12000.
        if (++done % 5000 == 0 && progress) progress(done, total);
    }
    // Ends the item query before further ones are opened on the source.
    rows.reset();
    // The further pictures of the items copied (none of an item that is not there).
    const QString pictures = QLatin1String(PicturesTable);
    // A catalogue may lack this table, and a query on it would then fail.
    if (source->TableExists(pictures)) {
        auto further = source->LargeQuery(
            QStringLiteral("SELECT ITEM, POS, IMAGEM FROM %1 WHERE ITEM IN (SELECT %2 FROM %3) "
                           "ORDER BY ITEM, POS, PK")
                .arg(pictures, Name(PK), TableName));
        while (further->Step())
            writer.AddPicture(further->ColumnInt(0), int(further->ColumnInt(1)),
                              further->ColumnBytes(2));
    }
    // And their tags.
    const QString tags = QLatin1String(TagsTable);
    if (source->TableExists(tags)) {
        auto tagged = source->LargeQuery(
            QStringLiteral("SELECT ITEM, TAG FROM %1 WHERE ITEM IN (SELECT %2 FROM %3) ORDER BY "
                           "ITEM, TAG_CI")
                .arg(tags, Name(PK), TableName));
        while (tagged->Step()) writer.AddTag(tagged->ColumnInt(0), tagged->ColumnText(1));
    }
    // And their values of the catalogue's fields.
    const QList<CatalogueFields::TDefinition> defined = CatalogueFields::All(*source);
    if (!defined.isEmpty()) {
        writer.AddFields(defined);
        QStringList columns;
        // The columns follow the order of `defined`, as AddFieldValues needs them; ITEM is column
        // 0, so the values are read from 1.
        for (const CatalogueFields::TDefinition& f : defined) columns << Quoted(f.Column());
        auto values = source->LargeQuery(
            QStringLiteral(
                "SELECT ITEM, %1 FROM %2 WHERE ITEM IN (SELECT %3 FROM %4) ORDER BY ITEM")
                .arg(columns.join(u','), QLatin1String(ValuesTable), Name(PK), TableName));
        while (values->Step()) {
            QStringList row;
            for (int i = 1; i <= defined.size(); ++i)
                row << (values->ColumnIsNull(i) ? QString() : values->ColumnText(i));
            writer.AddFieldValues(values->ColumnInt(0), row);
        }
    }
    source->EndReading();
    writer.Commit();
    // Told once more whatever the count, so the caller hears of the end even with fewer than 5000
    // items.
    if (progress) progress(done, total);
    return done;
}
