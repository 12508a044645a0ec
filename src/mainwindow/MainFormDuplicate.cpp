// "Duplicar ramo": a copy of the current item with its whole branch and its values of the
// catalogue's fields, beside it, as unsaved work the user can undo in one step.

#include <QAction>
#include <QApplication>
#include <QScopeGuard>
#include <algorithm>

#include "catalogue/CatalogueFields.h"
#include "catalogue/ItemBranch.h"
#include "catalogue/ItemPictures.h"
#include "catalogue/ItemTags.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/TagsPart.h"
#include "platform/controls/DBControls.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"
#include "tree/ZEVUVUrir.h"

void TfrmMainForm::ActDuplicateExecute() {
    using namespace ItemSchema;
    if (!ADOtblProducts.Active() || ADOtblProducts.IsEmpty()) return;
    ADOtblProducts.CheckBrowseMode();  // the edit in hand is part of what is copied
    const qint64 top = ADOtblProducts.Fields(PK)->AsInteger();
    // Every field the table has but the key, which each copy gets anew.
    QStringList columns{Name(PK)};
    QList<TField*> fields;
    for (int i = 0; i < ADOtblProducts.FieldCount(); ++i)
        if (TField* f = ADOtblProducts.Fields(i); f->FieldName() != Name(PK)) {
            columns << f->FieldName();
            fields << f;
        }
    const int parentAt = int(columns.indexOf(Name(NODE))),
              nameAt = int(columns.indexOf(Name(NOME)));
    // A branch of thousands takes a moment.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const QList<QVariantList> branch = ItemBranch::Read(*ADOtblProducts.Connection(), top, columns);
    if (branch.isEmpty()) return;
    const QString suffix = UserText(" (copy)");
    QString topName = branch.first()[nameAt].toString();
    topName = topName.left(std::max(0, NameLength() - int(suffix.size()))) + suffix;
    const TPendingBatch& batch = ADOtblProducts.Connection()->Batch();
    const QString table = QLatin1String(TableName);
    QHash<qint64, qint64> copyOf;
    QList<TCopiedItem> copied;
    // The values of the catalogue's fields go with each copy, pending as the copy is.
    TADOConnection& connection = *ADOtblProducts.Connection();
    const QList<CatalogueFields::TDefinition> defined = CatalogueFields::All(connection.Store());
    CatalogueFields::TValueReader values(connection.Store(), defined, true);
    QStringList valueColumns;
    for (const CatalogueFields::TDefinition& f : defined) valueColumns << f.Column();
    {
        TControlsDisabled quiet(ADOtblProducts);
        // One action of the user: undone and redone whole.
        TDataSet& items = ADOtblProducts;
        items.BeginUserAction();
        const auto done = qScopeGuard([&items] { items.EndUserAction(); });
        for (const QVariantList& row : branch) {
            const qint64 from = row[0].toLongLong();
            ADOtblProducts.Append();
            for (int i = 0; i < fields.size(); ++i) {
                QVariant value = row[i + 1];
                if (i + 1 == parentAt && from != top) value = copyOf.value(value.toLongLong());
                if (i + 1 == nameAt && from == top) value = topName;
                fields[i]->SetValue(value);
            }
            ADOtblProducts.Post();
            const qint64 to = ADOtblProducts.Fields(PK)->AsInteger();
            copyOf.insert(from, to);
            if (!defined.isEmpty()) {
                const QStringList kept = values.Of(from);
                QVariantList reads, given;
                for (const QString& v : kept) {
                    reads << QVariant();
                    given << (v.isEmpty() ? QVariant() : QVariant(v));
                }
                if (std::any_of(kept.cbegin(), kept.cend(),
                                [](const QString& v) { return !v.isEmpty(); }))
                    connection.PostChanged(QLatin1String(ValuesTable), to, valueColumns, reads,
                                           given);
            }
            // Its further pictures follow it once it is saved, if it is still this copy then.
            if (const TItemEdit* made = batch.Find(table, to))
                copied.append({from, to, made->Sequence});
        }
        ADOtblProducts.Locate(Name(PK), copyOf.value(top), 0);
    }
    FCopiedItems += copied;
    WriteRecordCount();
    DBEdit1Change();  // the copy's dependents, now that the tree stands on it
}

qint64 TfrmMainForm::CopiedFrom(qint64 copy) const {
    for (const TCopiedItem& c : FCopiedItems)
        if (c.To == copy) return c.From;
    return 0;
}

QList<QPair<qint64, qint64>> TfrmMainForm::CopiesToSave() const {
    // A copy undone, or thrown away with the rest, is no longer the item its key names.
    const TPendingBatch& batch = ADOtblProducts.Connection()->Batch();
    const QString table = QLatin1String(ItemSchema::TableName);
    QList<QPair<qint64, qint64>> due;
    for (const TCopiedItem& c : FCopiedItems)
        if (const TItemEdit* e = batch.Find(table, c.To);
            e && e->Kind == TPendingKind::Created && e->Sequence == c.Sequence)
            due.append({c.From, c.To});
    return due;
}

void TfrmMainForm::WriteBatch() {
    const QList<QPair<qint64, qint64>> due = CopiesToSave();
    TCatalogueStore& store = ADOtblProducts.Connection()->Store();
    try {
        ADOtblProducts.UpdateBatch(arAll);
    } catch (const ESaveCollisions&) {
        // What was written has its pictures and tags; the copies left pending get theirs later.
        ItemPictures::CopyAll(store, due);
        ItemTags::CopyAll(store, due);
        throw;
    }
    // Saved: the undo history is gone, and with it every copy still to follow.
    FCopiedItems.clear();
    ItemPictures::CopyAll(store, due);
    ItemTags::CopyAll(store, due);
    if (!due.isEmpty() && FTags) FTags->Reload(true);  // the copies saved have their tags now
}
