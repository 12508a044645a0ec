/*
 * Gives typed access to one field of a data set's current record. The field stores no value
 * itself: reads and writes go through the data set, and the typed readers build on Value. Convert
 * is the gate for writing: it brings a value to the field's type or throws EDatabaseError with a
 * message that names the field.
 */
#include "platform/db/Field.h"

#include <limits>

#include "platform/db/DBTypes.h"
#include "platform/db/DataSet.h"
#include "text/UserText.h"

TField::TField(TDataSet* dataSet, const QString& fieldName, TFieldType dataType, int size)
    : FDataSet(dataSet), FFieldName(fieldName), FDataType(dataType), FSize(size) {}

QVariant TField::Value() const { return FDataSet->GetFieldValue(this); }

// Convert runs first, so a value that does not fit throws before the data set is touched.
void TField::SetValue(const QVariant& value) { FDataSet->SetFieldValue(this, Convert(value)); }

bool TField::IsNull() const { return VarIsNull(Value()); }

QString TField::AsString() const { return VarToStr(Value()); }

qlonglong TField::AsInteger() const {
    const QVariant v = Value();
    if (VarIsNull(v)) return 0;
    // In an integer field the stored value passes the same range check as a written one, so
    // reading can throw too. Null has already been answered with 0.
    return Convert(v).toLongLong();
}

bool TField::AsBoolean() const {
    const QVariant v = Value();
    return VarIsNull(v) ? false : VarToBoolean(v);
}

QByteArray TField::AsBytes() const {
    const QVariant v = Value();
    if (VarIsNull(v)) return QByteArray();
    if (v.typeId() == QMetaType::QByteArray) return v.toByteArray();
    // Anything but a byte array is given as the UTF-8 bytes of its text, matching what Convert
    // stores for text written to a blob field.
    return v.toString().toUtf8();
}

static QVariant ToInteger(const TField& f, const QVariant& value, qlonglong low, qlonglong high) {
    bool ok = false;
    qlonglong n = 0;
    if (value.typeId() == QMetaType::Bool) {
        n = value.toBool() ? 1 : 0;
        ok = true;
    } else if (value.typeId() == QMetaType::QString) {
        // Surrounding blanks are accepted, so " 42 " gives 42, while "4.5" or an empty text leaves
        // ok false and throws.
        n = value.toString().trimmed().toLongLong(&ok);
    } else {
        n = value.toLongLong(&ok);
    }
    if (!ok)
        throw EDatabaseError(UserText("'%1' is not a valid integer value for field '%2'.")
                                 .arg(VarToStr(value), f.FieldName()));
    // Both bounds are allowed: a ftSmallint field takes 32767 and refuses 32768. Without this
    // check a too large number would reach the data set unnoticed.
    if (n < low || n > high)
        throw EDatabaseError(
            UserText("%1 is not a valid value for field '%2': it must lie between %3 and %4.")
                .arg(n)
                .arg(f.FieldName())
                .arg(low)
                .arg(high));
    return QVariant(n);
}

QVariant TField::Convert(const QVariant& value) const {
    // Null fits every type and skips all checks; it comes out as an invalid QVariant.
    if (VarIsNull(value)) return QVariant();
    switch (FDataType) {
        case ftSmallint:
            return ToInteger(*this, value, std::numeric_limits<qint16>::min(),
                             std::numeric_limits<qint16>::max());
        case ftAutoInc:
        case ftInteger:
            return ToInteger(*this, value, std::numeric_limits<qint32>::min(),
                             std::numeric_limits<qint32>::max());
        case ftBoolean:
            try {
                return QVariant(VarToBoolean(value));
            } catch (const EVariantError&) {
                // Turned into the error type that the other conversions throw, with the field's
                // name added.
                throw EDatabaseError(UserText("'%1' is not a valid Boolean value for field '%2'.")
                                         .arg(VarToStr(value), FFieldName));
            }
        case ftWideString:
        case ftWideMemo: {
            const QString text = VarToStr(value);
            // A size of 0 means no limit. QString counts UTF-16 units, so a character outside the
            // basic plane, such as an emoji, takes two of the allowed places.
            if (FSize > 0 && text.size() > FSize)
                throw EDatabaseError(
                    UserText("The text for field '%1' is %2 characters long; at most %3 fit.")
                        .arg(FFieldName)
                        .arg(text.size())
                        .arg(FSize));
            return QVariant(text);
        }
        case ftBlob:
            // Bytes are kept exactly as they are; a detour through text could damage them.
            if (value.typeId() == QMetaType::QByteArray) return value;
            return QVariant(value.toString().toUtf8());
    }
    // Field types without a case above take the value unchanged.
    return value;
}
