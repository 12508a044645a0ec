// How the tree shows an item: the level's picture and the level's text colour.

#include "mainwindow/MainForm.h"
#include "platform/db/DataSet.h"
#include "schema/ItemSchema.h"
#include "tree/ZEVUVUrir.h"

namespace {
// Index i is the text colour for entry i of ItemSchema::LevelFields, the order in which
// ZEVUVUrir1DBTreeCreateNode stores the flags; changing one order without the other miscolours the
// tree.
const QColor LevelColours[5] = {QColor(0, 0, 128), QColor(0, 0, 0), QColor(0, 128, 0),
                                QColor(255, 0, 0), QColor(128, 0, 0)};

// The first level flag that is set on a node, or -1.
int FirstLevel(TVirtualStringTree* sender, TVirtualNode* node) {
    const auto* tree = static_cast<TDTDBTreeView*>(sender);
    const TDTNodeItem* entry = tree->GetListNode(node);
    if (!entry) return -1;
    const QVariantList flags = entry->Param().toList();
    // The bound of 5 keeps the result a valid index into LevelColours. Flags {false, false, true,
    // false, true} give 2, so the item gets image 2 and green text.
    for (int i = 0; i < flags.size() && i < 5; ++i)
        if (flags[i].toBool()) return i;
    return -1;
}
}  // namespace

void TfrmMainForm::ZEVUVUrir1GetImageIndexEx(TVirtualStringTree* Sender, TVirtualNode* Node,
                                             TVTImageKind, int, bool&, int& ImageIndex,
                                             TImageList*& ImageList) {
    ImageList = &ImgListNodes;
    const int level = FirstLevel(Sender, Node);
    // With no flag set, the index the tree passed in stands.
    if (level >= 0) ImageIndex = level;
}

void TfrmMainForm::ZEVUVUrir1PaintText(TVirtualStringTree* Sender, QColor& TextColour,
                                       TVirtualNode* Node, int) {
    const int level = FirstLevel(Sender, Node);
    if (level >= 0) TextColour = LevelColours[level];
}
