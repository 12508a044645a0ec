/*
 * Answers questions about a QVariant that Qt leaves loose: whether it is null, whether two values
 * are the same, and what its text or Boolean form is. The conversions sort values by the same null
 * and integral tests, so null is dealt with before any conversion runs. Text that should be a
 * number or a Boolean but is not raises EVariantError. Quoted stands apart and prepares names for
 * SQL.
 */
#include "platform/db/DBTypes.h"

#include "text/UserText.h"

bool VarIsNull(const QVariant& v) { return !v.isValid() || v.isNull(); }

bool VarIsArray(const QVariant& v) { return v.typeId() == QMetaType::QVariantList; }

// Bool is not integral here, so callers that want it treated as a number test for it separately.
bool VarIsIntegral(const QVariant& v) {
    switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            return true;
        default:
            return false;
    }
}

QString VarToStr(const QVariant& v) {
    if (VarIsNull(v)) return QString();
    if (VarIsIntegral(v)) return QString::number(v.toLongLong());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    if (v.typeId() == QMetaType::QByteArray) return QString::fromLatin1(v.toByteArray());
    return v.toString();
}

bool VarToBoolean(const QVariant& v) {
    if (VarIsNull(v))
        throw EVariantError(
            UserText("Could not convert variant of type (Null) into type (Boolean)"));
    if (v.typeId() == QMetaType::Bool || VarIsIntegral(v)) return v.toLongLong() != 0;
    const QString s = v.toString().trimmed();
    if (s.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) return true;
    if (s.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) return false;
    // Other text must be a whole number: " 2 " gives true, "0" false, and "yes" raises.
    bool ok = false;
    const qlonglong n = s.toLongLong(&ok);
    if (!ok)
        throw EVariantError(UserText("Could not convert variant '%1' into type (Boolean)").arg(s));
    return n != 0;
}

bool VarSameValue(const QVariant& a, const QVariant& b) {
    const bool an = VarIsNull(a), bn = VarIsNull(b);
    if (an || bn) return an && bn;
    if ((VarIsIntegral(a) || a.typeId() == QMetaType::Bool) &&
        (VarIsIntegral(b) || b.typeId() == QMetaType::Bool))
        return a.toLongLong() == b.toLongLong();
    // Exactly one side is integral here. Text "007" equals 7, while "abc" raises instead of
    // comparing unequal.
    if (VarIsIntegral(a) != VarIsIntegral(b)) {
        // a number against a text: compare as numbers when the text is one, as a variant would
        bool ok = false;
        const QVariant& text = VarIsIntegral(a) ? b : a;
        const QVariant& num = VarIsIntegral(a) ? a : b;
        const qlonglong n = text.toString().trimmed().toLongLong(&ok);
        if (!ok)
            throw EVariantError(
                UserText("Could not convert variant '%1' into a number").arg(text.toString()));
        return n == num.toLongLong();
    }
    if (a.typeId() == QMetaType::QByteArray || b.typeId() == QMetaType::QByteArray)
        return a.toByteArray() == b.toByteArray();
    return a.toString() == b.toString();
}

// The name a"b becomes "a""b", since a doubled quote inside quotes stands for one.
QString Quoted(const QString& identifier) {
    // Every statement quotes its names: one allocation, and the doubling only where needed.
    QString quoted;
    quoted.reserve(identifier.size() + 2);
    quoted += QLatin1Char('"');
    if (identifier.contains(QLatin1Char('"')))
        quoted += QString(identifier).replace(QLatin1Char('"'), QLatin1String("\"\""));
    else
        quoted += identifier;
    quoted += QLatin1Char('"');
    return quoted;
}
