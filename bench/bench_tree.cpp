// The data-aware tree at 1 thousand, 100 thousand and 1 million items: activating it,
// expanding a node of 10 and of 1,000 children, and focusing a fifth-level item whose branches
// were never opened. Each should cost about the same at every size. With --server, the catalogues
// are pushed to a throw-away PostgreSQL server and the tree is bound to that; the floors are then
// libpq's, with the same statements prepared once on the same server.

#include <sqlite3.h>

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <libpq-fe.h>
#include <map>
#include <vector>

#include "BenchTiming.h"
#include "app/DM.h"
#include "catalogue/CatalogueCopy.h"
#include "catalogue/CatalogueFields.h"
#include "mainwindow/MainForm.h"
#include "mainwindow/TagFilterPart.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
#include "platform/db/store/FileStore.h"
#include "platform/db/store/StoreFactory.h"
#include "schema/ItemSchema.h"
#include "search/ItemSearch.h"
#include "support/CatalogueGenerator.h"
#include "support/ThrowAwayServer.h"
#include "tree/ZEVUVUrir.h"

namespace {

// The least that makes a working data-aware tree: connection, table, source and tree, without the
// main window. Members are destroyed in reverse order, so the tree goes before the source, the
// source before the table and the table before its connection. The constructor only wires them
// together; nothing is loaded into the tree until Activate.
struct TBoundTree {
    TADOConnection Connection;
    TADOTable Table;
    TDataSource Source;
    TZEVUVUrir Tree;
    explicit TBoundTree(const QString& path) {
        PrepareItemTable(Connection, Table, path);
        Source.SetDataSet(&Table);
        SetItemTreeFields(Tree.DBTreeFields());
        Tree.resize(300, 600);
    }
    // The source is given to the tree last, so the tree's first sight of the table is of one
    // already open and in key order.
    void Activate() {
        Table.Open();
        Table.SetSort(QStringLiteral("PK"));
        Tree.SetDataSource(&Source);
    }
};

// Every tenth item tagged "comum", ten items spread over the catalogue "raro".
void TagForBench(const QString& path, qint64 last) {
    sqlite3* db = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &db);
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    // The table as the program makes it, so the file stays its own.
    for (const TStatement& s : TFileStore::TagsSql(ItemSchema::Description()))
        sqlite3_exec(db, s.Sql.toUtf8().constData(), nullptr, nullptr, nullptr);
    const std::string fill =
        "INSERT INTO Processing_Tags SELECT PK, 'comum', 'comum' FROM Processing WHERE PK % 10 = "
        "0; INSERT INTO Processing_Tags SELECT PK, 'raro', 'raro' FROM Processing WHERE PK % " +
        std::to_string(std::max<qint64>(1, last / 10)) + " = 7; COMMIT;";
    sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
    sqlite3_close(db);
}

// Five fields of the catalogue's own, every item with a value of each, as the program makes them.
void AddFieldsForBench(const QString& path) {
    const std::unique_ptr<TCatalogueStore> store = OpenCatalogueStore(path, {});
    using CatalogueFields::TKind;
    QList<CatalogueFields::TDefinition> fields;
    for (const auto& [name, kind] : {std::pair{"Código", TKind::Text},
                                     {"Preço", TKind::Money},
                                     {"Peso", TKind::Decimal},
                                     {"Em stock", TKind::YesNo},
                                     {"Chegada", TKind::Date}}) {
        CatalogueFields::TDefinition f;
        f.Name = QString::fromUtf8(name);
        f.Kind = kind;
        fields << f;
    }
    CatalogueFields::SaveAll(*store, fields);
    // Loaded as an import loads them: no change of the items' history.
    store->Save({{QStringLiteral("UPDATE Processing_HistoryState SET RECORDING = 0"), {}},
                 {QStringLiteral("INSERT INTO Processing_Values(ITEM, F1, F2, F3, F4, F5) SELECT "
                                 "PK, 'C-' || PK, printf('%d.%02d', PK % 5000, PK % 100), "
                                 "printf('%d.%d', PK % 70, PK % 10), PK % 2, "
                                 "date('2020-01-01', '+' || (PK % 2000) || ' days') FROM "
                                 "Processing"),
                  {}},
                 {QStringLiteral("UPDATE Processing_HistoryState SET RECORDING = 1"), {}}},
                {});
}

