// The data-aware tree at 1 thousand, 100 thousand and 1 million items: activating it,
// expanding a node of 10 and of 1,000 children, and focusing a fifth-level item whose branches
// were never opened. Each should cost about the same at every size. With --server, the catalogues
// are pushed to a throw-away PostgreSQL server and the tree is bound to that.

#include <SQLiteCpp/SQLiteCpp.h>

#include <QApplication>
#include <QStringList>
#include <cstdio>
#include <cstring>
#include <map>

#include "BenchTiming.h"
#include "app/DM.h"
#include "catalogue/CatalogueCopy.h"
#include "mainwindow/MainForm.h"
#include "platform/db/ADOConnection.h"
#include "platform/db/ADODataSet.h"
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

}  // namespace

int main(int argc, char** argv) {
    // The tree needs no screen to be measured.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStringList args = app.arguments();
    // Takes the flag out wherever it stands, so the positions read below still hold: "--server
    // data 1000" leaves the folder at index 1 and the size at index 2.
    const bool onServer = args.removeAll(QStringLiteral("--server")) > 0;
    // Held in main's scope, so a server that was started outlives every tree bound to it, and none
    // is started without the flag.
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
        // Kept apart because cat.Path is changed to the server's address below, while the bare SQL
        // measure still needs the file.
        const QString file = cat.Path;
        if (onServer) {
            cat.Path = server->NewDatabase();
            CopyCatalogue(file, cat.Path);
        }
        record(QStringLiteral("activate the link (top level shown)"), size, MedianMicros(30, [&] {
                   TBoundTree b(cat.Path);
                   b.Activate();
                   // The catalogues have 13 top-level items at every size; another count means the
                   // link did not load properly, and the time would be worthless.
                   if (b.Tree.RootNodeCount() != 13) std::abort();
               }));
        // One tree serves the expanding and focusing measures, so each of them has to put back
        // what it opened.
        TBoundTree b(cat.Path);
        b.Activate();
        for (const auto& [parent, children] :
             {std::pair<qint64, int>{cat.TenChildrenParent, 10},
              std::pair<qint64, int>{cat.ThousandChildrenParent, 1000}}) {
            // This pointer is used by all the runs. It stays valid because putting the node back
            // deletes its children and never the node itself.
            TVirtualNode* node = b.Tree.FindNode(parent);
            record(QStringLiteral("expand a node of %1 children").arg(children), size,
                   MedianMicros(
                       30,
                       [&] {
                           // The children are not loaded at this point, so expanding includes
                           // reading them from the table.
                           b.Tree.SetExpanded(node, true);
                           if (int(node->Children.size()) != children) std::abort();
                       },
                       [&] {  // unloaded again
                           b.Tree.SetExpanded(node, false);
                           b.Tree.BeginUpdate();
                           // Deleting from the back spares moving the remaining children along at
                           // each step.
                           while (!node->Children.empty())
                               b.Tree.DeleteNode(node->Children.back().get());
                           // Deleting the children does not make the node look unread. These two
                           // values do: children exist, but have not been loaded. Without them the
                           // next expansion would have nothing to load and the count check would
                           // fail.
                           node->ChildrenInitialized = false;
                           node->HasChildren = true;
                           b.Tree.EndUpdate();
                       }));
        }
        {
            // The same 1000 children read into the model alone, no view: what the view adds is
            // the difference.
            TVirtualNode* node = b.Tree.FindNode(cat.ThousandChildrenParent);
            // The model behind the same tree. Calling InitChildren on it loads the children
            // without expanding the node.
            TVirtualTreeModel* model = b.Tree.TreeModel();
            record(QStringLiteral("  of which loading the model"), size,
                   MedianMicros(
                       30,
                       [&] {
                           model->InitChildren(node);
                           if (node->ChildCount() != 1000) std::abort();
                       },
                       [&] {
                           // The same return to an unread node as above, made through the model
                           // instead of the tree.
                           model->SetExpanded(node, false);
                           model->BeginUpdate();
                           while (!node->Children.empty())
                               model->DeleteNode(node->Children.back().get());
                           node->ChildrenInitialized = false;
                           node->HasChildren = true;
                           model->EndUpdate();
                       }));
        }
        {
            // (the file's rows, read by the file engine, on either engine's run)
            SQLite::Database raw(file.toStdString(), SQLite::OPEN_READONLY);
            // Sorted by PK like the tree's table, so both read the same rows in the same order.
            SQLite::Statement q(
                raw,
                "SELECT PK, NODE, NOME, isPrimeiro, isSegundo, isTerceiro, isQuarto, isQuinto, "
                "HasDependent FROM Processing WHERE NODE=? ORDER BY PK");
            record(QStringLiteral("  bare SQL reading those 1000 rows"), size,
                   MedianMicros(30, [&] {
                       q.bind(1, static_cast<int64_t>(cat.ThousandChildrenParent));
                       int n = 0;
                       long long sum = 0;
                       while (q.executeStep()) {
                           // Every column is fetched, the eight numbers here and the name (column
                           // 2) below, since stepping alone would leave out the cost of getting
                           // the values.
                           for (int c : {0, 1, 3, 4, 5, 6, 7, 8}) sum += q.getColumn(c).getInt64();
                           sum += std::strlen(q.getColumn(2).getText());
                           ++n;
                       }
                       // Testing the sum also uses it, so the compiler cannot drop the reads that
                       // produced it. The keys alone make it more than zero.
                       if (sum == 0) std::abort();
                       q.reset();
                       if (n != 1000) std::abort();
                   }));
        }
        record(QStringLiteral("focus a fifth-level item, branches unopened"), size,
               MedianMicros(
                   20,
                   [&] {
                       // Only the table is moved; the tree follows through its data source,
                       // loading the branches above the item on the way.
                       b.Table.Locate(QStringLiteral("PK"), cat.DeepItem, 0);
                       TVirtualNode* focused = b.Tree.FocusedNode();
                       // Levels count from zero, so a fifth-level item is at level 4.
                       if (!focused || b.Tree.GetNodeLevel(focused) != 4) std::abort();
                   },
                   [&] {
                       // Moves the record off the deep item and then builds the top level again.
                       // Otherwise the second run would find the branches already loaded and time
                       // only the change of focus.
                       b.Table.First();
                       b.Tree.LoadRootNodes();
                   }));
        {
            // The walk from "Fundo" down its five levels and on into the next branches, one step
            // at a time, the focus following (300 steps: the same items at every size until the
            // regular branches).
            TBoundTree walk(cat.Path);
            // A tree of its own, so the walk meets unopened branches whatever the measures above
            // have loaded.
            walk.Activate();
            walk.Table.Locate(QStringLiteral("PK"), 3, 0);
            record(QStringLiteral("one Next step of the walk"), size,
                   MedianMicros(300, [&] { walk.Tree.Next(); }));
            // A walk that ran out of items would have timed steps that go nowhere.
            if (walk.Tree.EndOfTree()) std::abort();
        }
    }

    table.Print(onServer ? "Data-aware tree on a PostgreSQL server" : "Data-aware tree");
    table.PrintRatio("expanding 1000 children / bare SQL",
                     QStringLiteral("expand a node of 1000 children"),
                     QStringLiteral("  bare SQL reading those 1000 rows"));
    return 0;
}
