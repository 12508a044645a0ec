/*
 * Lets a catalogue define further fields for its items, each with a row in a definitions table and
 * a column of its own in the values table, and turns typed values into one kept form and kept
 * values into text for display. Definitions are read by All and replaced as a whole by SaveAll,
 * which adds, converts and drops columns to match. Parse gives kept text that depends on no
 * locale; Editable, Shown and ShownValues put it into a locale's form. TValueReader gives an
 * item's kept values in the order of its field list, so fields and values are paired by index. A
 * catalogue without the definitions table has no fields, and the reader then runs no query.
 */
#include "catalogue/CatalogueFields.h"

#include <QDate>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <algorithm>

#include "platform/db/DBTypes.h"
#include "platform/db/store/CatalogueStore.h"
#include "schema/ItemSchema.h"
#include "text/UserText.h"

namespace CatalogueFields {

namespace {

const TTableSchema& Schema() { return ItemSchema::Description(); }
QString FieldsTable() { return QLatin1String(ItemSchema::FieldsTable); }

// Digits with a comma or a point before the decimals, as kept: "-12.5", "0.05", "3".
std::optional<QString> PlainNumber(const QString& typed, int maxDecimals, int fixedDecimals) {
    // At most 24 digits before the separator and 12 after it; there is no place for a separator of
    // thousands, so "1.234,50" is refused.
    static const QRegularExpression number(
        QStringLiteral("^([+-]?)(\\d{1,24})(?:[.,](\\d{1,12}))?$"));
    // Plain, no-break and narrow no-break spaces group digits in several locales: "12 500,5" is
    // read as 12500.5.
    QString text = typed;
    text.remove(u' ').remove(QChar(0x00A0)).remove(QChar(0x202F));
    const QRegularExpressionMatch m = number.match(text);
    if (!m.hasMatch()) return std::nullopt;
    QString whole = m.captured(2), decimals = m.captured(3);
    while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
    // Done before the limit is checked, so that zeros alone do not count as decimals: with
    // maxDecimals 0, "12,0" is kept as "12" while "12,5" is refused. A negative fixedDecimals or
    // maxDecimals means no such rule.
    if (fixedDecimals < 0)
        while (decimals.endsWith(u'0')) decimals.chop(1);
    if (maxDecimals >= 0 && decimals.size() > maxDecimals) return std::nullopt;
    // With two fixed decimals "12,5" becomes "12.50" and "12" becomes "12.00", so equal amounts
    // are equal texts.
    if (fixedDecimals >= 0) decimals = decimals.leftJustified(fixedDecimals, u'0');
    QString kept = whole + (decimals.isEmpty() ? QString() : u'.' + decimals);
    // Zero has one form without a sign: "-0,00" is kept as "0.00" with two fixed decimals.
    const bool zero = !kept.contains(QRegularExpression(QStringLiteral("[1-9]")));
    if (m.captured(1) == u"-" && !zero) kept.prepend(u'-');
    return kept;
}

// The locale's short date, with the year in full and the leading zeros optional.
std::optional<QDate> TypedDate(const QString& typed, const QLocale& locale) {
    const QString text = typed.trimmed();
    // ISO comes first because it is the kept form: a stored date is read back the same way
    // whatever the locale.
    QDate d = QDate::fromString(text, Qt::ISODate);
    if (d.isValid()) return d;
    QString format = locale.dateFormat(QLocale::ShortFormat);
    // A format such as "dd/MM/yy" becomes "d/M/yyyy", so the century is typed and not supplied by
    // the parser.
    format.replace(QRegularExpression(QStringLiteral("y+")), QStringLiteral("yyyy"));
    format.replace(QStringLiteral("dd"), QStringLiteral("d"))
        .replace(QStringLiteral("MM"), QStringLiteral("M"));
    d = locale.toDate(text, format);
    if (d.isValid()) return d;
    return std::nullopt;
}

// Callers may pass no place for the reason; the refusal itself is told by the empty optional that
// they return.
void Refused(QString* why, const QString& text) {
    if (why) *why = text;
}

}  // namespace

// The kinds whose kept text comes from PlainNumber: a point before the decimals, no grouping and
// no plus sign.
bool TDefinition::Numeric() const {
    return Kind == TKind::Whole || Kind == TKind::Decimal || Kind == TKind::Money;
}

// These codes are what the KIND column holds, so changing one would make the rows already stored
// unreadable as their kind.
QString KindCode(TKind kind) {
    switch (kind) {
        case TKind::Text:
            return QStringLiteral("text");
        case TKind::Whole:
            return QStringLiteral("whole");
        case TKind::Decimal:
            return QStringLiteral("decimal");
        case TKind::Money:
            return QStringLiteral("money");
        case TKind::Date:
            return QStringLiteral("date");
        case TKind::YesNo:
            return QStringLiteral("yesno");
        case TKind::Link:
            return QStringLiteral("link");
    }
    return QStringLiteral("text");
}

// The inverse of KindCode, by exact comparison: "Text" or an unknown code gives nothing, and the
// caller chooses what to do then.
std::optional<TKind> KindOf(const QString& code) {
    for (TKind k : Kinds)
        if (KindCode(k) == code) return k;
    return std::nullopt;
}

bool Exists(TCatalogueStore& store) { return store.TableExists(FieldsTable()); }

QList<TDefinition> All(TCatalogueStore& store) {
    QList<TDefinition> fields;
    if (!Exists(store)) return fields;
    // ID settles the order of fields with equal positions, so the list comes out the same each
    // time.
    auto q = store.Query(QStringLiteral("SELECT ID, NAME, KIND, CURRENCY, UNIT, LEVELS, IN_TREE, "
                                        "POS FROM %1 ORDER BY POS, ID")
                             .arg(FieldsTable()));
    while (q->Step()) {
        TDefinition f;
        f.Id = q->ColumnInt(0);
        f.Name = q->ColumnText(1);
        f.Kind = KindOf(q->ColumnText(2)).value_or(TKind::Text);  // a kind of a later version
        f.Currency = q->ColumnText(3);
        f.Unit = q->ColumnText(4);
        // Bits outside the known levels are dropped here and again when saving.
        f.Levels = int(q->ColumnInt(5)) & AllLevels;
        f.InTree = q->ColumnInt(6) != 0;
        f.Position = int(q->ColumnInt(7));
        fields << f;
    }
    return fields;
}

// The list given is the whole wanted state: its order gives the positions from 1, an entry with an
// unknown Id or 0 becomes a new field, and a stored field missing from it is deleted with all its
// values. Names are checked before anything is written.
void SaveAll(TCatalogueStore& store, const QList<TDefinition>& given) {
    const TTableSchema& schema = Schema();
    QSet<QString> names;
    for (const TDefinition& f : given) {
        const QString name = f.Name.simplified();
        if (name.isEmpty()) throw EDatabaseError(UserText("A field needs a name."));
        if (name.size() > MaxNameLength)
            throw EDatabaseError(UserText("A field's name has at most %1 characters; '%2' is "
                                          "longer.")
                                     .arg(MaxNameLength)
                                     .arg(name));
        // Names are compared with spaces simplified and case folded, so " Price" and "PRICE" count
        // as the same field.
        if (names.contains(name.toCaseFolded()))
            throw EDatabaseError(UserText("Two fields are named '%1'.").arg(name));
        names.insert(name.toCaseFolded());
    }
    // Nothing to store and nowhere to store it: the tables are not made for an empty list.
    if (given.isEmpty() && !Exists(store)) return;
    // The tables first, in a transaction of their own: the new fields' keys come from them.
    if (!Exists(store)) {
        store.Save(store.FieldsTableSql(schema), {});
        store.TableChanged(schema.ValuesTable);
        store.TableChanged(FieldsTable());
    }
    // Statements are only gathered from here on and run by the one Save at the end, so a refused
    // change of kind leaves the fields and their values as they were.
    QList<TStatement> sql;
    QHash<qint64, TDefinition> before;
    for (const TDefinition& f : All(store)) before.insert(f.Id, f);
    QSet<qint64> kept;
    int position = 0;
    for (TDefinition f : given) {
        f.Name = f.Name.simplified();
        f.Position = ++position;
        // In the order of the columns NAME to POS, for both statements below: the INSERT puts the
        // ID before it, the UPDATE after it for its WHERE.
        const QVariantList row{
            f.Name,           KindCode(f.Kind),     f.Currency.trimmed().toUpper(),
            f.Unit.trimmed(), f.Levels & AllLevels, f.InTree ? 1 : 0,
            f.Position};
        if (f.Id == 0 || !before.contains(f.Id)) {
            // The key must be set before Column() is called, since the column's name comes from
            // it. Renaming a field therefore leaves its column alone.
            f.Id = store.NewKey(FieldsTable());
            sql << TStatement{QStringLiteral("INSERT INTO %1(ID, NAME, KIND, CURRENCY, UNIT, "
                                             "LEVELS, IN_TREE, POS) VALUES(?, ?, ?, ?, ?, ?, ?, ?)")
                                  .arg(FieldsTable()),
                              QVariantList{f.Id} + row}
                << store.ValueColumnSql(schema, f.Column(), true);
            kept.insert(f.Id);
            continue;
        }
        kept.insert(f.Id);
        const TDefinition& old = before[f.Id];
        // A change to Text needs no conversion, as the values are kept as text already.
        if (old.Kind != f.Kind && f.Kind != TKind::Text) {
            // Each value kept is written in the new kind's form, or the change is refused.
            auto q = store.Query(QStringLiteral("SELECT DISTINCT %1 FROM %2 WHERE %1 IS NOT NULL")
                                     .arg(Quoted(f.Column()), Quoted(schema.ValuesTable)));
            int refused = 0;
            QString example;
            while (q->Step()) {
                const QString value = q->ColumnText(0);
                QString why;
                // Read with the C locale because the values are in kept form, not as a user types
                // them. From Whole to Money "12" becomes "12.00" and needs an UPDATE; from Decimal
                // to Whole "12.5" is refused.
                const std::optional<QString> now = Parse(f, value, QLocale::c(), &why);
                if (!now) {
                    if (refused++ == 0) example = value;
                } else if (*now != value) {
                    // One statement for each distinct value changes all the rows that hold it.
                    sql << TStatement{QStringLiteral("UPDATE %1 SET %2=? WHERE %2=?")
                                          .arg(Quoted(schema.ValuesTable), Quoted(f.Column())),
                                      {*now, value}};
                }
            }
            // The count is of distinct values, not of items: ten items that all hold "12.5" count
            // as one. All values are tried before the throw, so the message gives the full count.
            if (refused > 0)
                throw EDatabaseError(UserText("The field '%1' cannot take its new kind: %2 of "
                                              "its values would not be one, such as '%3'.")
                                         .arg(f.Name)
                                         .arg(refused)
                                         .arg(example));
        }
        sql << TStatement{QStringLiteral("UPDATE %1 SET NAME=?, KIND=?, CURRENCY=?, UNIT=?, "
                                         "LEVELS=?, IN_TREE=?, POS=? WHERE ID=?")
                              .arg(FieldsTable()),
                          row + QVariantList{f.Id}};
    }
    // Definitions that the given list did not name lose their row and their column together.
    for (const TDefinition& old : before)
        if (!kept.contains(old.Id))
            sql << TStatement{QStringLiteral("DELETE FROM %1 WHERE ID=?").arg(FieldsTable()),
                              {old.Id}}
                << store.ValueColumnSql(schema, old.Column(), false);
    // Empty only when there were no fields before and none are given, since each given field and
    // each removed one adds statements.
    if (sql.isEmpty()) return;
    // The history's triggers name the columns: out before a column goes, made again after.
    QList<qint64> ids(kept.begin(), kept.end());
    // A QSet has no order of its own; sorting gives the history's SQL the same column order on
    // every save.
    std::sort(ids.begin(), ids.end());
    QStringList columns;
    for (const qint64 id : ids) {
        // Column() needs only the Id, so a bare definition is enough to name it.
        TDefinition f;
        f.Id = id;
        columns << f.Column();
    }
    // All three parts go into one Save. The empty list at the front leaves the history with no
    // columns to name while they change; the list at the end holds the kept and the new ones.
    sql = store.ValuesHistorySql(schema, {}) + sql + store.ValuesHistorySql(schema, columns);
    store.Save(sql, {});
    // Told again after the Save, because columns may have come or gone since the tables were made.
    store.TableChanged(schema.ValuesTable);
    store.TableChanged(FieldsTable());
}

// The column list is made once here and shared by all items read. Without fields there are no
// columns to select, so no SQL is made and Of returns before using any.
TValueReader::TValueReader(TCatalogueStore& store, QList<TDefinition> fields, bool withPending)
    : FStore(store), FFields(std::move(fields)), FWithPending(withPending) {
    if (FFields.isEmpty()) return;
    QStringList columns;
    for (const TDefinition& f : FFields) columns << Quoted(f.Column());
    FColumns = columns.join(u',');
    FSql = QStringLiteral("SELECT %1 FROM %2 WHERE ITEM=?")
               .arg(FColumns, Quoted(Schema().ValuesTable));
}

// Gives one entry for each field, in the fields' order. An item with no row in the values table
// still gets a full list: three fields give three null strings, the same as three NULL columns.
QStringList TValueReader::Of(qint64 item) {
    QStringList values;
    if (FFields.isEmpty()) return values;
    // (what the rows this connection sees are made of changes with its pending ones)
    const auto q =
        FStore.Query(FWithPending ? QStringLiteral("SELECT %1 FROM %2 WHERE ITEM=?")
                                        .arg(FColumns, FStore.Source(Schema().ValuesTable))
                                  : FSql);
    q->Bind(1, item);
    const bool found = q->Step();
    for (int i = 0; i < FFields.size(); ++i)
        values << (found && !q->ColumnIsNull(i) ? q->ColumnText(i) : QString());
    return values;
}

// Three outcomes: kept text, an empty string for blank input (accepted as no value), or nothing
// with the reason in why. The kept text is the same for every way of typing a value, which lets
// values be compared as text.
std::optional<QString> Parse(const TDefinition& field, const QString& typed, const QLocale& locale,
                             QString* why) {
    const QString text = typed.trimmed();
    if (text.isEmpty()) return QString();
    switch (field.Kind) {
        case TKind::Text:
            if (text.size() > MaxTextLength) {
                Refused(why, UserText("'%1' holds at most %2 characters.")
                                 .arg(field.Name)
                                 .arg(MaxTextLength));
                return std::nullopt;
            }
            return text;
        case TKind::Whole: {
            // PlainNumber lets through up to 24 digits, so toLongLong then holds the value to 64
            // bits: 9223372036854775807 is taken, one more is refused.
            const std::optional<QString> n = PlainNumber(text, 0, -1);
            bool fits = false;
            if (n) n->toLongLong(&fits);
            if (fits) return n;
            Refused(why, UserText("'%1' is not a whole number (%2 takes one, such as 12).")
                             .arg(text, field.Name));
            return std::nullopt;
        }
        case TKind::Decimal:
            // No limit or padding of decimals beyond the pattern's own 12: "12,50" is kept as
            // "12.5".
            if (const std::optional<QString> n = PlainNumber(text, -1, -1)) return n;
            Refused(why,
                    UserText("'%1' is not a number (%2 takes one, such as %3).")
                        .arg(text, field.Name,
                             QStringLiteral("12") + locale.decimalPoint() + QStringLiteral("5")));
            return std::nullopt;
        case TKind::Money: {
            QString amount = text;
            // The currency may be typed after the amount, in any case: with EUR, "12,5 eur" is cut
            // to "12,5 ", whose space PlainNumber removes, and is kept as "12.50".
            if (!field.Currency.isEmpty() && amount.endsWith(field.Currency, Qt::CaseInsensitive))
                amount.chop(field.Currency.size());
            if (const std::optional<QString> n = PlainNumber(amount, 2, 2)) return n;
            Refused(why,
                    UserText("'%1' is not an amount with at most two decimals (%2 takes "
                             "one, such as %3).")
                        .arg(text, field.Name,
                             QStringLiteral("12") + locale.decimalPoint() + QStringLiteral("50")));
            return std::nullopt;
        }
        case TKind::Date:
            if (const std::optional<QDate> d = TypedDate(text, locale))
                return d->toString(Qt::ISODate);
            Refused(why, UserText("'%1' is not a date (%2 takes one, such as %3).")
                             .arg(text, field.Name,
                                  locale.toString(QDate(2027, 1, 31), QLocale::ShortFormat)));
            return std::nullopt;
        case TKind::YesNo: {
            static const QStringList yes{QStringLiteral("1"),    QStringLiteral("yes"),
                                         QStringLiteral("true"), QStringLiteral("sim"),
                                         QStringLiteral("oui"),  QStringLiteral("sí"),
                                         QStringLiteral("si"),   QStringLiteral("x")};
            static const QStringList no{QStringLiteral("0"),     QStringLiteral("no"),
                                        QStringLiteral("false"), QStringLiteral("não"),
                                        QStringLiteral("nao"),   QStringLiteral("non")};
            // The words of several languages are taken whatever the program's own language is, and
            // that language's yes and no besides.
            const QString t = text.toLower();
            if (yes.contains(t) || t == UserText("yes").toLower()) return QStringLiteral("1");
            if (no.contains(t) || t == UserText("no").toLower()) return QStringLiteral("0");
            Refused(why, UserText("'%1' is neither yes nor no (%2 takes one of them).")
                             .arg(text, field.Name));
            return std::nullopt;
        }
        case TKind::Link: {
            // Only what a browser or a mail program opens: never a script or a local file.
            const QUrl url = QUrl::fromUserInput(text);
            static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"),
                                             QStringLiteral("mailto"), QStringLiteral("ftp")};
            // The space is looked for in the typed text, since the URL may hold it encoded. A mail
            // address has no host, so only the other schemes must have one.
            if (url.isValid() && schemes.contains(url.scheme()) && !text.contains(u' ') &&
                (url.scheme() == QLatin1String("mailto") || !url.host().isEmpty()))
                return url.toString();
            Refused(why, UserText("'%1' is not a web or mail address (%2 takes one, such as "
                                  "https://example.com).")
                             .arg(text, field.Name));
            return std::nullopt;
        }
    }
    return text;
}

