#pragma once

#include <QList>
#include <QObject>
#include <functional>

#include "catalogue/CatalogueFields.h"
#include "mainwindow/IdleItemReload.h"
#include "platform/controls/DBControls.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QWidget;
class TADOTable;
class TDataSource;
class TWindowServices;

// The current item's values of the catalogue's fields, under its description: a row for each
// field its level shows, typed like the name (Enter or leaving the box posts it, checked by its
// kind) and pending like it, so save, cancel and undo take the values with the rest.
class TFieldsPart : public QObject {
public:
    TFieldsPart(TWindowServices& window, TADOTable& products, TDataSource& source);

    QWidget* CreateControls(QWidget* parent);
    void ApplyTexts();
    // Read again when idle; definitions: the catalogue's fields too (another catalogue, another
    // user's change, the fields' window).
    void Reload(bool definitions = false);
    const QList<CatalogueFields::TDefinition>& Fields();
    // What was typed into a box and not posted yet: posted (before a save, or the item left),
    // or put back as it was (a cancel, an undo); DropTyped says whether there was any.
    void PostTyped();
    bool DropTyped();
    // A value as kept put back into its field's box and posted, as if typed (the history's
    // value before); false where the current item shows no such field.
    bool PutBack(const QString& column, const QString& kept);
    // Told when the definitions were read again, and when values may have changed.
    std::function<void(const QList<CatalogueFields::TDefinition>&)> DefinitionsRead;
    std::function<void()> ValuesChanged;

private:
    struct TRow {
        CatalogueFields::TDefinition Field;
        QLabel* Label = nullptr;
        QLineEdit* Edit = nullptr;
        QCheckBox* Check = nullptr;
        QString Kept;  // the value shown, as kept
    };
    void ReloadNow();
    qint64 CurrentItem() const;
    int CurrentLevel() const;
    bool CanChange() const;
    void Build(int level);
    void ShowValues(qint64 item);
    void Post(TRow& row, const QString& typed);

    TWindowServices& FWindow;
    TADOTable& FProducts;
    QWidget* FBox = nullptr;
    QFormLayout* FForm = nullptr;
    QList<TRow> FRows;
    QList<CatalogueFields::TDefinition> FFields;
    bool FFieldsRead = false;
    int FBuiltLevel = -1;
    qint64 FValuesItem = 0;  // the item whose values are shown
    bool FPosting = false;
    bool FHolding = false;  // typed values being posted: the rows stay as they are
    bool FReloadOwed = false;
    TFieldDataLink FLink;
    TIdleItemReload FReload;
};
