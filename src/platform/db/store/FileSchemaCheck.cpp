// A catalogue file holds only what the program makes in one: its tables, its indexes on plain
// columns, and its own triggers word for word. Anything else in a file received from someone
// (a trigger on the items, a view, a table, an index on an expression) could run on the user's
// saves; it is named, the file is used read-only, and a repair takes it out.

#include <SQLiteCpp/SQLiteCpp.h>
#include <sqlite3.h>

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <future>
#include <map>
#include <mutex>

#include "platform/db/DBTypes.h"
#include "platform/db/store/FileDefenses.h"
#include "platform/db/store/FileStore.h"
#include "text/UserText.h"

namespace {

struct TOwnObject {
    QString Type;
    QString Sql;   // its text with the spaces made single, for comparing
    QString Text;  // as made
};

using TOwnObjects = QHash<QString, TOwnObject>;  // by name

// What a catalogue of the schema holds when the program has made all of it, made in memory by
// the same SQL that makes a file.
TOwnObjects MakeOwnObjects(const std::vector<std::string>& statements) {
    SQLite::Database db(":memory:", SQLite::OPEN_READWRITE);
    for (const std::string& sql : statements) db.exec(sql);
    TOwnObjects own;
    SQLite::Statement q(db, "SELECT type, name, coalesce(sql, '') FROM sqlite_schema");
    while (q.executeStep()) {
        const QString text = QString::fromStdString(q.getColumn(2).getString());
        own.insert(QString::fromStdString(q.getColumn(1).getString()),
                   {QString::fromStdString(q.getColumn(0).getString()), text.simplified(), text});
    }
    return own;
}

// Made once a process for each set of statements, deferred or in a thread of its own.
std::shared_future<TOwnObjects> MadeOnce(std::vector<std::string> statements, std::launch how) {
    std::string key;
    for (const std::string& sql : statements) key += sql + '\n';
    static std::mutex guard;
    static std::map<std::string, std::shared_future<TOwnObjects>> made;
    const std::lock_guard lock(guard);
    const auto found = made.find(key);
    if (found != made.end()) return found->second;
    return made[key] = std::async(how, MakeOwnObjects, std::move(statements)).share();
}

// Made once a process for each schema, and where asked early, in a thread of its own while the
// window is being made: it is milliseconds, and every opening of a file needs it.
std::shared_future<TOwnObjects> OwnObjectsOf(const TTableSchema& schema, std::launch how) {
    std::vector<std::string> statements{
        TFileStore::SchemaSql(schema), TFileStore::WordIndexSql(schema),
        TFileStore::NamePartsSql(schema), TFileStore::HistorySql(schema),
        TFileStore::ChangeCounterSql(schema)};
    for (const TStatement& s : TFileStore::PicturesSql(schema))
        statements.push_back(s.Sql.toStdString());
    for (const TStatement& s : TFileStore::TagsSql(schema))
        statements.push_back(s.Sql.toStdString());
    for (const QString& trigger : TFileStore::TagsHistoryTriggers(schema))
        statements.push_back(trigger.toStdString());
    for (const TStatement& s : TFileStore::FieldsSql(schema))
        statements.push_back(s.Sql.toStdString());
    return MadeOnce(std::move(statements), how);
}

// With the objects that name the columns of values this file holds: the history's triggers, and
// the index of the values' parts (made in memory over those columns).
TOwnObjects OwnObjects(SQLite::Database& db, const TTableSchema& schema) {
    TOwnObjects own = OwnObjectsOf(schema, std::launch::deferred).get();
    const QStringList columns = TFileStore::ValueColumns(db, schema);
    const QStringList triggers = TFileStore::ValuesHistoryTriggers(schema, columns);
    const QStringList names = TFileStore::ValuesHistoryNames(schema);
    for (int i = 0; i < triggers.size(); ++i)
        own.insert(names[i], {QStringLiteral("trigger"), triggers[i].simplified(), triggers[i]});
    if (columns.isEmpty()) return own;
    std::vector<std::string> statements{
        QStringLiteral("CREATE TABLE %1(ITEM INTEGER PRIMARY KEY, %2)")
            .arg(schema.ValuesTable,
                 columns.join(QStringLiteral(" TEXT, ")) + QStringLiteral(" TEXT"))
            .toStdString(),
        TFileStore::ValuePartsSql(schema, columns)};
    const TOwnObjects parts = MadeOnce(std::move(statements), std::launch::deferred).get();
    const QString table = TFileStore::ValuePartsTable(schema);
    for (auto it = parts.constBegin(); it != parts.constEnd(); ++it)
        if (it.key().startsWith(table)) own.insert(it.key(), *it);
    return own;
}

QString Described(const QString& type, const QString& name) {
    if (type == QLatin1String("trigger")) return UserText("the trigger '%1'").arg(name);
    if (type == QLatin1String("view")) return UserText("the view '%1'").arg(name);
    if (type == QLatin1String("index")) return UserText("the index '%1'").arg(name);
    return UserText("the table '%1'").arg(name);
}

bool Any(SQLite::Database& db, const std::string& sql, const std::string& name) {
    SQLite::Statement q(db, sql);
    q.bind(1, name);
    return q.executeStep();
}

// The names the statement gives, in one reading.
QSet<QString> Names(SQLite::Database& db, const char* sql) {
    QSet<QString> names;
    SQLite::Statement q(db, sql);
    while (q.executeStep()) names.insert(QString::fromStdString(q.getColumn(0).getString()));
    return names;
}

struct TFound {
    QString Type, Name;
};

// The file's objects that are not the program's own.
QList<TFound> Strangers(SQLite::Database& db, const TOwnObjects& own) {
    QList<TFound> found;
    // A column worked out from others is an expression the file brings along; so is an index on
    // one. Both asked of every table and index at once: the file is opened with this.
    const QSet<QString> computed = Names(
        db,
        "SELECT DISTINCT s.name FROM main.sqlite_schema s, pragma_table_xinfo(s.name, 'main') x "
        "WHERE s.type = 'table' AND x.hidden IN (2, 3)");
    const QSet<QString> onExpressions = Names(
        db,
        "SELECT DISTINCT s.name FROM main.sqlite_schema s, pragma_index_xinfo(s.name, 'main') x "
        "WHERE s.type = 'index' AND x.cid = -2");
    SQLite::Statement q(db, "SELECT type, name, coalesce(sql, '') FROM main.sqlite_schema");
    while (q.executeStep()) {
        const QString type = QString::fromStdString(q.getColumn(0).getString());
        const QString name = QString::fromStdString(q.getColumn(1).getString());
        const QString sql = QString::fromStdString(q.getColumn(2).getString()).simplified();
        const auto it = own.constFind(name);
        bool stranger = it == own.constEnd() || it->Type != type;
        // The engine's own tables and the indexes of its constraints.
        if (name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive) &&
            (type == QLatin1String("table") || sql.isEmpty()))
            stranger = false;
        if (!stranger && (type == QLatin1String("trigger") || type == QLatin1String("view") ||
                          sql.startsWith(QLatin1String("CREATE VIRTUAL"), Qt::CaseInsensitive)))
            stranger = it == own.constEnd() || sql != it->Sql;  // the program's word for word
        if (!stranger && type == QLatin1String("table")) stranger = computed.contains(name);
        if (!stranger && type == QLatin1String("index"))
            stranger = onExpressions.contains(name) ||
                       sql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive);
        if (stranger) found.append({type, name});
    }
    return found;
}

