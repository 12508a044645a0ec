#pragma once

#include <QString>
#include <QVariant>
#include <stdexcept>

// The data-set model the program is written against: states, events, options and the
// error type every data operation raises.

enum TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// The kinds of field a table holds.
enum TFieldType { ftAutoInc, ftSmallint, ftInteger, ftWideString, ftBoolean, ftWideMemo, ftBlob };

// What a data set tells its data sources.
enum TDataEvent {
    deFieldChange,    // a field of the current record was written
    deRecordChange,   // the current record's buffer changed as a whole (edit, append, cancel)
    deDataSetChange,  // the contents may have changed as a whole
    deDataSetScroll,  // the cursor moved to another record
    deUpdateState     // the state changed (open, close, edit, insert, browse)
};

enum TLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TLocateOptions = int;

// A remembered record: its row key, or null when there was no current record.
using TBookmark = QVariant;

class EDatabaseError : public std::runtime_error {
public:
    explicit EDatabaseError(const QString& message)
        : std::runtime_error(message.toStdString()), FMessage(message) {}
    const QString& Message() const { return FMessage; }

private:
    QString FMessage;
};

// A conversion between variant kinds that cannot be done (null to Boolean, text to number).
class EVariantError : public EDatabaseError {
public:
    using EDatabaseError::EDatabaseError;
};

// Variant helpers. Null is an invalid QVariant or a null-typed one; an array is a QVariantList.
bool VarIsNull(const QVariant& v);
bool VarIsArray(const QVariant& v);
bool VarIsIntegral(const QVariant& v);
// The text form of a value: null gives the empty text, integers their decimal digits.
QString VarToStr(const QVariant& v);
// Boolean conversion that refuses null, as a strict variant conversion does.
bool VarToBoolean(const QVariant& v);
// Variant equality: null equals only null; numbers compare by value; texts exactly.
bool VarSameValue(const QVariant& a, const QVariant& b);

// An SQL identifier in double quotes, so no character of the name has a meaning of its own.
QString Quoted(const QString& identifier);
