#pragma once

#include <vector>

// A light tree node: its place, its children, a few state flags and one user-data pointer.
// It holds no text and no image; the tree asks its hooks for those when it paints.
struct TVirtualNode {
    TVirtualNode* Parent = nullptr;
    std::vector<TVirtualNode*> Children;
    int Index = 0;           // position among the parent's children
    int CommittedCount = 0;  // children the view has been told about; later ones are still being added
    bool HasChildren = false;
    bool Initialized = true;          // vsInitialized
    bool ChildrenInitialized = false;  // InitChildrenHook has run
    bool Expanded = false;
    bool PendingFlush = false;  // listed among the parents whose new children the view has yet to hear of
    void* Data = nullptr;
};