// A node's children unloaded again, so that the next expand reads them anew.
void Unload(TVirtualTreeModel& model, TVirtualNode* node) {
    model.SetExpanded(node, false);
    model.BeginUpdate();
    while (!node->Children.empty()) model.DeleteNode(node->Children.back().get());
    node->ChildrenInitialized = false;
    node->HasChildren = true;
    model.EndUpdate();
}

// The least any tree must do to read what it shows: a parent's children, an item's ancestors
// with their children, one step in tree order.
class TFloor {
public:
    virtual ~TFloor() = default;
    // The rows of a parent's children, every column read.
    virtual int Children(qint64 parent) = 0;
    // An item's ancestors up to the top, then the children of each and the top level: what the
    // tree shows around a focused item.
    virtual int Focus(qint64 key) = 0;
    // The next item in tree order after the path's last (its first child, else the next sibling
    // of it or of an ancestor), its row read. A tree shows a branch it steps into, so with
    // readBranch the children of the item stepped into are read whole, as a tree must.
    void Next(std::vector<qint64>& path, bool readBranch = false) {
        qint64 found = After(path.back(), 0);
        if (found && readBranch) Children(path.back());
        while (!found && !path.empty()) {
            const qint64 left = path.back();
            path.pop_back();
            found = After(path.empty() ? 0 : path.back(), left);
        }
        if (!found) found = After(0, 0);
        path.push_back(found);
        ReadRow(found);
    }
    long long Sum = 0;  // what was read, so that nothing is left unread

protected:
    virtual qint64 After(qint64 parent, qint64 key) = 0;
    virtual void ReadRow(qint64 key) = 0;
};

