#pragma once

#include <QList>
#include <QLocale>
#include <QString>
#include <optional>

class TCatalogueStore;

// The fields a catalogue defines for itself beyond the item's own: a name, a kind of value, a
// currency or a unit, the levels whose items show it, and whether the tree shows it beside the
// name. The definitions are saved at once; the values are the items' pending edits like their
// names, in a table of their own (a text column per field, each value kept in one plain form:
// "12.5", "2027-01-02", "1"), so a catalogue that never had a field stays as it was.
namespace CatalogueFields {

enum class TKind { Text, Whole, Decimal, Money, Date, YesNo, Link };
inline constexpr TKind Kinds[] = {TKind::Text, TKind::Whole, TKind::Decimal, TKind::Money,
                                  TKind::Date, TKind::YesNo, TKind::Link};
inline constexpr int AllLevels = 31;  // bit n: the items of level n + 1 show the field
inline constexpr int MaxNameLength = 60;
inline constexpr int MaxTextLength = 4000;

struct TDefinition {
    qint64 Id = 0;  // 0: not saved yet
    QString Name;
    TKind Kind = TKind::Text;
    QString Currency;  // money only: a code such as EUR
    QString Unit;      // numbers only: kg, cm
    int Levels = AllLevels;
    bool InTree = false;
    int Position = 0;

    QString Column() const { return QStringLiteral("F%1").arg(Id); }
    bool ShownAt(int level) const {
        return level >= 1 && level <= 5 && (Levels >> (level - 1)) & 1;
    }
    bool Numeric() const;
    QString Measure() const;  // a money's currency, another number's unit; none for the rest
};

QString KindCode(TKind kind);  // as stored: "text", "whole", ...
std::optional<TKind> KindOf(const QString& code);

bool Exists(TCatalogueStore& store);
// The definitions in their order; none where the catalogue has no field.
QList<TDefinition> All(TCatalogueStore& store);
// The definitions made as given, in the order given, in one transaction (their tables made
// before it where missing): a new one (Id 0) gets
// its key and its column, a changed one is written, one left out goes with its values. Refused,
// having changed nothing, when a name is empty, too long or given twice, or a kind changes where
// a value kept would not be one of the new kind. Raises EDatabaseError.
void SaveAll(TCatalogueStore& store, const QList<TDefinition>& fields);

// Each item's kept values of the fields, from the saved rows, in the fields' order ("" where it
// has none): one indexed read an item.
class TValueReader {
public:
    // withPending: the values as this connection sees them, its unsaved ones over the saved.
    TValueReader(TCatalogueStore& store, QList<TDefinition> fields, bool withPending = false);
    const QList<TDefinition>& Fields() const { return FFields; }
    QStringList Of(qint64 item);

private:
    TCatalogueStore& FStore;
    QList<TDefinition> FFields;
    QString FColumns;
    bool FWithPending;
    QString FSql;
};

// A typed value as kept (blank: none, a null), or nothing with why it is refused in *why.
// Numbers take a comma or a point before their decimals, and no thousands separator; a date is
// typed as the locale writes it or as 2027-01-31; a link is a web or mail address.
std::optional<QString> Parse(const TDefinition& field, const QString& typed, const QLocale& locale,
                             QString* why);
// A kept value as the window shows it (with its unit or currency) and as it is typed again.
QString Shown(const TDefinition& field, const QString& kept, const QLocale& locale);
QString Editable(const TDefinition& field, const QString& kept, const QLocale& locale);
// A field's name as its box and its column are headed: with its currency or its unit.
QString Caption(const TDefinition& field);
// An item's values in one line, "Price: 12.50 EUR · Weight: 1.25 kg", those it has none of left
// out (printed catalogues, pages, labels).
QString ShownValues(const QList<TDefinition>& fields, const QStringList& values,
                    const QLocale& locale = QLocale());

}  // namespace CatalogueFields
