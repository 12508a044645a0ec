#include "platform/db/store/ServerStore.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include "platform/db/DBTypes.h"
#include "platform/db/DbLog.h"
#include "text/UserText.h"

namespace {
// A server answers every request within its statement timeout (it cuts the statement off);
// silent this much longer, it is gone.
constexpr int SilenceMarginSeconds = 10;

// Type oids of the server's built-in types.
constexpr unsigned BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23,
                   NumericOid = 1700;

// Bytes in the text form of bytea: "\x" and two hexadecimal digits a byte.
QByteArray FromByteaText(const QByteArray& text) {
    return text.startsWith("\\x") ? QByteArray::fromHex(text.mid(2)) : text;
}

class TPgQuery : public TStoreQuery {
public:
    TPgQuery(TPgConnection& pg, QString sql) : FPg(pg), FSql(std::move(sql)) {}
    void Bind(int index, const QVariant& value) override {
        if (FParams.size() < index) FParams.resize(index);
        FParams[index - 1] = value;
    }
    bool Step() override {
        if (!FDone) {
            FResult = FPg.ExecPrepared(FSql, FParams);
            FDone = true;
        }
        return ++FRow < FResult.Rows();
    }
    QVariant Column(int index) const override {
        if (FResult.IsNull(FRow, index)) return QVariant();
        switch (FResult.Type(index)) {
            case BoolOid:
                return QVariant(FResult.Text(FRow, index) == u't');
            case Int2Oid:
            case Int4Oid:
            case Int8Oid:
            case NumericOid:
                return QVariant(qlonglong(FResult.Integer(FRow, index)));
            case ByteaOid:
                return QVariant(FromByteaText(FResult.Bytes(FRow, index)));
            default:
                return QVariant(FResult.Text(FRow, index));
        }
    }
    bool ColumnIsNull(int index) const override { return FResult.IsNull(FRow, index); }
    qint64 ColumnInt(int index) const override { return Column(index).toLongLong(); }
    QString ColumnText(int index) const override { return Column(index).toString(); }
    QByteArray ColumnBytes(int index) const override {
        if (FResult.IsNull(FRow, index)) return QByteArray();
        const QByteArray bytes = FResult.Bytes(FRow, index);
        return FResult.Type(index) == ByteaOid ? FromByteaText(bytes) : bytes;
    }

protected:
    TPgConnection& FPg;
    QString FSql;
    QVariantList FParams;
    TPgResult FResult;
    bool FDone = false;
    int FRow = -1;
};

// A whole table's rows, a page at a time through a cursor, inside the reading the store began.
class TPgCursorQuery final : public TPgQuery {
public:
    TPgCursorQuery(TPgConnection& pg, QString sql, QString name)
        : TPgQuery(pg, std::move(sql)), FName(std::move(name)) {}
    ~TPgCursorQuery() override {
        if (!FDone || FPg.Lost()) return;
        try {
            FPg.Exec(QStringLiteral("CLOSE %1").arg(FName));
        } catch (const EDatabaseError& e) {
            qCWarning(lcDb) << "a cursor could not be closed:" << e.what();
        }
    }
    bool Step() override {
        if (!FDone) {
            FPg.Exec(QStringLiteral("DECLARE %1 NO SCROLL CURSOR FOR %2").arg(FName, FSql),
                     FParams);
            FDone = true;
        }
        if (++FRow < FResult.Rows()) return true;
        if (FAtEnd) return false;
        FResult = FPg.Exec(QStringLiteral("FETCH %1 FROM %2").arg(PageRows).arg(FName));
        FAtEnd = FResult.Rows() < PageRows;
        FRow = 0;
        return FResult.Rows() > 0;
    }

private:
    static constexpr int PageRows = 5000;
    QString FName;
    bool FAtEnd = false;
};

// The type a column's values are sent as: a parameter's type is then known wherever it stands
// (text for limited texts too, so a text too long is refused rather than cut).
QString ParameterType(const QString& columnType) {
    if (columnType.contains(QLatin1String("int"))) return QStringLiteral("bigint");
    if (columnType == QLatin1String("boolean")) return columnType;
    if (columnType == QLatin1String("bytea")) return columnType;
    return QStringLiteral("text");
}

}  // namespace

