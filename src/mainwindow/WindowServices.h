#pragma once

#include <QString>

#include "mainwindow/Messages.h"

class QWidget;

// What the main window's parts (catalogue files, search, language, pending state) ask of the
// window they belong to.
class TWindowServices {
public:
    virtual QWidget* Owner() = 0;  // the boxes' parent
    virtual QString WindowText(TWinText id) const = 0;
    virtual QString Message(TMsg id) const = 0;
    virtual void ShowHint(const QString& hint) = 0;  // status panel 0
    // Asks about unsaved changes before the catalogue goes; false when the user keeps working.
    virtual bool SaveOrDiscardBeforeClosing() = 0;
    virtual bool HasUnsavedChanges() const = 0;  // an edit in hand, or a batch not yet saved
    // Opens the item table again after the connection was pointed elsewhere.
    virtual void OpenTable() = 0;
    // A catalogue was opened in place of another: the title, the warnings, the commands.
    virtual void CatalogueOpened() = 0;
    virtual void UpdateActions() = 0;

protected:
    ~TWindowServices() = default;
};
