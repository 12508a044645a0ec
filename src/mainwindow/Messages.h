#pragma once

#include <QStringList>

// The message table, by what each entry says; its number is its place in the table.
enum class TMsg {
    Unsaved = 0,             // the table has unsaved changes
    NothingToSave = 1,       // the table has nothing to save
    SaveNow = 2,             // the changes were not saved: save now?
    Attention = 3,           // caption of questions
    HasDependents = 4,       // the selected item has dependents...
    CannotDelete = 5,        // ...it cannot be deleted
    Information = 6,         // caption of information boxes
    DeleteItem = 7,          // delete item '%s'?
    DeletePicture = 8,       // delete the picture?
    NewMainItem = 9,         // title of the name prompt for a main item
    EnterName = 10,          // the name prompt's label
    NoDependentsHere = 11,   // the selected item cannot have dependents
    NewDependentItem = 12,   // title of the name prompt for a dependent item
    FieldValues = 13,        // the diagnostic box of the key fields
    TreeNode = 14,           // the diagnostic box of the node's level
    WithDependents = 15,     // the dependents label
    WithoutDependents = 16,  // the dependents label
};
constexpr int MessageCount = 17;

// The message table's design texts, in table order.
QStringList DefaultMessages();

// Where the main window's texts lie in a language's block of the string catalogue; position 0
// is the language's own name.
namespace CataloguePosition {
constexpr int FirstText = 1;  // captions and hints: 1 to 55
constexpr int LastCaptionOrHint = 55;
constexpr int FirstMessage = 56;  // the message table: 56 to 72
constexpr int OpenDialogFilter = 73;
constexpr int OpenDialogTitle = 74;
constexpr int FirstAboutText = 75;  // the About window's twelve: 75 to 86
constexpr int LastText = 86;
constexpr int FirstTreeText = 100;  // the tree's own seven: 100 to 106
constexpr int TreeTextCount = 7;
constexpr int FirstWindowText = 110;  // the window's own (TWinText): 110 on
constexpr int WindowTextCount = 75;
}  // namespace CataloguePosition

// The window's own texts, after the tree's in each language's block.
enum class TWinText {
    UnsavedItems = 0,    // how many items have unsaved changes
    DiscardUnsaved = 1,  // discard the unsaved changes of %s items?
    UnsoundTree = 2,     // the tree has %s problems: repair it?
    TreeRepaired = 3,    // %s items changed, the old file kept as %s
    SearchIn = 4,        // the menu of what the search looks at
    ScopeBegins = 5,     // names that begin with the text
    ScopeContains = 6,   // names that contain the text
    ScopeWords = 7,      // names and descriptions
    FindNext = 8,
    FindPrevious = 9,
    NothingFound = 10,  // nothing matches "%s"
    MatchOf = 11,       // match %s of %s
    TreeName = 12,      // what the tree holds, for assistive technology
    OpenCatalogue = 13,
    NewCatalogue = 14,
    RecentCatalogues = 15,
    ExportCatalogue = 16,
    ExportBranch = 17,
    ImportCsv = 18,
    PrintCatalogue = 19,
    CatalogueFiles = 20,  // the file dialogs' filters
    CsvFiles = 21,
    Exported = 22,     // %s items written to %s
    Imported = 23,     // %s items imported into %s: open it?
    RowsRefused = 24,  // heading of the rows an import did not take
    Undo = 25,         // the edit menu's undo and redo entries
    Redo = 26,
    UndoAction = 27,  // undo %s (an action below)
    RedoAction = 28,
    ActionRename = 29,  // the user's actions, by the item they were made to
    ActionMove = 30,
    ActionDescription = 31,
    ActionPicture = 32,
    ActionCreation = 33,
    ActionDeletion = 34,
    ActionChange = 35,
    CollisionsTitle = 36,  // the box of a save's collisions
    CollisionsText = 37,
    ColumnItem = 38,
    ColumnWhat = 39,
    ColumnTheirs = 40,
    ColumnYours = 41,
    ColumnChoice = 42,
    ChoiceKeepMine = 43,
    ChoiceTakeTheirs = 44,
    ChoiceTop = 45,
    ChoiceDiscard = 46,
    ChoiceKeepPending = 47,
    WhatDeleted = 48,
    WhatParentGone = 49,
    WhatTooDeep = 50,
    WhatMoved = 51,
    WhatGainedDependents = 52,
    KeptChanges = 53,  // %s changes from %s were kept: restore them?
    WaitingForServer = 54,
    AllPictures = 55,  // the picture dialog's first filter
    ScaleDown = 56,    // the picture is %s by %s: make it at most %s?
    CompactCatalogue = 57,
    CompactQuestion = 58,
    Compacted = 59,  // %s pictures converted, %s before, %s now, kept as %s
    SaveFirst = 60,
    MorePictures = 61,  // the strip of an item's further pictures
    AddMorePicture = 62,
    RemoveMorePicture = 63,
    MakeMainPicture = 64,
    MovePictureLeft = 65,
    MovePictureRight = 66,
    RemoveMoreQuestion = 67,
    PictureOf = 68,  // picture %s of %s
    CreatedBy = 69,  // when and by whom the item was made: created %s by %s
    ChangedBy = 70,
    CreatedElsewhere = 71,  // by another program: created %s by another program
    ChangedElsewhere = 72,
    CreationUnknown = 73,
    NotSavedYet = 74,
};
