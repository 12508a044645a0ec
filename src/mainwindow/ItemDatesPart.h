#pragma once

#include <QObject>

#include "mainwindow/IdleItemReload.h"
#include "platform/controls/DBControls.h"

class QLabel;
class QWidget;
class TADOTable;
class TDataSource;
class TWindowServices;

// When the current item was made and last changed, and by whom, as the catalogue's history
// says: a line under its description, read once the window is idle, so that walking the items
// never waits for it.
class TItemDatesPart : public QObject {
public:
    TItemDatesPart(TWindowServices& window, TADOTable& products, TDataSource& source);

    QLabel* CreateControls(QWidget* parent);
    void ApplyTexts() { Reload(true); }
    // Read again when idle; force: even for the same item (a save wrote its history).
    void Reload(bool force = false);

private:
    void ReloadNow();
    qint64 CurrentItem() const;
    QString Said(bool happened, const QString& at, const QString& who, bool created) const;

    TWindowServices& FWindow;
    TADOTable& FProducts;
    QLabel* FLabel = nullptr;
    TFieldDataLink FLink;  // the current item changing
    TIdleItemReload FReload;
};