TServerStore::TServerStore(const QString& address, const TStoreOptions& options)
    : FPg(address, options.AskPassword),
      FChannel(options.ChangeChannel),
      FNameColumn(options.NameColumn.toLower()),
      FTimeoutSeconds(options.TimeoutSeconds) {
    FPg.SetSilenceLimit((std::max(1, FTimeoutSeconds) + SilenceMarginSeconds) * 1000);
    StartSession();
    FSession = FPg.Session();
}

// What a session keeps, set in one request. No statement, and no wait for another session's
// lock, holds a request longer than the timeout: a server that does not answer never holds the
// window for long.
void TServerStore::StartSession() {
    QString script = QStringLiteral("SET statement_timeout=%1; SET lock_timeout=%1;")
                         .arg(std::max(1, FTimeoutSeconds) * 1000);
    if (!FChannel.isEmpty()) script += TPgConnection::ListenSql(FChannel) + u';';
    FPg.ExecScript(script);
}

// The data layer writes SQL as the file engine reads it: parameters as "?", names in double
// quotes in the case the program spells them. The server's tables were made from unquoted names,
// which it keeps in lower case.
QString TServerStore::Translate(const QString& sql) {
    auto it = FTranslated.constFind(sql);
    if (it != FTranslated.constEnd()) return *it;
    QString out;
    out.reserve(sql.size() + 16);
    int parameter = 0;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'') {
            const qsizetype end = sql.indexOf(u'\'', i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, stop - i);
            i = stop - 1;
        } else if (c == u'"') {
            const qsizetype end = sql.indexOf(u'"', i + 1);
            const qsizetype stop = end < 0 ? sql.size() : end + 1;
            out += QStringView(sql).mid(i, stop - i).toString().toLower();
            i = stop - 1;
        } else if (c == u'?') {
            out += u'$' + QString::number(++parameter);
        } else {
            out += c;
        }
    }
    return *FTranslated.insert(sql, out);
}

std::unique_ptr<TStoreQuery> TServerStore::Query(const QString& sql) {
    Resume();
    return std::make_unique<TPgQuery>(FPg, Translate(sql));
}

std::unique_ptr<TStoreQuery> TServerStore::LargeQuery(const QString& sql) {
    Resume();
    return std::make_unique<TPgCursorQuery>(FPg, Translate(sql),
                                            QStringLiteral("pelidor_rows_%1").arg(++FCursors));
}

