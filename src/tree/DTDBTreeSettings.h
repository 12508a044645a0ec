#pragma once

#include <QString>

#include "platform/vtree/VirtualTreeModel.h"

class TDTDBTreeModel;
class TDataSet;

// Which fields make the tree: key, parent, caption and has-children, and the parent key of
// top-level records. Changing one of the first four reloads an active tree.
class TDTDBTreeFields {
public:
    explicit TDTDBTreeFields(TDTDBTreeModel* ADBTree) : FDBTree(ADBTree) {}

    TDTDBTreeModel* DBTree() const { return FDBTree; }
    const QString& KeyFieldName() const { return FKeyFieldName; }
    void SetKeyFieldName(const QString& value);
    const QString& ParentFieldName() const { return FParentFieldName; }
    void SetParentFieldName(const QString& value);
    const QString& ParentOfRootValue() const { return FParentOfRootValue; }
    void SetParentOfRootValue(const QString& value);
    const QString& ListFieldName() const { return FListFieldName; }
    void SetListFieldName(const QString& value);
    const QString& HasChildrenFieldName() const { return FHasChildrenFieldName; }
    void SetHasChildrenFieldName(const QString& value) { FHasChildrenFieldName = value; }
    // Boolean fields, one for each level from the top, of which the record's level is the one
    // set; empty when the records keep no level. Their count is the deepest level a move may reach.
    const QString& LevelFieldNames() const { return FLevelFieldNames; }
    void SetLevelFieldNames(const QString& value) { FLevelFieldNames = value; }
    int MaxLevels() const;

    // The key text of a data set's current record for these field names (none: the bound one).
    QString FieldToKey(const QString& AFieldName, TDataSet* ADataSet = nullptr) const;
    // Whether every name of the list is a field of the bound data set.
    bool FieldsExist(const QString& AFieldNames) const;

private:
    void Changed(QString& field, const QString& value);

    TDTDBTreeModel* FDBTree;
    QString FKeyFieldName;
    QString FParentFieldName;
    QString FParentOfRootValue;
    QString FListFieldName;
    QString FHasChildrenFieldName;
    QString FLevelFieldNames;
};

// Image indexes the tree shows when its owner gives none; -1 is no image.
struct TDTDBTreeImages {
    int HasChildrenImageIndex = -1;
    int NoChildrenImageIndex = -1;
    int HasChildrenSelectedIndex = -1;
    int NoChildrenSelectedIndex = -1;
};

// A header column that shows one field's value.
class TDTDBVirtualTreeColumn : public TVirtualTreeColumn {
public:
    const QString& FieldName() const { return FFieldName; }
    void SetFieldName(const QString& value) { FFieldName = value; }

private:
    QString FFieldName;
};
