/*
 * Holds the field names that shape the tree, turns a record's key fields into one text, and has
 * the model rebuild when a setting that goes through Changed really gets a new value.
 */
#include "tree/DTDBTreeSettings.h"

#include "platform/db/DataSet.h"
#include "platform/db/DataSource.h"
#include "tree/DTCommon.h"
#include "tree/DTDBTreeModel.h"

void TDTDBTreeFields::Changed(QString& field, const QString& value) {
    // Setting the same value again must not cost a reload.
    if (field == value) return;
    field = value;
    FDBTree->SettingsChanged();
}

void TDTDBTreeFields::SetKeyFieldName(const QString& value) { Changed(FKeyFieldName, value); }
void TDTDBTreeFields::SetParentFieldName(const QString& value) { Changed(FParentFieldName, value); }
void TDTDBTreeFields::SetParentOfRootValue(const QString& value) {
    Changed(FParentOfRootValue, value);
}
void TDTDBTreeFields::SetListFieldName(const QString& value) { Changed(FListFieldName, value); }

// Joins the values with semicolons: for fields "A;B" holding 3 and 7 the key is "3;7". Without any
// data set the first name throws.
QString TDTDBTreeFields::FieldToKey(const QString& AFieldName, TDataSet* ADataSet) const {
    TDataSet* dataSet = ADataSet ? ADataSet : FDBTree->BoundDataSet();
    QString key;
    const QStringList names = SplitText(AFieldName, QLatin1Char(';'));
    for (int i = 0; i < names.size(); ++i) {
        if (i > 0) key += QLatin1Char(';');
        if (!dataSet) throw EDatabaseError(QStringLiteral("Field '%1' not found.").arg(names[i]));
        key += VarToStr(dataSet->FieldByName(names[i])->Value());
    }
    return key;
}

// False for an empty list or no data set.
bool TDTDBTreeFields::FieldsExist(const QString& AFieldNames) const {
    TDataSet* dataSet = FDBTree->BoundDataSet();
    if (AFieldNames.isEmpty() || !dataSet) return false;
    for (const QString& name : SplitText(AFieldNames, QLatin1Char(';')))
        if (!dataSet->FindField(name)) return false;
    return true;
}

int TDTDBTreeFields::MaxLevels() const {
    // Three level fields allow three levels.
    return int(SplitText(FLevelFieldNames, QLatin1Char(';')).size());
}