// The least a search for a value of five fields does through an index of their parts, on the C
// API: the first item whose parts it has all of, its values confirmed, and its row read.
class TValueFloor {
public:
    explicit TValueFloor(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_prepare_v3(FDb,
                           "SELECT ITEM FROM Processing_Values WHERE ITEM IN (SELECT rowid FROM "
                           "Processing_Values_Parts WHERE Processing_Values_Parts MATCH ?1) AND "
                           "(F1 LIKE ?2 OR F2 LIKE ?2 OR F3 LIKE ?2 OR F4 LIKE ?2 OR F5 LIKE ?2) "
                           "ORDER BY 1 LIMIT 1",
                           -1, SQLITE_PREPARE_PERSISTENT, &FFind, nullptr);
        sqlite3_prepare_v3(FDb,
                           "SELECT PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, isQuarto, "
                           "isQuinto, HasDependent FROM Processing WHERE PK=?",
                           -1, SQLITE_PREPARE_PERSISTENT, &FRow, nullptr);
    }
    ~TValueFloor() {
        sqlite3_finalize(FFind);
        sqlite3_finalize(FRow);
        sqlite3_close(FDb);
    }
    qint64 First(const QByteArray& text) {
        QByteArray parts;
        for (int i = 0; i + 3 <= text.size(); ++i)
            parts += (i ? " AND \"" : "\"") + text.mid(i, 3) + '"';
        const QByteArray pattern = '%' + text + '%';
        sqlite3_bind_text(FFind, 1, parts.constData(), int(parts.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(FFind, 2, pattern.constData(), int(pattern.size()), SQLITE_TRANSIENT);
        const qint64 key = sqlite3_step(FFind) == SQLITE_ROW ? sqlite3_column_int64(FFind, 0) : 0;
        sqlite3_reset(FFind);
        sqlite3_bind_int64(FRow, 1, key);
        if (sqlite3_step(FRow) == SQLITE_ROW)
            for (int c = 0; c < 9; ++c) Sum += sqlite3_column_bytes(FRow, c);
        sqlite3_reset(FRow);
        return key;
    }
    long long Sum = 0;

private:
    sqlite3* FDb = nullptr;
    sqlite3_stmt* FFind = nullptr;
    sqlite3_stmt* FRow = nullptr;
};

// On SQLite's C API with statements prepared once.
class TBareTree final : public TFloor {
public:
    explicit TBareTree(const QString& path) {
        sqlite3_open_v2(QFile::encodeName(path).constData(), &FDb, SQLITE_OPEN_READONLY, nullptr);
        const char* columns =
            "PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, isQuarto, isQuinto, HasDependent";
        Prepare(&FChildren,
                QByteArray("SELECT ") + columns + " FROM Processing WHERE NODE=? ORDER BY PK");
        Prepare(&FRow, QByteArray("SELECT ") + columns + " FROM Processing WHERE PK=?");
        Prepare(&FAfter, "SELECT PK FROM Processing WHERE NODE=? AND PK>? ORDER BY PK LIMIT 1");
    }
    ~TBareTree() {
        for (sqlite3_stmt* s : {FChildren, FRow, FAfter}) sqlite3_finalize(s);
        sqlite3_close(FDb);
    }
    int Children(qint64 parent) override {
        sqlite3_bind_int64(FChildren, 1, parent);
        int n = 0;
        while (sqlite3_step(FChildren) == SQLITE_ROW) {
            Read(FChildren);
            ++n;
        }
        sqlite3_reset(FChildren);
        return n;
    }
    int Focus(qint64 key) override {
        std::vector<qint64> up;
        for (qint64 k = key; k != 0 && up.size() < 8;) {
            sqlite3_bind_int64(FRow, 1, k);
            if (sqlite3_step(FRow) != SQLITE_ROW) break;
            Read(FRow);
            up.push_back(k);
            k = sqlite3_column_int64(FRow, 1);
            sqlite3_reset(FRow);
        }
        sqlite3_reset(FRow);
        int rows = 0;
        rows += Children(0);
        for (size_t i = 1; i < up.size(); ++i) rows += Children(up[i]);
        return int(up.size()) + (rows > 0 ? 0 : -100);
    }

private:
    void Prepare(sqlite3_stmt** s, const QByteArray& sql) {
        sqlite3_prepare_v3(FDb, sql.constData(), -1, SQLITE_PREPARE_PERSISTENT, s, nullptr);
    }
    void Read(sqlite3_stmt* s) {
        for (int c : {0, 1, 3, 4, 5, 6, 7, 8}) Sum += sqlite3_column_int64(s, c);
        Sum += sqlite3_column_bytes(s, 2) + (sqlite3_column_text(s, 2) ? 1 : 0);
    }
    qint64 After(qint64 parent, qint64 key) override {
        sqlite3_bind_int64(FAfter, 1, parent);
        sqlite3_bind_int64(FAfter, 2, key);
        const qint64 k = sqlite3_step(FAfter) == SQLITE_ROW ? sqlite3_column_int64(FAfter, 0) : 0;
        sqlite3_reset(FAfter);
        return k;
    }
    void ReadRow(qint64 key) override {
        sqlite3_bind_int64(FRow, 1, key);
        if (sqlite3_step(FRow) == SQLITE_ROW) Read(FRow);
        sqlite3_reset(FRow);
    }
    sqlite3* FDb = nullptr;
    sqlite3_stmt *FChildren = nullptr, *FRow = nullptr, *FAfter = nullptr;
};

// On libpq, over the server's socket, with the same statements prepared once; the values come as
// text, as the program's connection asks for them.
class TBarePgTree final : public TFloor {
public:
    explicit TBarePgTree(const QString& address) : FPg(PQconnectdb(address.toUtf8().constData())) {
        if (PQstatus(FPg) != CONNECTION_OK) {
            std::fprintf(stderr, "bench_tree: %s", PQerrorMessage(FPg));
            std::abort();
        }
        const char* columns =
            "pk, node, nome, isprimeiro, issegundo, isterceiro, isquarto, isquinto, hasdependent";
        Prepare("children",
                QByteArray("SELECT ") + columns + " FROM processing WHERE node=$1 ORDER BY pk", 1);
        Prepare("row", QByteArray("SELECT ") + columns + " FROM processing WHERE pk=$1", 1);
        Prepare("after", "SELECT pk FROM processing WHERE node=$1 AND pk>$2 ORDER BY pk LIMIT 1",
                2);
    }
    ~TBarePgTree() override { PQfinish(FPg); }
    int Children(qint64 parent) override {
        PGresult* r = Run("children", {parent});
        const int n = PQntuples(r);
        for (int i = 0; i < n; ++i) Read(r, i);
        PQclear(r);
        return n;
    }
    int Focus(qint64 key) override {
        std::vector<qint64> up;
        for (qint64 k = key; k != 0 && up.size() < 8;) {
            PGresult* r = Run("row", {k});
            if (PQntuples(r) != 1) {
                PQclear(r);
                break;
            }
            Read(r, 0);
            up.push_back(k);
            k = std::atoll(PQgetvalue(r, 0, 1));
            PQclear(r);
        }
        int rows = Children(0);
        for (size_t i = 1; i < up.size(); ++i) rows += Children(up[i]);
        return int(up.size()) + (rows > 0 ? 0 : -100);
    }

private:
    void Prepare(const char* name, const QByteArray& sql, int params) {
        PQclear(PQprepare(FPg, name, sql.constData(), params, nullptr));
    }
    PGresult* Run(const char* name, std::initializer_list<qint64> values) {
        QByteArray texts[2];
        const char* params[2] = {nullptr, nullptr};
        int n = 0;
        for (qint64 v : values) {
            texts[n] = QByteArray::number(v);
            params[n] = texts[n].constData();
            ++n;
        }
        return PQexecPrepared(FPg, name, n, params, nullptr, nullptr, 0);
    }
    void Read(PGresult* r, int row) {
        for (int c : {0, 1, 3, 4, 5, 6, 7, 8}) Sum += PQgetvalue(r, row, c)[0];
        Sum += PQgetlength(r, row, 2);
    }
    qint64 After(qint64 parent, qint64 key) override {
        PGresult* r = Run("after", {parent, key});
        const qint64 k = PQntuples(r) == 1 ? std::atoll(PQgetvalue(r, 0, 0)) : 0;
        PQclear(r);
        return k;
    }
    void ReadRow(qint64 key) override {
        PGresult* r = Run("row", {key});
        if (PQntuples(r) == 1) Read(r, 0);
        PQclear(r);
    }
    PGconn* FPg;
};

}  // namespace

int main(int argc, char** argv) {
    // The tree needs no screen to be measured.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    const bool onServer = args.removeAll(QStringLiteral("--server")) > 0;
    const auto FloorRow = [onServer](const char* what) {
        return QStringLiteral("  %1 floor: %2")
            .arg(onServer ? QStringLiteral("libpq") : QStringLiteral("C"), QLatin1String(what));
    };
    std::unique_ptr<TThrowAwayServer> server;
    if (onServer) {
        server = std::make_unique<TThrowAwayServer>();
        if (!server->Running()) {
            std::fprintf(stderr, "bench_tree: %s\n", qPrintable(server->Why()));
            return 1;
        }
    }
    const QString folder = args.size() > 1 ? args[1] : QStringLiteral("bench-data");
    const QList<int> sizes = BenchSizes(args, 2);
    TBenchTable table(sizes);
    auto record = [&](const QString& op, int size, double micros) {
        table.Record(op, size, micros);
    };

    for (int size : sizes) {
        std::fprintf(stderr, "preparing the catalogue of %d items...\n", size);
        TGeneratedCatalogue cat = CachedCatalogue(folder, size);
        const QString file = cat.Path;
        if (onServer) {
            cat.Path = server->NewDatabase();
            CopyCatalogue(file, cat.Path);
        }
        record(QStringLiteral("activate the link (top level shown)"), size, MedianMicros(30, [&] {
                   TBoundTree b(cat.Path);
                   b.Activate();
                   if (b.Tree.RootNodeCount() != 13) std::abort();
               }));
        TBoundTree b(cat.Path);
        b.Activate();
        for (const auto& [parent, children] :
             {std::pair<qint64, int>{cat.TenChildrenParent, 10},
              std::pair<qint64, int>{cat.ThousandChildrenParent, 1000}}) {
            TVirtualNode* node = b.Tree.FindNode(parent);
            record(QStringLiteral("expand a node of %1 children").arg(children), size,
                   MedianMicros(
                       30,
                       [&] {
                           b.Tree.SetExpanded(node, true);
                           if (int(node->Children.size()) != children) std::abort();
                       },
                       [&] { Unload(*b.Tree.TreeModel(), node); }));
        }
        {
            // The same children shown by name, in natural order: what the ordering adds.
            b.Tree.SetChildOrder(TDTDBTreeModel::TChildOrder::ByName);  // the tree read again
            TVirtualNode* node = b.Tree.FindNode(cat.ThousandChildrenParent);
            record(QStringLiteral("expand a node of 1000 children, by name"), size,
                   MedianMicros(
                       30,
                       [&] {
                           b.Tree.SetExpanded(node, true);
                           if (int(node->Children.size()) != 1000) std::abort();
                       },
                       [&] { Unload(*b.Tree.TreeModel(), node); }));
            b.Tree.SetChildOrder(TDTDBTreeModel::TChildOrder::ByKey);
        }
        {
            // The same 1000 children read into the model alone, no view: what the view adds is
            // the difference.
            TVirtualNode* node = b.Tree.FindNode(cat.ThousandChildrenParent);
            TVirtualTreeModel* model = b.Tree.TreeModel();
            record(QStringLiteral("  of which loading the model"), size,
                   MedianMicros(
                       30,
                       [&] {
                           model->InitChildren(node);
                           if (node->ChildCount() != 1000) std::abort();
                       },
                       [&] { Unload(*model, node); }));
        }
        // The floors: statements prepared once, reading the rows and columns the tree reads, on
        // the engine the tree reads (SQLite's C API, or libpq on the same server).
        const std::unique_ptr<TFloor> floor =
            onServer ? std::unique_ptr<TFloor>(std::make_unique<TBarePgTree>(cat.Path))
                     : std::unique_ptr<TFloor>(std::make_unique<TBareTree>(file));
        TFloor& bare = *floor;
        record(FloorRow("reading those 1000 rows"), size, MedianMicros(30, [&] {
                   if (bare.Children(cat.ThousandChildrenParent) != 1000) std::abort();
               }));
        record(QStringLiteral("focus a fifth-level item, branches unopened"), size,
               MedianMicros(
                   20,
                   [&] {
                       b.Table.Locate(QStringLiteral("PK"), cat.DeepItem, 0);
                       TVirtualNode* focused = b.Tree.FocusedNode();
                       if (!focused || b.Tree.GetNodeLevel(focused) != 4) std::abort();
                   },
                   [&] {
                       b.Table.First();
                       b.Tree.LoadRootNodes();
                   }));
        record(FloorRow("its ancestors and their children read"), size, MedianMicros(20, [&] {
                   if (bare.Focus(cat.DeepItem) < 5) std::abort();
               }));
        {
            // The walk from "Fundo" down its five levels and on into the next branches, one step
            // at a time, the focus following (300 steps: the same items at every size until the
            // regular branches).
            TBoundTree walk(cat.Path);
            walk.Activate();
            walk.Table.Locate(QStringLiteral("PK"), 3, 0);
            record(QStringLiteral("one Next step of the walk"), size,
                   MedianMicros(300, [&] { walk.Tree.Next(); }));
            if (walk.Tree.EndOfTree()) std::abort();
            std::vector<qint64> path{3};
            record(FloorRow("one step in tree order, its row read"), size,
                   MedianMicros(300, [&] { bare.Next(path); }));
            path = {3};
            record(FloorRow("the same, a branch stepped into read whole"), size,
                   MedianMicros(300, [&] { bare.Next(path, true); }));
        }
        if (!onServer) {
            // The filter by tags, on a copy tagged for it: every tenth item "comum", ten items
            // "raro"; from the whole tree to the part shown, its first item current.
            const QString tagged = folder + QStringLiteral("/tagged-%1.mdb").arg(size);
            RemoveCatalogueFiles(tagged);
            QFile::copy(file, tagged);
            TagForBench(tagged, cat.LastItem);
            TBoundTree t(tagged);
            t.Activate();
            for (const char* tag : {"raro", "comum"}) {
                const QString tagged = tag[0] == 'r' ? QStringLiteral("ten items")
                                                     : QStringLiteral("every tenth item");
                for (const bool first : {true, false})
                    record(QStringLiteral("tag filter (%1 tagged), %2")
                               .arg(tagged, first ? QStringLiteral("first item shown")
                                                  : QStringLiteral("all of them shown")),
                           size,
                           MedianMicros(
                               5,
                               [&] {
                                   t.Tree.DBTreeModel()->SetShownRecords(ShownOf(
                                       FindTagged(t.Connection, {QLatin1String(tag)}, first)));
                                   if (!t.Tree.FocusedNode()) std::abort();
                               },
                               [&] {
                                   t.Tree.DBTreeModel()->SetShownRecords(std::nullopt);
                                   t.Table.First();
                               }));
            }
            t.Table.Close();
            RemoveCatalogueFiles(tagged);
        }
        if (!onServer) {
            // The same tree over a copy whose items have five fields' values each: what the
            // fields add to opening, expanding and focusing, and what the window reads of them
            // for the current item.
            const QString withFields = folder + QStringLiteral("/fields-%1.mdb").arg(size);
            RemoveCatalogueFiles(withFields);
            QFile::copy(file, withFields);
            AddFieldsForBench(withFields);
            record(QStringLiteral("with 5 fields: activate the link"), size, MedianMicros(30, [&] {
                       TBoundTree f(withFields);
                       f.Activate();
                       if (f.Tree.RootNodeCount() != 13) std::abort();
                   }));
            TBoundTree f(withFields);
            f.Activate();
            TVirtualNode* node = f.Tree.FindNode(cat.ThousandChildrenParent);
            record(QStringLiteral("with 5 fields: expand a node of 1000 children"), size,
                   MedianMicros(
                       30,
                       [&] {
                           f.Tree.SetExpanded(node, true);
                           if (int(node->Children.size()) != 1000) std::abort();
                       },
                       [&] { Unload(*f.Tree.TreeModel(), node); }));
            record(QStringLiteral("with 5 fields: focus a fifth-level item"), size,
                   MedianMicros(
                       20,
                       [&] {
                           f.Table.Locate(QStringLiteral("PK"), cat.DeepItem, 0);
                           if (!f.Tree.FocusedNode()) std::abort();
                       },
                       [&] {
                           f.Table.First();
                           f.Tree.LoadRootNodes();
                       }));
            CatalogueFields::TValueReader values(f.Connection.Store(),
                                                 CatalogueFields::All(f.Connection.Store()));
            record(QStringLiteral("with 5 fields: an item's values read"), size,
                   MedianMicros(300, [&] {
                       if (values.Of(cat.DeepItem).size() != 5) std::abort();
                   }));
            const auto firstOf = [&](const QString& text) {
                const TSearchResult r =
                    FindFirstItems(f.Connection, TSearchScope::FieldContains, text);
                const qint64 first = r.First ? r.First : r.Keys.value(0);
                if (!first) std::abort();
                (void)f.Table.Locate(QStringLiteral("PK"), first, 0);
            };
            // The index of the values' parts is made at the first search for a value.
            record(QStringLiteral("with 5 fields: the first search for a value, its index made"),
                   size, MedianMicros(1, [&] { firstOf(QStringLiteral("C-77")); }));
            record(QStringLiteral("with 5 fields: search a value many have, first result"), size,
                   MedianMicros(5, [&] { firstOf(QStringLiteral("C-77")); }));
            record(QStringLiteral("with 5 fields: search a value one item has, first result"), size,
                   MedianMicros(5, [&] { firstOf(QStringLiteral("C-%1").arg(cat.LastItem)); }));
            {
                TValueFloor floor(withFields);
                const QByteArray text = QStringLiteral("C-%1").arg(cat.LastItem).toUtf8();
                record(FloorRow("that value found through the same index, its row read"), size,
                       MedianMicros(5, [&] {
                           if (floor.First(text) != cat.LastItem) std::abort();
                       }));
            }
            // The names searched as without fields, the same words in both.
            for (const auto& [label, tree] :
                 {std::pair{"with 5 fields: search names containing, first result", &f.Connection},
                  {"without: search names containing, first result", &b.Connection}})
                record(QLatin1String(label), size, MedianMicros(21, [&] {
                           for (const char* text : {"77", "ecla", "bateria 0036"})
                               (void)FindFirstItems(*tree, TSearchScope::NameContains,
                                                    QLatin1String(text));
                       }));
            f.Table.Close();
            RemoveCatalogueFiles(withFields);
        }
    }

    table.Print(onServer ? "Data-aware tree on a PostgreSQL server" : "Data-aware tree");
    const QByteArray per = onServer ? " / libpq floor" : " / C floor";
    table.PrintRatio(("expanding 1000 children" + per).constData(),
                     QStringLiteral("expand a node of 1000 children"),
                     FloorRow("reading those 1000 rows"));
    table.PrintRatio(("focusing a fifth-level item" + per).constData(),
                     QStringLiteral("focus a fifth-level item, branches unopened"),
                     FloorRow("its ancestors and their children read"));
    if (!onServer) {
        table.PrintRatio("activating, with 5 fields / without",
                         QStringLiteral("with 5 fields: activate the link"),
                         QStringLiteral("activate the link (top level shown)"));
        table.PrintRatio("expanding 1000 children, with 5 fields / without",
                         QStringLiteral("with 5 fields: expand a node of 1000 children"),
                         QStringLiteral("expand a node of 1000 children"));
        table.PrintRatio("focusing, with 5 fields / without",
                         QStringLiteral("with 5 fields: focus a fifth-level item"),
                         QStringLiteral("focus a fifth-level item, branches unopened"));
        table.PrintRatio("searching names, with 5 fields / without",
                         QStringLiteral("with 5 fields: search names containing, first result"),
                         QStringLiteral("without: search names containing, first result"));
        table.PrintRatio(
            "searching a value one item has / C floor",
            QStringLiteral("with 5 fields: search a value one item has, first result"),
            QStringLiteral("  C floor: that value found through the same index, its row read"));
    }
    table.PrintRatio(("one Next step" + per).constData(),
                     QStringLiteral("one Next step of the walk"),
                     FloorRow("one step in tree order, its row read"));
    table.PrintRatio(("one Next step" + per + ", branches read whole").constData(),
                     QStringLiteral("one Next step of the walk"),
                     FloorRow("the same, a branch stepped into read whole"));
    return 0;
}
