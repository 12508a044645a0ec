#pragma once

class QLabel;
class TADOTable;
class TStatusPanel;
class TWindowServices;

// What the status bar says of the user's unsaved work: panel 1 (message 0 or 1) and how many
// items have unsaved changes, shown afresh whenever the window goes idle.
class TPendingStatePart {
public:
    TPendingStatePart(TWindowServices& window, TADOTable& products, TStatusPanel* panel,
                      QLabel* count);
    // Whether anything is not yet in the catalogue: a record being edited or entered, or a posted
    // change waiting in the batch; and how many items that concerns.
    bool HasUnsavedChanges() const;
    int UnsavedItemCount() const;
    void SetModified(bool modified);
    // Never throws: it runs at every idle moment.
    void Show();

private:
    TWindowServices& FWindow;
    TADOTable& FProducts;
    TStatusPanel* FPanel;
    QLabel* FCount;
};
