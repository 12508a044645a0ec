/*
 * Builds a temporary SQLite file through SQLiteCpp and leaves a closed table object ready to read
 * it. The constructor creates the schema, writes the given rows with explicit keys, then points
 * the connection at the file and declares the fields one by one. The raw database handle is local
 * to the constructor, so it closes when that ends; the caller then opens Table, and can check the
 * saved file through Path().
 */
#pragma once

// A table of items declared by the test itself, in a temporary SQLite file, opened through the
// data layer alone: no part of the program above it is needed.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QTemporaryDir>
#include <memory>

#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"

struct TTestItem {
    qint64 Key;
    int Parent;
    QString Name;
};

class TItemTableFixture {
    QTemporaryDir FDir;  // goes last, after the table and its connection
    QString FPath;

public:
    // Writes the items; each has one of five level flags (the second for a non-zero parent).
    explicit TItemTableFixture(const QList<TTestItem>& items) {
        FPath = FDir.path() + QStringLiteral("/itens ação.db");
        SQLite::Database db(FPath.toStdString(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        // The triggers must exist before the rows are written: they move the single counter row
        // from 0 to the number of items, so ten inserts give n = 10.
        db.exec(R"SQL(
CREATE TABLE Items(PK INTEGER PRIMARY KEY AUTOINCREMENT, NODE INTEGER, NOME TEXT,
  isPrimeiro BOOLEAN, isSegundo BOOLEAN, HasDependent BOOLEAN, DESCRICAO TEXT, IMAGEM BLOB,
  NOME_CI TEXT);
CREATE INDEX Items_NODE ON Items(NODE);
CREATE INDEX Items_NOME_CI ON Items(NOME_CI);
CREATE TABLE Items_Count(n INTEGER NOT NULL);
INSERT INTO Items_Count VALUES(0);
CREATE TRIGGER Items_Count_Insert AFTER INSERT ON Items BEGIN UPDATE Items_Count SET n = n + 1; END;
CREATE TRIGGER Items_Count_Delete AFTER DELETE ON Items BEGIN UPDATE Items_Count SET n = n - 1; END;
PRAGMA journal_mode = WAL;
)SQL");
        SQLite::Statement insert(db,
                                 "INSERT INTO Items(PK, NODE, NOME, isPrimeiro, isSegundo, "
                                 "HasDependent, NOME_CI) VALUES(?,?,?,?,?,0,?)");
        for (const TTestItem& item : items) {
            // SQLite refuses new bindings on a statement that has run and has not been reset.
            insert.reset();
            insert.bind(1, static_cast<int64_t>(item.Key));
            insert.bind(2, item.Parent);
            insert.bind(3, item.Name.toStdString());
            insert.bind(4, item.Parent == 0 ? 1 : 0);
            insert.bind(5, item.Parent == 0 ? 0 : 1);
            // Folded by the data set's own function, so the stored copy has the form of the column
            // declared with SetFoldedColumn below.
            insert.bind(6, TCustomADODataSet::Folded(item.Name).toStdString());
            insert.exec();
        }
        Connection.ConnectionString = QStringLiteral("Data Source=") + FPath + QLatin1Char(';');
        Table.SetConnection(&Connection);
        Table.SetLockType(ltBatchOptimistic);
        Table.SetTableName(QStringLiteral("Items"));
        Table.AddField(QStringLiteral("PK"), ftAutoInc);
        Table.AddField(QStringLiteral("NODE"), ftSmallint);
        Table.AddField(QStringLiteral("NOME"), ftWideString, 100);
        for (const char* flag : {"isPrimeiro", "isSegundo", "HasDependent"})
            Table.AddField(QLatin1String(flag), ftBoolean);
        Table.AddField(QStringLiteral("DESCRICAO"), ftWideMemo);
        Table.AddField(QStringLiteral("IMAGEM"), ftBlob);
        Table.SetFoldedColumn(QStringLiteral("NOME"), QStringLiteral("NOME_CI"));
        Table.SetRowCounterTable(QStringLiteral("Items_Count"));
    }
    const QString& Path() const { return FPath; }

    // Declared before the table that is given its address, so it is destroyed after the table.
    TADOConnection Connection;
    TADOTable Table;
};