const char* DropVerb(const QString& type) {
    if (type == QLatin1String("trigger")) return "DROP TRIGGER IF EXISTS ";
    if (type == QLatin1String("view")) return "DROP VIEW IF EXISTS ";
    if (type == QLatin1String("index")) return "DROP INDEX IF EXISTS ";
    return "DROP TABLE IF EXISTS ";
}

}  // namespace

void TFileStore::PrepareSchemaCheck(const TTableSchema& schema) {
    OwnObjectsOf(schema, std::launch::async);
}

QStringList TFileStore::ForeignObjects(const TTableSchema& schema) {
    QStringList names;
    try {
        for (const TFound& f : Strangers(Db(), OwnObjects(Db(), schema)))
            names.append(Described(f.Type, f.Name));
    } catch (const SQLite::Exception& e) {
        RaiseError(e, false);
    }
    return names;
}

// In the repair's transaction, after its copy: what is not the program's goes, and any of the
// program's own triggers that went with it (or never were) are made again, so the word index and
// the item counter are kept as before; both are rebuilt from the rows.
void TFileStore::RemoveForeignObjects(const TTableSchema& schema) {
    SQLite::Database& db = Db();
    const TOwnObjects own = OwnObjects(db, schema);
    const QList<TFound> found = Strangers(db, own);
    if (found.isEmpty()) return;
    for (const TFound& f : found) {
        if (own.contains(f.Name) && own.value(f.Name).Type == QLatin1String("table") &&
            !own.value(f.Name).Sql.startsWith(QLatin1String("CREATE VIRTUAL")))
            throw EDatabaseError(UserText("'%1': %2 is the program's own but was changed; it "
                                          "cannot be taken out.")
                                     .arg(Native(), Described(f.Type, f.Name)));
        db.exec(DropVerb(f.Type) + Quoted(f.Name).toStdString());
    }
    const auto exists = [&db](const QString& name) {
        return Any(db, "SELECT 1 FROM main.sqlite_schema WHERE name = ?", name.toStdString());
    };
    // A virtual table taken out takes its own triggers' purpose with it: they go too, and the
    // index is made again at the next search that needs it.
    const std::pair<QString, std::string> indexes[] = {
        {schema.Table + QStringLiteral("_Text"), FillWordIndexSql(schema)},
        {schema.Table + QStringLiteral("_Parts"), FillNamePartsSql(schema)},
        {ValuePartsTable(schema), FillValuePartsSql(schema)}};
    for (auto it = own.constBegin(); it != own.constEnd(); ++it) {
        if (it->Type != QLatin1String("trigger") || exists(it.key())) continue;
        bool served = true;
        for (auto t = own.constBegin(); t != own.constEnd() && served; ++t)
            if (t->Type == QLatin1String("table") &&
                it->Sql.contains(QRegularExpression(QStringLiteral("\\b%1\\b").arg(t.key()))))
                served = exists(t.key());
        if (served) db.exec(it->Text.toStdString());
    }
    for (const auto& [index, fill] : indexes) {
        if (!own.contains(index)) continue;
        if (!exists(index))
            for (const TStatement& drop : DropIndexSql(index)) db.exec(drop.Sql.toStdString());
        else
            db.exec(fill);
    }
    if (!schema.RowCounterTable.isEmpty() && exists(schema.RowCounterTable))
        db.exec(QStringLiteral("UPDATE %1 SET n = (SELECT count(*) FROM %2)")
                    .arg(schema.RowCounterTable, schema.Table)
                    .toStdString());
    FinalizeStatements();  // prepared against the old schema
}