// Gives the value without its currency or unit. Numbers get the locale's decimal mark but no
// grouping: "1250.50" becomes "1250,50" where the mark is a comma, which Parse reads back to the
// same kept text.
QString Editable(const TDefinition& field, const QString& kept, const QLocale& locale) {
    if (kept.isEmpty()) return QString();
    switch (field.Kind) {
        case TKind::Decimal:
        case TKind::Money:
            return QString(kept).replace(u'.', locale.decimalPoint());
        case TKind::Date: {
            const QDate d = QDate::fromString(kept, Qt::ISODate);
            // A kept text that is no ISO date is shown as it stands, so the user still sees what
            // is stored.
            return d.isValid() ? locale.toString(d, QLocale::ShortFormat) : kept;
        }
        case TKind::YesNo:
            // Any kept text other than "1" reads as no; an empty one has returned above and stays
            // neither.
            return kept == u"1" ? UserText("yes") : UserText("no");
        case TKind::Text:
        case TKind::Whole:
        case TKind::Link:
            break;
    }
    return kept;
}

// Money looks only at Currency and the other numbers only at Unit; a unit stored with a text,
// date, link or yes-or-no field is ignored.
QString TDefinition::Measure() const {
    if (Kind == TKind::Money) return Currency;
    return Numeric() ? Unit : QString();
}

