#pragma once

#include <QObject>
#include <QStringList>

#include "mainwindow/IdleItemReload.h"
#include "platform/controls/DBControls.h"

class QCompleter;
class QLabel;
class QLineEdit;
class QListWidget;
class QStringListModel;
class QWidget;
class TADOTable;
class TDataSource;
class TWindowServices;

// The current item's tags, under its description: shown as chips, a new one typed with the
// catalogue's tags offered as it is typed (Enter adds it), a chosen chip removed with Delete or
// from its menu. Each change is saved at once, as further pictures are, for a saved item.
class TTagsPart : public QObject {
public:
    TTagsPart(TWindowServices& window, TADOTable& products, TDataSource& source);

    QWidget* CreateControls(QWidget* parent);
    void ApplyTexts();
    // Read again when idle; force: even for the same item (another user changed them).
    void Reload(bool force = false);
    // The catalogue's tags, for the completion and the filter: read again when changed.
    QStringList CatalogueTags();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ReloadNow();
    qint64 CurrentItem() const;
    bool CanChange() const;
    void AddTyped();
    void RemoveChosen();
    void Show(const QStringList& tags);

    TWindowServices& FWindow;
    TADOTable& FProducts;
    QLabel* FLabel = nullptr;
    QListWidget* FChips = nullptr;
    QLineEdit* FEdit = nullptr;
    QStringListModel* FOffered = nullptr;
    TFieldDataLink FLink;  // the current item changing
    TIdleItemReload FReload;
    QStringList FAll;       // the catalogue's tags, as last read
    bool FAllRead = false;  // read since the last change
};