void TServerStore::BeginReading() {
    FPg.Exec(QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"));
}

void TServerStore::EndReading() { FPg.Exec(QStringLiteral("COMMIT")); }

QString TServerStore::KeyIn(const QString& column) const {
    return QStringLiteral("%1 = ANY(?::bigint[])").arg(column);
}

QVariant TServerStore::KeyList(const QList<qint64>& keys) const {
    QStringList list;
    for (qint64 k : keys) list << QString::number(k);
    return QString(u'{' + list.join(u',') + u'}');
}

bool TServerStore::TableExists(const QString& table) {
    LoadSchema();
    return FSchema.contains(table.toLower()) ||
           !FPg.ExecPrepared(QStringLiteral("SELECT to_regclass($1)"), {table.toLower()})
                .IsNull(0, 0);
}

// The columns of every table of the catalogue's schema, in one request: opening a table then
// asks the server nothing about its shape.
void TServerStore::LoadSchema() {
    if (FSchemaLoaded) return;
    const TPgResult r = FPg.ExecPrepared(
        QStringLiteral(
            "SELECT c.relname, a.attname, format_type(a.atttypid, a.atttypmod), "
            "  coalesce(a.attnum = ANY(i.indkey), false) "
            "FROM pg_class c JOIN pg_attribute a ON a.attrelid = c.oid "
            "LEFT JOIN pg_index i ON i.indrelid = c.oid AND i.indisprimary "
            "WHERE c.relnamespace = current_schema()::regnamespace AND c.relkind IN ('r', 'p') "
            "AND a.attnum > 0 AND NOT a.attisdropped ORDER BY c.relname, a.attnum"),
        {});
    // Names go into the SQL this engine writes: only plain ones (as the catalogue's schema makes
    // them) are taken, so a table of another shape cannot change what that SQL does.
    static const QRegularExpression plain(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    for (int row = 0; row < r.Rows(); ++row) {
        const QString table = r.Text(row, 0), column = r.Text(row, 1);
        if (!plain.match(table).hasMatch()) continue;
        if (!plain.match(column).hasMatch()) {
            FSchema[table].append({QString(), QString(), false});  // marks the table unusable
            continue;
        }
        FSchema[table].append({column, r.Text(row, 2), r.Text(row, 3) == u't'});
    }
    FSchemaLoaded = true;
}

QList<TColumnInfo> TServerStore::TableInfo(const QString& table) { return Table(table).Info; }

TServerStore::TTable& TServerStore::Table(const QString& name) {
    const QString lower = name.toLower();
    auto it = FTables.find(lower);
    if (it != FTables.end()) return *it;
    LoadSchema();
    TTable t;
    t.Name = lower;
    t.Pending = QStringLiteral("pg_temp.pelidor_pending_") + lower;
    // (Name: the column as the server spells it; Type: its type as the server writes it.)
    bool plain = true;
    for (const TColumnInfo& c : FSchema.value(lower)) {
        plain &= !c.Name.isEmpty();
        const QString& column = c.Name;
        const QString& type = c.Type;
        const bool key = c.PrimaryKey;
        if (key) t.Key = column;
        t.Columns << column;
        t.Types.insert(column, ParameterType(type));
        const QString kind = type.contains(QLatin1String("int")) ? QStringLiteral("INTEGER")
                             : type == QLatin1String("boolean")  ? QStringLiteral("BOOLEAN")
                             : type == QLatin1String("bytea")    ? QStringLiteral("BLOB")
                                                                 : QStringLiteral("TEXT");
        // The program spells its columns in upper case; the server made them in lower case.
        t.Info.append({column.toUpper(), kind, key});
    }
    if (t.Columns.isEmpty() || t.Key.isEmpty() || !plain)
        throw EDatabaseError(
            UserText("The catalogue server '%1' holds no table '%2' with a key: it is not a "
                     "catalogue of this program, or it is damaged.")
                .arg(Location(), name));
    return *FTables.insert(lower, t);
}

QString TServerStore::RowKey(const QString& table) { return Table(table).Key; }

QString TServerStore::CaselessLike(const QString& expression) const {
    return expression + QStringLiteral(" ILIKE ? ESCAPE '\\'");
}

QString TServerStore::CaselessEquals(const QString& expression) const {
    return QStringLiteral("lower(%1)=lower(?)").arg(expression);
}

// The saved rows; with pending changes, this session's over them.
QString TServerStore::Source(const QString& table) {
    Resume();
    TTable& t = Table(table);
    if (t.PendingRows.isEmpty()) return t.Name;
    const QString columns = t.Columns.join(u',');
    return QStringLiteral(
               "(SELECT %1 FROM %2 s WHERE NOT EXISTS (SELECT 1 FROM %3 p WHERE p.%4 = s.%4) "
               "UNION ALL SELECT %1 FROM %3 WHERE pelidor_kind <> 2) AS %2")
        .arg(columns, t.Name, t.Pending, t.Key);
}

QString TServerStore::RowCountSql(const QString& table, const QString& counterTable) {
    Resume();
    TTable& t = Table(table);
    const QString saved = QStringLiteral("SELECT n FROM %1").arg(counterTable.toLower());
    if (t.PendingRows.isEmpty()) return saved;
    return QStringLiteral(
               "SELECT (%1) + (SELECT count(*) FILTER (WHERE pelidor_kind = 0) - "
               "count(*) FILTER (WHERE pelidor_kind = 2) FROM %2)")
        .arg(saved, t.Pending);
}

// After the connection was lost and made again: the session's pending tables went with the old
// session; the batch, which lives in the program, shows its items again.
void TServerStore::Resume() {
    if (FPg.Session() == FSession) return;
    FSession = FPg.Session();
    StartSession();
    FMissedNotices = true;  // others' saves while the connection was lost were told to nobody
    for (TTable& t : FTables) {
        t.PendingRows.clear();
        t.Made = false;
    }
    if (FPendingSource) FPendingSource->ShowAllPending();
}

void TServerStore::MakePending(TTable& t) {
    if (t.Made) return;
    FPg.ExecPrepared(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS pelidor_pending_%1 (LIKE %1, "
                                    "pelidor_kind smallint NOT NULL, PRIMARY KEY (%2))")
                         .arg(t.Name, t.Key),
                     {});
    t.Made = true;
}

bool TServerStore::ShowPending(const QString& table, qint64 key, TPendingKind kind,
                               const QStringList& given, const QVariantList& values) {
    Resume();
    TTable& t = Table(table);
    MakePending(t);
    QStringList columns;
    QVariantList params;
    for (int i = 0; i < given.size(); ++i) {
        const QString c = given[i].toLower();
        if (c == t.Key || !t.Types.contains(c)) continue;
        columns << c;
        params << values[i];
    }
    const auto cast = [&](const QString& c, int n) {
        return QStringLiteral("$%1::%2").arg(n).arg(t.Types.value(c));
    };
    QStringList updates;
    for (const QString& c : t.Columns)
        if (c != t.Key) updates << QStringLiteral("%1 = EXCLUDED.%1").arg(c);
    updates << QStringLiteral("pelidor_kind = EXCLUDED.pelidor_kind");
    const QString onConflict =
        QStringLiteral(" ON CONFLICT (%1) DO UPDATE SET %2").arg(t.Key, updates.join(u','));
    if (kind == TPendingKind::Created) {
        QStringList marks{QStringLiteral("$1::bigint")};
        for (int i = 0; i < columns.size(); ++i) marks << cast(columns[i], i + 2);
        params.prepend(key);
        FPg.ExecPrepared(
            QStringLiteral("INSERT INTO %1(%2%3%4, pelidor_kind) VALUES (%5, 0)%6")
                .arg(t.Pending, t.Key, columns.isEmpty() ? QString() : QStringLiteral(","),
                     columns.join(u','), marks.join(u','), onConflict),
            params);
        t.PendingRows.insert(key, true);
        return true;
    }
    // The saved row with the changed columns over it.
    QStringList picked;
    QVariantList used;
    for (const QString& c : t.Columns) {
        const qsizetype at = columns.indexOf(c);
        if (at >= 0 && kind == TPendingKind::Changed) {
            used << params[at];
            picked << cast(c, int(used.size()));
        } else {
            picked << QStringLiteral("s.") + c;
        }
    }
    used << key;
    const TPgResult r = FPg.ExecPrepared(
        QStringLiteral("INSERT INTO %1(%2, pelidor_kind) SELECT %3, %4 FROM %5 s WHERE s.%6 = "
                       "$%7::bigint%8 RETURNING 1")
            .arg(t.Pending, t.Columns.join(u','), picked.join(u','))
            .arg(kind == TPendingKind::Deleted ? 2 : 1)
            .arg(t.Name, t.Key)
            .arg(used.size())
            .arg(onConflict),
        used);
    if (r.Rows() == 0) return false;
    t.PendingRows.insert(key, false);
    return true;
}

void TServerStore::HidePending(const QString& table, qint64 key) {
    Resume();
    TTable& t = Table(table);
    if (!t.PendingRows.contains(key)) return;
    FPg.ExecPrepared(QStringLiteral("DELETE FROM %1 WHERE %2 = $1").arg(t.Pending, t.Key), {key});
    t.PendingRows.remove(key);
}

void TServerStore::TableChanged(const QString& table) {
    const auto it = FTables.find(table.toLower());
    if (it != FTables.end()) {
        if (it->Made && FPg.Session() == FSession && !FPg.Lost())
            FPg.ExecPrepared(QStringLiteral("DROP TABLE IF EXISTS %1").arg(it->Pending), {});
        FTables.erase(it);
    }
    FSchema.clear();
    FSchemaLoaded = false;
}

void TServerStore::HideAllPending() {
    for (TTable& t : FTables) {
        if (t.PendingRows.isEmpty()) continue;
        t.PendingRows.clear();
        // A session lost since took its pending rows with it.
        if (FPg.Session() == FSession && !FPg.Lost())
            FPg.ExecPrepared(QStringLiteral("DELETE FROM %1").arg(t.Pending), {});
    }
}

qint64 TServerStore::NewKey(const QString& table) {
    Resume();
    TTable& t = Table(table);
    return FPg
        .ExecPrepared(
            QStringLiteral("SELECT nextval(pg_get_serial_sequence('%1','%2'))").arg(t.Name, t.Key),
            {})
        .Integer(0, 0);
}

// One request: the transaction, its statements, the saved items taken from the session's pending
// ones, the commit.
QList<QList<qint64>> TServerStore::Save(const QList<TStatement>& statements,
                                        const QList<TStoredRef>& pending) {
    Resume();
    QList<QPair<QString, QVariantList>> together{{QStringLiteral("BEGIN"), {}}};
    for (const TStatement& s : statements) together.append({Translate(s.Sql), s.Params});
    QHash<QString, QStringList> hidden;
    for (const TStoredRef& item : pending) {
        TTable& t = Table(item.first);
        if (t.PendingRows.contains(item.second)) hidden[t.Name] << QString::number(item.second);
    }
    for (auto it = hidden.constBegin(); it != hidden.constEnd(); ++it) {
        const TTable& t = FTables[it.key()];
        together.append(
            {QStringLiteral("DELETE FROM %1 WHERE %2 = ANY($1::bigint[])").arg(t.Pending, t.Key),
             {QString(u'{' + it->join(u',') + u'}')}});
    }
    together.append({QStringLiteral("COMMIT"), {}});
    const QList<TPgResult> results = FPg.ExecTogether(together);
    QList<QList<qint64>> answers;
    for (qsizetype i = 1; i <= statements.size(); ++i) {
        QList<qint64> rows;
        for (int r = 0; r < results[i].Rows(); ++r) rows << results[i].Integer(r, 0);
        answers << rows;
    }
    for (const TStoredRef& item : pending) Table(item.first).PendingRows.remove(item.second);
    return answers;
}

QString TServerStore::Holds(const QString& table, const QString& column) const {
    const auto it = FTables.constFind(table.toLower());
    const QString type = it == FTables.constEnd()
                             ? QStringLiteral("text")
                             : it->Types.value(column.toLower(), QStringLiteral("text"));
    return QStringLiteral("%1 IS NOT DISTINCT FROM ?::%2").arg(Quoted(column), type);
}

QString TServerStore::Parameter(const QString& table, const QString& column) {
    const TTable& t = Table(table);
    return QStringLiteral("?::%1").arg(t.Types.value(column.toLower(), QStringLiteral("text")));
}

// Asked every second by an idle window: it never connects again itself (that could wait for the
// network for long); the next request of the user does, and what was missed meanwhile is then
// looked at anew.
bool TServerStore::ChangedElsewhere() {
    try {
        if (FPg.Lost()) return false;
        Resume();
        if (FMissedNotices) {
            FMissedNotices = false;
            return true;
        }
        return FPg.TakeNotices(0) > 0;
    } catch (const EDatabaseError& e) {
        // The connection went; the next request made of the server says so.
        qCWarning(lcDb) << "the server's notices could not be read:" << e.what();
        return false;
    }
}
