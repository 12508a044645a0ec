#include "app/CatalogueSchema.h"

#include <SQLiteCpp/SQLiteCpp.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/db/ADOConnection.h"
#include "platform/db/DBTypes.h"
#include "platform/db/DatabaseFile.h"

namespace {

const char* const Schema = R"SQL(
CREATE TABLE Processing(
  PK INTEGER PRIMARY KEY AUTOINCREMENT,
  NODE INTEGER CHECK (NODE BETWEEN -32768 AND 32767),
  NOME TEXT CHECK (length(NOME) <= 100),
  isPrimeiro BOOLEAN CHECK (isPrimeiro IN (0, 1)),
  isSegundo BOOLEAN CHECK (isSegundo IN (0, 1)),
  isTerceiro BOOLEAN CHECK (isTerceiro IN (0, 1)),
  isQuarto BOOLEAN CHECK (isQuarto IN (0, 1)),
  isQuinto BOOLEAN CHECK (isQuinto IN (0, 1)),
  HasDependent BOOLEAN CHECK (HasDependent IN (0, 1)),
  DESCRICAO TEXT,
  IMAGEM BLOB,
  NOME_CI TEXT
);
CREATE INDEX Processing_NODE ON Processing(NODE);
CREATE INDEX Processing_NOME ON Processing(NOME);
CREATE INDEX Processing_NOME_CI ON Processing(NOME_CI);
CREATE TABLE Processing_RowCount(n INTEGER NOT NULL);
INSERT INTO Processing_RowCount VALUES(0);
CREATE TRIGGER Processing_Count_Insert AFTER INSERT ON Processing
  BEGIN UPDATE Processing_RowCount SET n = n + 1; END;
CREATE TRIGGER Processing_Count_Delete AFTER DELETE ON Processing
  BEGIN UPDATE Processing_RowCount SET n = n - 1; END;
)SQL";

const char* const ItemFields[] = {"PK",           "NODE",       "NOME",     "isPrimeiro",
                                  "isSegundo",    "isTerceiro", "isQuarto", "isQuinto",
                                  "HasDependent", "DESCRICAO",  "IMAGEM"};

QString Native(const QString& path) { return QDir::toNativeSeparators(path); }

}  // namespace

struct TCatalogueWriter::TImpl {
    QString Path;
    QString TempPath;
    std::unique_ptr<SQLite::Database> Db;
    std::unique_ptr<SQLite::Transaction> Transaction;
    std::unique_ptr<SQLite::Statement> Insert;
};

