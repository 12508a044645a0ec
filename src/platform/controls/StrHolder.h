/*
 * Wraps a QStringList behind access by position in which an index outside the list is tolerated:
 * reading gives a null QString, setting or deleting does nothing.
 */
#pragma once

#include <QStringList>

// An ordered list of texts addressed by index: the window's message table.
class TStrHolder {
public:
    explicit TStrHolder(const QStringList& strings = {}) : FStrings(strings) {}
    int Count() const { return int(FStrings.size()); }
    QString Strings(int index) const { return FStrings.value(index); }
    void SetStrings(int index, const QString& text) {
        if (index >= 0 && index < FStrings.size()) FStrings[index] = text;
    }
    // Later texts move down by one, so indexes kept for them no longer match.
    void Delete(int index) {
        if (index >= 0 && index < FStrings.size()) FStrings.removeAt(index);
    }
    void Append(const QString& text) { FStrings.append(text); }
    void Clear() { FStrings.clear(); }
    const QStringList& List() const { return FStrings; }

private:
    QStringList FStrings;
};
