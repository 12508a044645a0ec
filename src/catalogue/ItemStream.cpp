/*
 * Follows a tree walk and fills the public fields afresh for each item reached. The constructor
 * counts the further pictures of the whole catalogue and prepares the SQL; Next advances the walk,
 * then reads the row, values and tags by key. The fields describe the current item only until the
 * following Next.
 */
#include "catalogue/ItemStream.h"

#include "catalogue/ItemPictures.h"
#include "catalogue/ItemTags.h"
#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

TItemStream::TItemStream(TCatalogueStore& store, const TBranches& branch,
                         const TTreeWalk::TProgress& progress)
    : FStore(store),
      FWalk(store, branch, progress),
      FFurther(ItemPictures::Counts(store)),
      FValues(store, CatalogueFields::All(store)) {
    using namespace ItemSchema;
    // The picture is only tested for presence, so its bytes are not fetched.
    FRowSql =
        QStringLiteral("SELECT %1, %2, %3 IS NOT NULL FROM %4 WHERE %5=?")
            .arg(Name(NOME), Name(DESCRICAO), Name(IMAGEM), QLatin1String(TableName), Name(PK));
    // Read item by item, so that they take no room when there are none.
    if (ItemTags::Exists(store))
        FTagSql = QStringLiteral("SELECT TAG FROM %1 WHERE ITEM=? ORDER BY TAG_CI")
                      .arg(QLatin1String(TagsTable));
}

bool TItemStream::Next() {
    if (!FWalk.Next()) return false;
    ++FAt;
    Item = {FWalk.Key(), FWalk.Parent()};
    Level = FWalk.Level();
    const auto q = FStore.Query(FRowSql);
    q->Bind(1, Item.Key);
    // The walk and this read are separate queries, so an item deleted in between shows up here as
    // a missing row.
    if (!q->Step()) throw EDatabaseError(UserText("The catalogue changed while it was read."));
    Texts.Name = q->ColumnIsNull(0) ? QByteArray() : q->ColumnBytes(0);
    Texts.Description = q->ColumnIsNull(1) ? QByteArray() : q->ColumnBytes(1);
    Pictured = q->ColumnInt(2) != 0;
    Further = FFurther.value(Item.Key);
    Values = FValues.Of(Item.Key);
    Tags.clear();
    // Empty when the tag table did not exist at construction.
    if (!FTagSql.isEmpty()) {
        const auto t = FStore.Query(FTagSql);
        t->Bind(1, Item.Key);
        while (t->Step()) Tags << t->ColumnText(0);
    }
    return true;
}
