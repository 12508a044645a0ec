/*
 * Turns one array of columns into the forms the rest of the program needs. The stores get a table
 * schema, built once and shared, while a dataset gets the same columns declared as fields, plus
 * its tree settings. Both look up column names by enumerator, so the array and the enum must stay
 * in step.
 */
#include "schema/ItemSchema.h"

#include <QStringList>

#include "platform/db/ADODataSet.h"

namespace ItemSchema {

// Rows are indexed by TItemField, so both orders must match: Columns[NOME] is the third row
// because NOME is 2. A missing row would still compile, leaving a null Name at the end.
const TColumn Columns[FieldCount] = {
    {"PK", ftAutoInc, 0},         {"NODE", ftInteger, 0},      {"NOME", ftWideString, NameLength},
    {"isPrimeiro", ftBoolean, 0}, {"isSegundo", ftBoolean, 0}, {"isTerceiro", ftBoolean, 0},
    {"isQuarto", ftBoolean, 0},   {"isQuinto", ftBoolean, 0},  {"HasDependent", ftBoolean, 0},
    {"DESCRICAO", ftWideMemo, 0}, {"IMAGEM", ftBlob, 0},
};

QString Name(TItemField field) { return QLatin1String(Columns[field].Name); }

const TTableSchema& Description() {
    static const TTableSchema schema = [] {
        TTableSchema s;
        s.Table = QLatin1String(TableName);
        for (const TColumn& c : Columns) s.Columns.append({QLatin1String(c.Name), c.Type, c.Size});
        s.FoldedSource = Name(FoldedSource);
        s.FoldedColumn = QLatin1String(FoldedColumn);
        // The first index suits the tree walk in ItemSearch.cpp, which fixes NODE and asks for the
        // next higher PK; the third serves the range search on folded names.
        s.Indexes = {{Name(NODE), Name(PK)}, {Name(NOME)}, {s.FoldedColumn}};
        s.RowCounterTable = QLatin1String(RowCounterTable);
        s.ChangeCounterTable = QLatin1String(ChangeCounterTable);
        s.WordColumns = {Name(NOME), Name(DESCRICAO)};
        s.ChangeChannel = QLatin1String(ChangeChannel);
        s.MarkerTable = QLatin1String(MarkerTable);
        s.ApplicationId = ApplicationId;
        s.PicturesTable = QLatin1String(PicturesTable);
        s.TagsTable = QLatin1String(TagsTable);
        s.TagsField = QLatin1String(TagsField);
        s.FieldsTable = QLatin1String(FieldsTable);
        s.ValuesTable = QLatin1String(ValuesTable);
        s.ParentColumn = Name(NODE);
        for (TItemField f : LevelFields) s.LevelColumns << Name(f);
        s.HasChildrenColumn = Name(HasDependent);
        s.HistoryTable = QLatin1String(HistoryTable);
        s.HistoryStateTable = QLatin1String(HistoryStateTable);
        s.HistoryColumns = {Name(NODE), Name(NOME), Name(DESCRICAO), Name(IMAGEM)};
        s.PictureColumn = Name(IMAGEM);
        s.Version = 3;
        return s;
    }();
    return schema;
}

// Gives "isPrimeiro;isSegundo;isTerceiro;isQuarto;isQuinto", top level first, with no trailing
// separator.
QString LevelFieldNames() {
    QStringList names;
    for (TItemField f : LevelFields) names.append(Name(f));
    return names.join(QLatin1Char(';'));
}

void DeclareFields(TCustomADODataSet& table) {
    for (const TColumn& c : Columns) table.AddField(QLatin1String(c.Name), c.Type, c.Size);
    table.SetFoldedColumn(Name(FoldedSource), QLatin1String(FoldedColumn));
    table.SetRowCounterTable(QLatin1String(RowCounterTable));
    TTreeShape tree;
    tree.Parent = Name(NODE);
    for (TItemField f : LevelFields) tree.Levels << Name(f);
    tree.HasChildren = Name(HasDependent);
    // RootParent is text; converting it makes the root key the number 0, in keeping with the
    // integer NODE field.
    tree.Root = QVariant(qlonglong(QString::fromLatin1(RootParent).toLongLong()));
    table.SetTreeShape(tree);
    table.SetExtensionTables({QLatin1String(ValuesTable)});
}

}  // namespace ItemSchema
