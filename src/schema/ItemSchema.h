#pragma once

#include <QString>

#include "platform/db/Field.h"
#include "platform/db/store/CatalogueStore.h"

class TCustomADODataSet;

// The item record: the one description of the table that the rest of the program reads. The
// catalogue's SQL, the data module's fields, the tree's settings, the window's rules, the
// import and the tools are made from it.
namespace ItemSchema {

// The fields, in the table's order.
enum TItemField {
    PK,
    NODE,
    NOME,
    isPrimeiro,
    isSegundo,
    isTerceiro,
    isQuarto,
    isQuinto,
    HasDependent,
    DESCRICAO,
    IMAGEM,
};
constexpr int FieldCount = 11;

struct TColumn {
    const char* Name;
    TFieldType Type;
    int Size;  // characters, for text; 0 for no limit
};
extern const TColumn Columns[FieldCount];

inline constexpr const char* TableName = "Processing";
constexpr int NameLength = 100;  // characters of an item's name
// The level flags, first (top) to fifth; an item has exactly one set.
constexpr int LevelCount = 5;
constexpr TItemField LevelFields[LevelCount] = {isPrimeiro, isSegundo, isTerceiro, isQuarto,
                                                isQuinto};
inline constexpr const char* RootParent = "0";  // the parent key of top-level items
// The name search ignores case through a case-folded copy of the name, kept by every write.
constexpr TItemField FoldedSource = NOME;
inline constexpr const char* FoldedColumn = "NOME_CI";
// A one-row table that counts the items, kept by triggers.
inline constexpr const char* RowCounterTable = "Processing_RowCount";
// A one-row table that counts the changes to the items, and what the last sound check saw.
inline constexpr const char* ChangeCounterTable = "Processing_Changes";

// An item's further pictures, in order, beyond the one in its own field.
inline constexpr const char* PicturesTable = "Processing_Pictures";

// The tags the user gives an item, free words searched and filtered by.
inline constexpr const char* TagsTable = "Processing_Tags";
// What the history calls a change of an item's tags.
inline constexpr const char* TagsField = "TAGS";

// The fields a catalogue defines for itself, and each item's values of them.
inline constexpr const char* FieldsTable = "Processing_Fields";
inline constexpr const char* ValuesTable = "Processing_Values";

// Who changed which field of an item, and when; and how long that is kept.
inline constexpr const char* HistoryTable = "Processing_History";
inline constexpr const char* HistoryStateTable = "Processing_HistoryState";

// What tells a catalogue from another program's database: a file's header, a server's marker.
inline constexpr int ApplicationId = 0x50454C44;  // "PELD"
inline constexpr const char* MarkerTable = "pelidor_catalogue";
// The channel on which every saved change of the items is announced.
inline constexpr const char* ChangeChannel = "pelidor_catalogue_changed";

// The whole table as the stores make, check and index it.
const TTableSchema& Description();

QString Name(TItemField field);
// The level flags' names joined by ";", as the tree takes them.
QString LevelFieldNames();
// Declares the eleven fields on a table, in order, and names its extras.
void DeclareFields(TCustomADODataSet& table);

}  // namespace ItemSchema