// For reading, not for editing: "12.50" with EUR becomes "12,50 EUR" in a locale with a decimal
// comma. An empty value stays empty and gets no measure.
QString Shown(const TDefinition& field, const QString& kept, const QLocale& locale) {
    QString text = Editable(field, kept, locale);
    if (!text.isEmpty() && !field.Measure().isEmpty()) text += u' ' + field.Measure();
    return text;
}

// For a heading, where the measure is told once: "Price (EUR)".
QString Caption(const TDefinition& field) {
    if (field.Measure().isEmpty()) return field.Name;
    return QStringLiteral("%1 (%2)").arg(field.Name, field.Measure());
}

// The lists are paired by index up to the shorter one, and empty values are left out with their
// names: "Price: 12.50 EUR · Weight: 3 kg". The result is empty when no field has a value, which
// lets a caller leave out the whole line.
QString ShownValues(const QList<TDefinition>& fields, const QStringList& values,
                    const QLocale& locale) {
    QStringList shown;
    for (int n = 0; n < values.size() && n < fields.size(); ++n)
        if (!values[n].isEmpty())
            shown << fields[n].Name + QStringLiteral(": ") + Shown(fields[n], values[n], locale);
    return shown.join(QStringLiteral(" · "));
}

}  // namespace CatalogueFields
