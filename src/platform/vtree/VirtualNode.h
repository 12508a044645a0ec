#pragma once

#include <memory>
#include <vector>

// What a node refers to. The tree that makes the nodes derives its own kind of data; a node
// owns its data and its children, so freeing a node frees its whole branch.
class TVirtualNodeData {
public:
    virtual ~TVirtualNodeData() = default;
};

// A light tree node: its place, its children and a few state flags. It holds no text and no
// image; the model asks its hooks for those.
struct TVirtualNode {
    TVirtualNode* Parent = nullptr;
    std::vector<std::unique_ptr<TVirtualNode>> Children;
    int Index = 0;  // position among the parent's children
    int CommittedCount =
        0;  // children the views have been told about; later ones are still being added
    bool HasChildren = false;
    bool ChildrenInitialized = false;  // the children have been loaded
    bool Expanded = false;
    bool PendingFlush =
        false;  // listed among the parents whose new children are yet to be announced
    std::unique_ptr<TVirtualNodeData> Data;

    TVirtualNode* Child(int row) const { return Children[size_t(row)].get(); }
    int ChildCount() const { return int(Children.size()); }
};