TCatalogueWriter::TCatalogueWriter(const QString& path) : FImpl(std::make_unique<TImpl>()) {
    if (QFileInfo::exists(path))
        throw EDatabaseError(
            QStringLiteral("'%1' exists already; it was left as it is.").arg(Native(path)));
    FImpl->Path = path;
    FImpl->TempPath = path + QStringLiteral(".part");
    QFile::remove(FImpl->TempPath);
    try {
        FImpl->Db = std::make_unique<SQLite::Database>(
            FImpl->TempPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        FImpl->Db->exec("PRAGMA application_id = " + std::to_string(CatalogueApplicationId));
        FImpl->Db->exec("PRAGMA user_version = 1");
        FImpl->Transaction = std::make_unique<SQLite::Transaction>(*FImpl->Db);
        FImpl->Db->exec(Schema);
        FImpl->Insert = std::make_unique<SQLite::Statement>(
            *FImpl->Db,
            "INSERT INTO Processing(PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, isQuarto, "
            "isQuinto,"
            " HasDependent, DESCRICAO, IMAGEM, NOME_CI) VALUES(?,?,?,?,?,?,?,?,?,?,?,?)");
    } catch (const SQLite::Exception& e) {
        FImpl.reset();
        QFile::remove(path + QStringLiteral(".part"));
        throw EDatabaseError(QStringLiteral("Cannot create '%1': %2")
                                 .arg(Native(path), QString::fromUtf8(e.what())));
    }
}

TCatalogueWriter::~TCatalogueWriter() {
    if (!FImpl) return;
    FImpl->Insert.reset();
    FImpl->Transaction.reset();  // rolls back an uncommitted file
    FImpl->Db.reset();
    QFile::remove(FImpl->TempPath);
}

qint64 TCatalogueWriter::Add(const TItemRow& item) {
    if (item.NOME.size() > 100)
        throw EDatabaseError(
            QStringLiteral("The name '%1' is longer than 100 characters.").arg(item.NOME));
    SQLite::Statement& s = *FImpl->Insert;
    s.reset();
    s.clearBindings();
    if (item.PK > 0) s.bind(1, static_cast<int64_t>(item.PK));
    s.bind(2, item.NODE);
    s.bind(3, item.NOME.toStdString());
    for (int level = 1; level <= 5; ++level)
        s.bind(3 + level,
               (item.Level == 0 ? item.LevelFlags[level - 1] : item.Level == level) ? 1 : 0);
    s.bind(9, item.HasDependent ? 1 : 0);
    if (!item.DESCRICAO.isEmpty()) s.bind(10, item.DESCRICAO.toStdString());
    if (!item.IMAGEM.isEmpty()) s.bind(11, item.IMAGEM.constData(), int(item.IMAGEM.size()));
    s.bind(12, item.NOME.toCaseFolded().toStdString());
    s.exec();
    return FImpl->Db->getLastInsertRowid();
}

void TCatalogueWriter::Commit() {
    try {
        FImpl->Insert.reset();
        FImpl->Transaction->commit();
        FImpl->Transaction.reset();
        FImpl->Db->exec("PRAGMA journal_mode = WAL");
        FImpl->Db.reset();
    } catch (const SQLite::Exception& e) {
        throw EDatabaseError(QStringLiteral("Cannot write '%1': %2")
                                 .arg(Native(FImpl->Path), QString::fromUtf8(e.what())));
    }
    if (!QFile::rename(FImpl->TempPath, FImpl->Path))
        throw EDatabaseError(
            QStringLiteral("Cannot create '%1': the file could not be put in place.")
                .arg(Native(FImpl->Path)));
    FImpl.reset();
}

void CreateEmptyCatalogue(const QString& path) {
    TCatalogueWriter writer(path);
    writer.Commit();
}

QStringList CheckCatalogueFile(const QString& path, QStringList* warnings) {
    QStringList ignored;
    if (!warnings) warnings = &ignored;
    const TDatabaseFileKind kind = InspectDatabaseFile(path);
    if (kind != TDatabaseFileKind::SQLite) return {DescribeDatabaseFileKind(kind, path)};
    QStringList problems;
    try {
        SQLite::Database db(path.toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement check(db, "PRAGMA quick_check");
        while (check.executeStep()) {
            const std::string line = check.getColumn(0).getString();
            if (line != "ok")
                problems.append(QStringLiteral("damaged: %1").arg(QString::fromStdString(line)));
        }
        if (!problems.isEmpty()) return problems;
        const int id = db.execAndGet("PRAGMA application_id").getInt();
        if (id != 0 && id != CatalogueApplicationId)
            return {QStringLiteral("'%1' is a database of another program, not a catalogue.")
                        .arg(Native(path))};
        if (!db.tableExists(ItemTableName))
            return {QStringLiteral("'%1' holds no table 'Processing': it is not a catalogue.")
                        .arg(Native(path))};
        QStringList columns;
        SQLite::Statement info(db, "SELECT name FROM pragma_table_info('Processing')");
        while (info.executeStep())
            columns.append(QString::fromStdString(info.getColumn(0).getString()));
        for (const char* field : ItemFields)
            if (!columns.contains(QLatin1String(field), Qt::CaseInsensitive))
                problems.append(QStringLiteral("the table 'Processing' has no field '%1'.")
                                    .arg(QLatin1String(field)));
        if (!problems.isEmpty()) return problems;
        const qint64 rows = db.execAndGet("SELECT count(*) FROM Processing").getInt64();
        if (db.tableExists("Processing_RowCount")) {
            const qint64 counted = db.execAndGet("SELECT n FROM Processing_RowCount").getInt64();
            if (counted != rows)
                problems.append(
                    QStringLiteral("the item counter says %1 items, the table holds %2.")
                        .arg(counted)
                        .arg(rows));
        }
        const qint64 badFlags =
            db.execAndGet(
                  "SELECT count(*) FROM Processing WHERE "
                  "coalesce(isPrimeiro,0)+coalesce(isSegundo,0)+coalesce(isTerceiro,0)"
                  "+coalesce(isQuarto,0)+coalesce(isQuinto,0) <> 1")
                .getInt64();
        if (badFlags > 0)
            warnings->append(
                QStringLiteral("%1 items do not have exactly one level flag set.").arg(badFlags));
        const qint64 orphans =
            db.execAndGet(
                  "SELECT count(*) FROM Processing c WHERE c.NODE <> 0 AND NOT EXISTS"
                  " (SELECT 1 FROM Processing p WHERE p.PK = c.NODE)")
                .getInt64();
        if (orphans > 0)
            warnings->append(
                QStringLiteral("%1 items have a parent that does not exist; they cannot be shown.")
                    .arg(orphans));
    } catch (const SQLite::Exception& e) {
        problems.append(QStringLiteral("'%1' cannot be read as a catalogue: %2")
                            .arg(Native(path), QString::fromUtf8(e.what())));
    }
    return problems;
}

void VerifyCatalogueConnection(TADOConnection* connection) {
    TQuery q(*connection, QStringLiteral("PRAGMA application_id"));
    const qint64 id = q.Step() ? q.ColumnInt(0) : 0;
    if (id != 0 && id != CatalogueApplicationId)
        throw EDatabaseError(
            QStringLiteral("'%1' is a database of another program, not a catalogue.")
                .arg(Native(connection->DatabaseFile())));
}
