#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include "platform/db/DBTypes.h"

class TDataSet;

// One field of a data set's current record. It holds no value: reads and writes go to its data set.
class TField {
public:
    TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, int size = 0);

    TDataSet* DataSet() const { return FDataSet; }
    const QString& FieldName() const { return FFieldName; }
    TFieldType DataType() const { return FDataType; }
    int Size() const { return FSize; }  // characters, for text fields; 0 means unlimited
    int Index() const { return FIndex; }
    bool ReadOnly() const { return FDataType == ftAutoInc; }
    // Memo and blob values are read only when somebody asks for them.
    bool IsLarge() const { return FDataType == ftWideMemo || FDataType == ftBlob; }

    QVariant Value() const;
    void SetValue(const QVariant& value);
    bool IsNull() const;
    QString AsString() const;
    qlonglong AsInteger() const;  // null reads as 0
    bool AsBoolean() const;       // null reads as False
    QByteArray AsBytes() const;
    void SetAsString(const QString& value) { SetValue(value); }
    void SetAsInteger(qlonglong value) { SetValue(value); }
    void SetAsBoolean(bool value) { SetValue(value); }
    void SetAsBytes(const QByteArray& value) { SetValue(value); }
    void Clear() { SetValue(QVariant()); }

    // The value in this field's own kind, or an error that says why it does not fit.
    QVariant Convert(const QVariant& value) const;

private:
    friend class TDataSet;
    TDataSet* FDataSet;
    QString FFieldName;
    TFieldType FDataType;
    int FSize;
    int FIndex = -1;
};
