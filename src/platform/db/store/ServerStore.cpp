#include "platform/db/store/ServerStore.h"

#include <QRegularExpression>
#include <QStringBuilder>

#include "platform/db/DBTypes.h"
#include "platform/db/DbLog.h"
#include "text/UserText.h"

namespace {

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
    : FPg(address), FChannel(options.ChangeChannel), FNameColumn(options.NameColumn.toLower()) {
    if (!FChannel.isEmpty()) FPg.Listen(FChannel);
    FSession = FPg.Session();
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

QString TServerStore::CaselessEquals(const QString& expression) const {
    return QStringLiteral("lower(%1)=lower(?)").arg(expression);
}

// The rows with the version each was read at; with pending changes, theirs over the saved ones.
QString TServerStore::Source(const QString& table) {
    Resume();
    TTable& t = Table(table);
    const QString columns = t.Columns.join(u',');
    if (t.PendingRows.isEmpty())
        return QStringLiteral("(SELECT %1, xmin::text::bigint AS pelidor_version FROM %2) AS %2")
            .arg(columns, t.Name);
    return QStringLiteral(
               "(SELECT %1, s.xmin::text::bigint AS pelidor_version FROM %2 s WHERE NOT EXISTS "
               "(SELECT 1 FROM %3 p WHERE p.%4 = s.%4) UNION ALL SELECT %1, pelidor_base FROM %3 "
               "WHERE NOT pelidor_deleted) AS %2")
        .arg(columns, t.Name, t.Pending, t.Key);
}

QString TServerStore::RowCountSql(const QString& table, const QString& counterTable) {
    Resume();
    TTable& t = Table(table);
    const QString saved = QStringLiteral("SELECT n FROM %1").arg(counterTable.toLower());
    if (t.PendingRows.isEmpty()) return saved;
    return QStringLiteral(
               "SELECT (%1) + (SELECT count(*) FILTER (WHERE pelidor_base IS NULL AND NOT "
               "pelidor_deleted) - count(*) FILTER (WHERE pelidor_base IS NOT NULL AND "
               "pelidor_deleted) FROM %2)")
        .arg(saved, t.Pending);
}

// After the connection was lost and made again: the session's pending tables went with the old
// session, and the batch is put back into them from its log.
void TServerStore::Resume() {
    if (FPg.Session() == FSession) return;
    FSession = FPg.Session();
    if (!FChannel.isEmpty()) FPg.Listen(FChannel);
    FMissedNotices = true;  // others' saves while the connection was lost were told to nobody
    for (TTable& t : FTables) {
        t.PendingRows.clear();
        t.Made = false;
    }
    if (FLog)
        for (TBatchOperation& op : *FLog) Apply(op);
}

void TServerStore::Run(TBatchOperation& operation) {
    Resume();
    Apply(operation);
}

void TServerStore::Apply(TBatchOperation& op) {
    TTable& t = Table(op.TableName);
    if (!t.Made) {
        FPg.ExecPrepared(
            QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS pelidor_pending_%1 (LIKE %1, "
                           "pelidor_base bigint, pelidor_deleted boolean NOT NULL DEFAULT false, "
                           "pelidor_told boolean NOT NULL DEFAULT false, PRIMARY KEY (%2))")
                .arg(t.Name, t.Key),
            {});
        t.Made = true;
    }
    QStringList columns;
    QVariantList values;
    for (int i = 0; i < op.Columns.size(); ++i) {
        const QString c = op.Columns[i].toLower();
        if (c == t.Key || !t.Types.contains(c)) continue;
        columns << c;
        values << op.Values[i];
    }
    const auto cast = [&](const QString& c, int n) {
        return QStringLiteral("$%1::%2").arg(n).arg(t.Types.value(c));
    };
    const auto pending = t.PendingRows.constFind(op.RowId);
    const bool inBatch = pending != t.PendingRows.constEnd();
    switch (op.Kind) {
        case TBatchOperation::Insert: {
            // A new row takes its key from the table's own sequence; one put back after the
            // connection was lost keeps the key it had.
            QString key =
                QStringLiteral("nextval(pg_get_serial_sequence('%1','%2'))").arg(t.Name, t.Key);
            if (op.RowId != 0) {
                values.prepend(op.RowId);
                key = QStringLiteral("$1::bigint");
            }
            const int first = op.RowId != 0 ? 2 : 1;
            QStringList marks;
            for (int i = 0; i < columns.size(); ++i) marks << cast(columns[i], i + first);
            const TPgResult r = FPg.ExecPrepared(
                QStringLiteral("INSERT INTO %1(%2%3%4) VALUES (%5%3%6) RETURNING %2")
                    .arg(t.Pending, t.Key, columns.isEmpty() ? QString() : QStringLiteral(","),
                         columns.join(u','), key, marks.join(u',')),
                values);
            op.RowId = r.Integer(0, 0);
            t.PendingRows.insert(op.RowId, true);
            break;
        }
        case TBatchOperation::Update: {
            if (columns.isEmpty()) break;
            if (inBatch) {
                QStringList sets;
                for (int i = 0; i < columns.size(); ++i)
                    sets << columns[i] + u'=' + cast(columns[i], i + 1);
                values << op.RowId;
                FPg.ExecPrepared(QStringLiteral("UPDATE %1 SET %2 WHERE %3=$%4")
                                     .arg(t.Pending, sets.join(u','), t.Key)
                                     .arg(values.size()),
                                 values);
                break;
            }
            // The saved row, with the change over it and the version the change was made to.
            QStringList picked;
            for (const QString& c : t.Columns) {
                const qsizetype at = columns.indexOf(c);
                picked << (at >= 0 ? cast(c, int(at) + 1) : QStringLiteral("s.") + c);
            }
            values << op.RowId << op.Base;
            const TPgResult r = FPg.ExecPrepared(
                QStringLiteral("INSERT INTO %1(%2, pelidor_base) SELECT %3, coalesce($%4::bigint, "
                               "s.xmin::text::bigint) FROM %5 s WHERE s.%6=$%7 RETURNING "
                               "pelidor_base")
                    .arg(t.Pending, t.Columns.join(u','), picked.join(u','))
                    .arg(values.size())
                    .arg(t.Name, t.Key)
                    .arg(values.size() - 1),
                values);
            if (r.Rows() == 0)
                throw EDatabaseError(
                    UserText("Another user deleted this item from the catalogue '%1': your change "
                             "to it cannot be saved. Cancel it to go on.")
                        .arg(Location()));
            op.Base = r.Integer(0, 0);
            t.PendingRows.insert(op.RowId, false);
            break;
        }
        case TBatchOperation::Delete: {
            if (inBatch && *pending) {
                FPg.ExecPrepared(QStringLiteral("DELETE FROM %1 WHERE %2=$1").arg(t.Pending, t.Key),
                                 {op.RowId});
                t.PendingRows.remove(op.RowId);
            } else if (inBatch) {
                FPg.ExecPrepared(QStringLiteral("UPDATE %1 SET pelidor_deleted=true WHERE %2=$1")
                                     .arg(t.Pending, t.Key),
                                 {op.RowId});
            } else {
                const TPgResult r = FPg.ExecPrepared(
                    QStringLiteral("INSERT INTO %1(%2, pelidor_base, pelidor_deleted) SELECT s.%3, "
                                   "coalesce($2::bigint, s.xmin::text::bigint), true FROM %4 s "
                                   "WHERE s.%5=$1 RETURNING pelidor_base")
                        .arg(t.Pending, t.Columns.join(u','), t.Columns.join(QStringLiteral(",s.")),
                             t.Name, t.Key),
                    {op.RowId, op.Base});
                // Gone already (another user deleted it): nothing is left to delete.
                if (r.Rows() > 0) {
                    op.Base = r.Integer(0, 0);
                    t.PendingRows.insert(op.RowId, false);
                }
            }
            break;
        }
    }
}

void TServerStore::Commit() {
    Resume();
    for (auto it = FTables.begin(); it != FTables.end(); ++it) {
        TTable& t = *it;
        if (t.PendingRows.isEmpty()) continue;
        QStringList sets;
        for (const QString& c : t.Columns)
            if (c != t.Key) sets << c + QStringLiteral("=p.") + c;
        // One statement, so one round trip and one transaction: the saved rows the batch changes
        // are locked, then refused whole if another user saved one of them since it was read.
        const QString script =
            QStringLiteral(
                "DO $pelidor$ DECLARE conflicts text; BEGIN "
                "PERFORM 1 FROM %1 s JOIN %2 p ON p.%3 = s.%3 FOR UPDATE OF s; "
                "SELECT string_agg(p.%3 || CASE WHEN s.%3 IS NULL THEN ':gone' ELSE ':changed' "
                "END, ',') INTO conflicts FROM %2 p LEFT JOIN %1 s ON s.%3 = p.%3 "
                "WHERE p.pelidor_base IS NOT NULL AND NOT p.pelidor_told AND "
                "(s.%3 IS NULL OR s.xmin::text::bigint <> p.pelidor_base); "
                "IF conflicts IS NOT NULL THEN RAISE EXCEPTION 'pelidor-conflict' USING "
                "ERRCODE = 'P0409', DETAIL = conflicts; END IF; "
                "DELETE FROM %1 s USING %2 p WHERE s.%3 = p.%3 AND p.pelidor_deleted; "
                "UPDATE %1 s SET %4 FROM %2 p WHERE s.%3 = p.%3 AND NOT p.pelidor_deleted "
                "AND p.pelidor_base IS NOT NULL; "
                "INSERT INTO %1(%5) SELECT %5 FROM %2 WHERE pelidor_base IS NULL AND NOT "
                "pelidor_deleted; "
                "DELETE FROM %2; END $pelidor$")
                .arg(t.Name, t.Pending, t.Key, sets.join(u','), t.Columns.join(u','));
        try {
            FPg.ExecScript(script);
        } catch (const EPgError& e) {
            if (e.State != QLatin1String("P0409")) throw;
            throw EDatabaseError(DescribeConflicts(t, e.Detail));
        }
        t.PendingRows.clear();
    }
}

// Names the items of a refused save and keeps the batch as it is, so the next save writes it
// over what the other users saved (they were told), and leaves deleted items deleted.
QString TServerStore::DescribeConflicts(TTable& t, const QString& detail) {
    QStringList changed, gone;
    for (const QString& part : detail.split(u',', Qt::SkipEmptyParts)) {
        const QString key = part.section(u':', 0, 0);
        (part.endsWith(QLatin1String(":gone")) ? gone : changed) << key;
    }
    const auto names = [&](const QStringList& keys) {
        QStringList out;
        const QString name = t.Columns.contains(FNameColumn) ? FNameColumn : t.Key;
        const TPgResult r = FPg.ExecPrepared(
            QStringLiteral("SELECT %1::text FROM %2 WHERE %3 = ANY($1::bigint[]) ORDER BY %3")
                .arg(name, t.Pending, t.Key),
            {u'{' + keys.join(u',') + u'}'});
        for (int row = 0; row < r.Rows(); ++row) out << u'\'' + r.Text(row, 0) + u'\'';
        return out.join(QStringLiteral(", "));
    };
    QString message = UserText("Nothing was saved to the catalogue '%1'.").arg(Location());
    if (!changed.isEmpty()) {
        message += u' ' + UserText(
                              "Another user saved a change to %1 after you began changing "
                              "it.")
                              .arg(names(changed));
        FPg.ExecPrepared(QStringLiteral("UPDATE %1 p SET pelidor_base = s.xmin::text::bigint FROM "
                                        "%2 s WHERE s.%3 = p.%3 AND p.%3 = ANY($1::bigint[])")
                             .arg(t.Pending, t.Name, t.Key),
                         {u'{' + changed.join(u',') + u'}'});
    }
    if (!gone.isEmpty()) {
        message += u' ' + UserText("Another user deleted %1; your changes to it cannot be saved.")
                              .arg(names(gone));
        FPg.ExecPrepared(
            QStringLiteral("UPDATE %1 SET pelidor_told = true WHERE %2 = ANY($1::bigint[])")
                .arg(t.Pending, t.Key),
            {u'{' + gone.join(u',') + u'}'});
    }
    return message + u' ' +
           UserText(
               "Your changes are kept: save again to write them over the other user's, or "
               "cancel them to see what the other user saved.");
}

void TServerStore::Discard() {
    for (TTable& t : FTables) {
        if (t.PendingRows.isEmpty()) continue;
        t.PendingRows.clear();
        // A session lost since took its pending rows with it.
        if (FPg.Session() == FSession)
            FPg.ExecPrepared(QStringLiteral("DELETE FROM %1").arg(t.Pending), {});
    }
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
