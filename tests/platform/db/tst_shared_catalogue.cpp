// Two copies of the program on one catalogue (a file, or a server's database when run with
// PELIDOR_TEST_ENGINE=server), each with a connection of its own in this process, and the
// catalogue checked through a third: pending work is field edits, merged with the other's saves
// where they do not collide; a collision leaves that item alone pending, described; the tree
// stays sound; nothing is lost or written twice when the server goes away.

#include <SQLiteCpp/SQLiteCpp.h>
#include <signal.h>

#include <QtTest>

#include "platform/db/ADOConnection.h"
#include "platform/db/ItemTableFixture.h"
#include "platform/pg/PgConnection.h"
#include "support/ReplyDropProxy.h"
#include "support/Waits.h"

Q_DECLARE_METATYPE(TCollisionKind)

class TestSharedCatalogue : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<TItemTableFixture> Items;
    std::unique_ptr<TADOConnection> OtherConnection;
    std::unique_ptr<TADOTable> OtherTable;
    TADOTable* A = nullptr;
    TADOTable* B = nullptr;

    // A and D at the top, B and C under A, E under B (three levels).
    static QList<TTestItem> Tree() {
        return {{1, 0, QStringLiteral("A")},
                {2, 1, QStringLiteral("B")},
                {3, 1, QStringLiteral("C")},
                {4, 0, QStringLiteral("D")},
                {5, 2, QStringLiteral("E")}};
    }
    void Make(const QList<TTestItem>& items) {
        OtherTable.reset();
        OtherConnection.reset();
        Items = std::make_unique<TItemTableFixture>(items);
        TItemTableFixture::DeclareTree(Items->Table);
        OtherConnection = std::make_unique<TADOConnection>();
        Items->Prepare(*OtherConnection);
        OtherTable = std::make_unique<TADOTable>();
        Items->Declare(*OtherTable);
        TItemTableFixture::DeclareTree(*OtherTable);
        OtherTable->SetConnection(OtherConnection.get());
        A = &Items->Table;
        B = OtherTable.get();
        A->Open();
        B->Open();
    }

    // A further copy's table over its own connection, declared like the others.
    void OpenAnother(TADOConnection& connection, TADOTable& t) {
        Items->Declare(t);
        TItemTableFixture::DeclareTree(t);
        t.SetConnection(&connection);
        t.Open();
    }
    static void Set(TADOTable& t, qint64 key, const QString& field, const QVariant& value) {
        QVERIFY(t.Locate(QStringLiteral("PK"), key, 0));
        t.Edit();
        t.FieldByName(field)->SetValue(value);
        t.Post();
    }
    static void Rename(TADOTable& t, qint64 key, const QString& name) {
        Set(t, key, QStringLiteral("NOME"), name);
    }
    // Under another item (0: the top), at the level that gives, as the tree writes a move.
    static void MoveUnder(TADOTable& t, qint64 key, qint64 parent, int level) {
        TUserActionScope action(t);
        QVERIFY(t.Locate(QStringLiteral("PK"), key, 0));
        t.Edit();
        t.FieldByName(QStringLiteral("NODE"))->SetAsInteger(parent);
        SetLevel(t, level);
        t.Post();
        if (parent == 0) return;
        QVERIFY(t.Locate(QStringLiteral("PK"), parent, 0));
        t.Edit();
        t.FieldByName(QStringLiteral("HasDependent"))->SetAsBoolean(true);
        t.Post();
    }
    static qint64 AddUnder(TADOTable& t, qint64 parent, const QString& name, int level) {
        t.Append();
        t.FieldByName(QStringLiteral("NODE"))->SetAsInteger(parent);
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(name);
        t.FieldByName(QStringLiteral("HasDependent"))->SetAsBoolean(false);
        SetLevel(t, level);
        t.Post();
        return t.FieldByName(QStringLiteral("PK"))->AsInteger();
    }
    static void SetLevel(TADOTable& t, int level) {
        const char* flags[] = {"isPrimeiro", "isSegundo", "isTerceiro"};
        for (int i = 0; i < 3; ++i)
            t.FieldByName(QLatin1String(flags[i]))->SetAsBoolean(i + 1 == level);
    }
    static void Remove(TADOTable& t, qint64 key) {
        QVERIFY(t.Locate(QStringLiteral("PK"), key, 0));
        t.Delete();
    }
    // What a copy shows of an item (null: it shows no such item).
    static QVariant Shows(TADOTable& t, qint64 key, const QString& field) {
        return t.Lookup(QStringLiteral("PK"), key, field);
    }
    // The items another user's saves collided with, when a copy saves (none: all saved).
    static QList<TCollision> Save(TADOTable& t) {
        try {
            t.UpdateBatch(arAll);
        } catch (const ESaveCollisions& e) {
            return e.Collisions;
        }
        return {};
    }
    // What the catalogue holds, read by a connection of its own (null: no such item).
    QVariant Stored(qint64 key, const QString& column) const {
        if (OnServerEngine()) {
            TPgConnection pg(Items->Path());
            const TPgResult r = pg.Exec(
                QStringLiteral("SELECT %1::text FROM Items WHERE PK=$1").arg(column), {key});
            if (r.Rows() == 0) return QVariant();
            if (r.IsNull(0, 0)) return QStringLiteral("<null>");
            const QString text = r.Text(0, 0);
            return text == QLatin1String("true")    ? QStringLiteral("1")
                   : text == QLatin1String("false") ? QStringLiteral("0")
                                                    : text;
        }
        SQLite::Database db(Items->Path().toStdString(), SQLite::OPEN_READONLY);
        SQLite::Statement q(
            db, QStringLiteral("SELECT %1 FROM Items WHERE PK=?").arg(column).toStdString());
        q.bind(1, static_cast<int64_t>(key));
        if (!q.executeStep()) return QVariant();
        if (q.getColumn(0).isNull()) return QStringLiteral("<null>");
        return QString::fromStdString(q.getColumn(0).getString());
    }
    QString Name(qint64 key) const { return Stored(key, QStringLiteral("NOME")).toString(); }
    // Where the tree's flags disagree with the items above each one (empty: they agree).
    QString UnsoundLevels(const QList<qint64>& keys) const {
        QStringList faults;
        const char* flags[] = {"isPrimeiro", "isSegundo", "isTerceiro"};
        for (qint64 key : keys) {
            if (!Stored(key, QStringLiteral("NODE")).isValid()) continue;
            int level = 1;
            for (qint64 k = Stored(key, QStringLiteral("NODE")).toLongLong(); k != 0 && level < 9;
                 k = Stored(k, QStringLiteral("NODE")).toLongLong())
                ++level;
            for (int i = 0; i < 3; ++i)
                if (Stored(key, QLatin1String(flags[i])).toString() !=
                    QLatin1String(i + 1 == level ? "1" : "0"))
                    faults
                        << QStringLiteral("%1 at level %2: %3").arg(key).arg(level).arg(flags[i]);
        }
        return faults.join(QStringLiteral("; "));
    }
    // Whether a copy shows the other's save soon, as the window's look every second would.
    static bool ShowsOthersSave(TADOTable& t) {
        return QTest::qWaitFor([&] { return t.ReloadIfChangedElsewhere(); }, WaitMs);
    }

private slots:
    void initTestCase() {
        if (!OnServerEngine() || TestServer().Running()) return;
        if (qEnvironmentVariable("CI") == QLatin1String("true"))
            QFAIL(qPrintable(TestServer().Why()));
        QSKIP(qPrintable(TestServer().Why()));
    }
    void init() { Make(Tree()); }
    void cleanup() {
        OtherTable.reset();
        OtherConnection.reset();
        Items.reset();
    }

    // A table whose rows extend the items' (their values of a catalogue's own fields): its row
    // is made with the first value, each field merged with the other's saves on its own, and a
    // collision named after the item; an item deleted takes its pending values with it.
    void extendingRowsAreMergedFieldByField() {
        const QString values = QStringLiteral("Items_Values");
        A->Connection()->Store().Save(
            {{QStringLiteral("CREATE TABLE Items_Values(ITEM bigint PRIMARY KEY REFERENCES "
                             "Items(PK) ON DELETE CASCADE, F1 text, F2 text)"),
              {}}},
            {});
        for (TADOTable* t : {A, B}) {
            t->Close();
            t->Connection()->Store().TableChanged(values);
            t->SetExtensionTables({values});
            t->Open();
        }
        const auto post = [&](TADOTable& t, qint64 item, const QString& column,
                              const QVariant& read, const QVariant& value) {
            t.Connection()->PostChanged(values, item, {column}, {read}, {value});
        };
        const auto stored = [&](qint64 item, const QString& column) -> QVariant {
            if (OnServerEngine()) {
                TPgConnection pg(Items->Path());
                const TPgResult r =
                    pg.Exec(QStringLiteral("SELECT %1 FROM items_values WHERE item=$1").arg(column),
                            {item});
                return r.Rows() == 0    ? QVariant()
                       : r.IsNull(0, 0) ? QStringLiteral("<null>")
                                        : r.Text(0, 0);
            }
            SQLite::Database db(Items->Path().toStdString(), SQLite::OPEN_READONLY);
            SQLite::Statement q(db, QStringLiteral("SELECT %1 FROM Items_Values WHERE ITEM=?")
                                        .arg(column)
                                        .toStdString());
            q.bind(1, static_cast<int64_t>(item));
            if (!q.executeStep()) return QVariant();
            return q.getColumn(0).isNull() ? QStringLiteral("<null>")
                                           : QString::fromStdString(q.getColumn(0).getString());
        };
        const auto shown = [&](TADOTable& t, qint64 item, const QString& column) -> QVariant {
            TQuery q(*t.Connection(), QStringLiteral("SELECT %1 FROM %2 WHERE ITEM=?")
                                          .arg(column, t.Connection()->Store().Source(values)));
            q.Bind(1, item);
            return q.Step() ? q.Column(0) : QVariant(QStringLiteral("<no row>"));
        };
        // Both make the row of one item, each with a field of its own: both are kept.
        post(*A, 4, QStringLiteral("F1"), QVariant(), QStringLiteral("p"));
        QCOMPARE(shown(*A, 4, QStringLiteral("F1")).toString(), QStringLiteral("p"));
        post(*B, 4, QStringLiteral("F2"), QVariant(), QStringLiteral("q"));
        QVERIFY(Save(*A).isEmpty());
        QVERIFY(Save(*B).isEmpty());
        QCOMPARE(stored(4, QStringLiteral("F1")).toString(), QStringLiteral("p"));
        QCOMPARE(stored(4, QStringLiteral("F2")).toString(), QStringLiteral("q"));
        // The same field changed by both: the second is refused, field by field, named after the
        // item; kept, it is written over the other's.
        post(*A, 4, QStringLiteral("F2"), QStringLiteral("q"), QStringLiteral("a"));
        post(*B, 4, QStringLiteral("F2"), QStringLiteral("q"), QStringLiteral("b"));
        QVERIFY(Save(*B).isEmpty());
        const QList<TCollision> collisions = Save(*A);
        QCOMPARE(collisions.size(), 1);
        QCOMPARE(collisions[0].Kind, TCollisionKind::FieldsChanged);
        QCOMPARE(collisions[0].Name, QStringLiteral("D"));
        QCOMPARE(collisions[0].Fields.size(), 1);
        QCOMPARE(collisions[0].Fields[0].Column.toUpper(), QStringLiteral("F2"));
        QCOMPARE(VarToStr(collisions[0].Fields[0].Theirs), QStringLiteral("b"));
        QVERIFY(A->Connection()->BatchPending());
        A->ResolveCollision(collisions[0].Item, true);
        QVERIFY(Save(*A).isEmpty());
        QCOMPARE(stored(4, QStringLiteral("F2")).toString(), QStringLiteral("a"));
        // Deleted with a value pending, the item takes it along; undone, both come back.
        post(*A, 3, QStringLiteral("F1"), QVariant(), QStringLiteral("gone"));
        Remove(*A, 3);
        QCOMPARE(A->Connection()->Batch().Count(), 1);
        A->UndoBatch();
        QCOMPARE(shown(*A, 3, QStringLiteral("F1")).toString(), QStringLiteral("gone"));
        Remove(*A, 3);
        QVERIFY(Save(*A).isEmpty());
        QVERIFY(!stored(3, QStringLiteral("F1")).isValid());
        QVERIFY(!A->Connection()->BatchPending());
    }

    // Changes to different items: neither waits for the other, each save writes its own.
    void differentItemsNeitherWaits() {
        Rename(*A, 1, QStringLiteral("A de um"));
        const qint64 added = AddUnder(*A, 4, QStringLiteral("novo de um"), 2);
        QCOMPARE(Shows(*B, 1, QStringLiteral("NOME")).toString(), QStringLiteral("A"));
        QVERIFY(!B->Locate(QStringLiteral("PK"), added, 0));
        QCOMPARE(B->RecordCount(), 5);
        QCOMPARE(A->RecordCount(), 6);
        Rename(*B, 2, QStringLiteral("B de outro"));
        QVERIFY(Save(*B).isEmpty());
        QVERIFY(Save(*A).isEmpty());
        QCOMPARE(Name(1), QStringLiteral("A de um"));
        QCOMPARE(Name(2), QStringLiteral("B de outro"));
        QCOMPARE(Name(added), QStringLiteral("novo de um"));
        QCOMPARE(Stored(4, QStringLiteral("HasDependent")), QVariant(QStringLiteral("1")));
    }

    // The two-copy cases: what B meets when it saves after A saved, what the catalogue then
    // holds, and what each copy shows.
    void sameFieldCollidesAndIsAnswered_data() {
        QTest::addColumn<bool>("postedFirst");  // B had posted before A saved
        QTest::addColumn<bool>("keepMine");     // B's answer
        QTest::newRow("posted, B keeps its own") << true << true;
        QTest::newRow("posted, B takes A's") << true << false;
        QTest::newRow("editing, B keeps its own") << false << true;
    }
    void sameFieldCollidesAndIsAnswered() {
        QFETCH(bool, postedFirst);
        QFETCH(bool, keepMine);
        QVERIFY(B->Locate(QStringLiteral("PK"), 3, 0));
        B->Edit();
        B->FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("C de B"));
        if (postedFirst) B->Post();
        Rename(*A, 3, QStringLiteral("C de A"));
        QVERIFY(Save(*A).isEmpty());
        const QList<TCollision> collisions = Save(*B);
        QCOMPARE(collisions.size(), 1);
        const TCollision& c = collisions.first();
        QCOMPARE(c.Item.second, 3LL);
        QCOMPARE(c.Name, QStringLiteral("C de B"));
        QCOMPARE(c.Kind, TCollisionKind::FieldsChanged);
        QCOMPARE(c.Fields.size(), 1);
        QCOMPARE(c.Fields.first().Column, QStringLiteral("NOME"));
        QCOMPARE(c.Fields.first().Theirs.toString(), QStringLiteral("C de A"));
        QCOMPARE(c.Fields.first().Yours.toString(), QStringLiteral("C de B"));
        // Nothing of B's is written, nothing of it lost.
        QCOMPARE(Name(3), QStringLiteral("C de A"));
        QVERIFY(B->Connection()->BatchPending());
        QCOMPARE(Shows(*B, 3, QStringLiteral("NOME")).toString(), QStringLiteral("C de B"));
        B->ResolveCollision(c.Item, keepMine);
        QVERIFY(Save(*B).isEmpty());
        QVERIFY(!B->Connection()->BatchPending());
        const QString stays = keepMine ? QStringLiteral("C de B") : QStringLiteral("C de A");
        QCOMPARE(Name(3), stays);
        QCOMPARE(Shows(*B, 3, QStringLiteral("NOME")).toString(), stays);
        if (keepMine) QVERIFY(ShowsOthersSave(*A));
        QCOMPARE(Shows(*A, 3, QStringLiteral("NOME")).toString(), stays);
    }

    // Another user's change to another field of the same item is kept, not written over.
    void differentFieldsMerge() {
        Rename(*B, 3, QStringLiteral("C de B"));
        Set(*A, 3, QStringLiteral("DESCRICAO"), QStringLiteral("descrição de A"));
        QVERIFY(Save(*A).isEmpty());
        // B's pending item shows A's description beside its own name.
        QVERIFY(ShowsOthersSave(*B));
        QCOMPARE(Shows(*B, 3, QStringLiteral("DESCRICAO")).toString(),
                 QStringLiteral("descrição de A"));
        QCOMPARE(Shows(*B, 3, QStringLiteral("NOME")).toString(), QStringLiteral("C de B"));
        QVERIFY(Save(*B).isEmpty());
        QCOMPARE(Name(3), QStringLiteral("C de B"));
        QCOMPARE(Stored(3, QStringLiteral("DESCRICAO")).toString(),
                 QStringLiteral("descrição de A"));
    }

    // An edit of an item another user deleted is told, not written, and the item stays deleted.
    void editOfADeletedItemIsTold() {
        Set(*B, 4, QStringLiteral("DESCRICAO"), QStringLiteral("texto de B"));
        Remove(*A, 4);
        QVERIFY(Save(*A).isEmpty());
        const QList<TCollision> collisions = Save(*B);
        QCOMPARE(collisions.size(), 1);
        QCOMPARE(collisions.first().Kind, TCollisionKind::DeletedByOther);
        QVERIFY(!Stored(4, QStringLiteral("NOME")).isValid());
        B->ResolveCollision(collisions.first().Item, false);
        QVERIFY(!B->Connection()->BatchPending());
        QVERIFY(!Shows(*B, 4, QStringLiteral("NOME")).isValid());
    }

    // A new item under a parent another user deleted is not written (it would hang from
    // nothing): told, and placed at the top when the user says so.
    void newChildUnderADeletedParent() {
        const qint64 added = AddUnder(*B, 4, QStringLiteral("filho de D"), 2);
        Remove(*A, 4);
        QVERIFY(Save(*A).isEmpty());
        const QList<TCollision> collisions = Save(*B);
        QCOMPARE(collisions.size(), 1);
        QCOMPARE(collisions.first().Kind, TCollisionKind::ParentGone);
        QCOMPARE(collisions.first().Name, QStringLiteral("filho de D"));
        QVERIFY(!Stored(added, QStringLiteral("NOME")).isValid());
        B->ResolveCollision(collisions.first().Item, true, true);
        QVERIFY(Save(*B).isEmpty());
        QCOMPARE(Stored(added, QStringLiteral("NODE")).toString(), QStringLiteral("0"));
        QCOMPARE(Stored(added, QStringLiteral("isPrimeiro")).toString(), QStringLiteral("1"));
        QCOMPARE(Stored(added, QStringLiteral("isSegundo")).toString(), QStringLiteral("0"));
    }

    // A new item under a parent another user moved takes the level its parent has now.
    void newChildUnderAMovedParent() {
        const qint64 added = AddUnder(*B, 4, QStringLiteral("filho de D"), 2);
        MoveUnder(*A, 4, 1, 2);
        QVERIFY(Save(*A).isEmpty());
        QVERIFY(Save(*B).isEmpty());
        QCOMPARE(Stored(added, QStringLiteral("NODE")).toString(), QStringLiteral("4"));
        QCOMPARE(Stored(added, QStringLiteral("isSegundo")).toString(), QStringLiteral("0"));
        QCOMPARE(Stored(added, QStringLiteral("isTerceiro")).toString(), QStringLiteral("1"));
        QCOMPARE(Stored(4, QStringLiteral("HasDependent")).toString(), QStringLiteral("1"));
    }

    // One copy's work, in the order the user did it, whatever an item was touched for first:
    // every step is saved and the tree's flags follow from where each item ends.
    void oneCopysWorkIsSavedInAnyOrder() {
        struct TCase {
            const char* Name;
            std::function<void()> Work;
            std::function<void()> Expect;
        };
        qint64 added = 0;
        const QList<TCase> cases{
            {"moved under an item made after it was renamed",
             [&] {
                 Rename(*A, 3, QStringLiteral("C renomeado"));
                 added = AddUnder(*A, 4, QStringLiteral("novo"), 2);
                 MoveUnder(*A, 3, added, 3);
             },
             [&] {
                 QCOMPARE(Stored(3, QStringLiteral("NODE")).toLongLong(), added);
                 QCOMPARE(Name(3), QStringLiteral("C renomeado"));
             }},
            {"an item deleted after the one below it",
             [&] {
                 Rename(*A, 2, QStringLiteral("B renomeado"));
                 Remove(*A, 5);
                 Remove(*A, 2);
             },
             [&] {
                 QVERIFY(!Stored(2, QStringLiteral("NOME")).isValid());
                 QVERIFY(!Stored(5, QStringLiteral("NOME")).isValid());
                 QCOMPARE(Stored(1, QStringLiteral("HasDependent")).toString(),
                          QStringLiteral("1"));
             }},
            {"an item at the last level moved to the top, then a new one under it",
             [&] {
                 MoveUnder(*A, 5, 0, 1);
                 added = AddUnder(*A, 5, QStringLiteral("novo"), 2);
             },
             [&] { QCOMPARE(Stored(added, QStringLiteral("NODE")).toLongLong(), 5LL); }},
            {"moved at its level under an item moved up",
             [&] {
                 MoveUnder(*A, 3, 0, 1);  // C to the top
                 MoveUnder(*A, 2, 3, 2);  // B, and E below it, under C: the levels they had
             },
             [&] { QCOMPARE(Stored(2, QStringLiteral("NODE")).toLongLong(), 3LL); }},
        };
        for (const TCase& c : cases) {
            Make(Tree());
            added = 0;
            c.Work();
            const QList<TCollision> collisions = Save(*A);
            QVERIFY2(collisions.isEmpty(), c.Name);
            QVERIFY2(!A->Connection()->BatchPending(), c.Name);
            c.Expect();
            const QString unsound = UnsoundLevels({1, 2, 3, 4, 5, added});
            QVERIFY2(unsound.isEmpty(),
                     qPrintable(QString::fromLatin1(c.Name) + QStringLiteral(": ") + unsound));
        }
    }

    // Each moves an item under the other's: the second would make a loop, and is refused.
    void moveAgainstMove() {
        MoveUnder(*A, 4, 3, 3);  // D under C
        MoveUnder(*B, 3, 4, 2);  // C under D
        QVERIFY(Save(*A).isEmpty());
        const QList<TCollision> collisions = Save(*B);
        QCOMPARE(collisions.size(), 1);
        QCOMPARE(collisions.first().Item.second, 3LL);
        QCOMPARE(collisions.first().Kind, TCollisionKind::MoveRefused);
        QCOMPARE(Stored(4, QStringLiteral("NODE")).toString(), QStringLiteral("3"));
        QCOMPARE(Stored(3, QStringLiteral("NODE")).toString(), QStringLiteral("1"));
        QCOMPARE(Stored(3, QStringLiteral("HasDependent")).toString(), QStringLiteral("1"));
        QCOMPARE(Stored(4, QStringLiteral("HasDependent")).toString(), QStringLiteral("0"));
        QCOMPARE(Stored(4, QStringLiteral("isTerceiro")).toString(), QStringLiteral("1"));
    }

    // Twenty edits against one: the one that collides is left out, alone; the rest is saved.
    void aLargeBatchLosesOnlyWhatCollides() {
        QList<TTestItem> items;
        for (int k = 1; k <= 20; ++k) items << TTestItem{k, 0, QStringLiteral("item %1").arg(k)};
        Make(items);
        for (int k = 1; k <= 20; ++k) Rename(*B, k, QStringLiteral("de B %1").arg(k));
        Rename(*A, 7, QStringLiteral("de A"));
        Set(*A, 8, QStringLiteral("DESCRICAO"), QStringLiteral("de A"));
        QVERIFY(Save(*A).isEmpty());
        const QList<TCollision> collisions = Save(*B);
        QCOMPARE(collisions.size(), 1);
        QCOMPARE(collisions.first().Item.second, 7LL);
        for (int k = 1; k <= 20; ++k)
            QCOMPARE(Name(k), k == 7 ? QStringLiteral("de A") : QStringLiteral("de B %1").arg(k));
        QCOMPARE(Stored(8, QStringLiteral("DESCRICAO")).toString(), QStringLiteral("de A"));
        QCOMPARE(B->Connection()->Batch().Count(), 1);
    }

    // A save is announced to the other copy, which shows it and stays on its record.
    void othersSavesAreAnnounced() {
        QVERIFY(B->Locate(QStringLiteral("PK"), 4, 0));
        QVERIFY(!B->ReloadIfChangedElsewhere());
        Rename(*A, 4, QStringLiteral("D novo"));
        QVERIFY(!B->ReloadIfChangedElsewhere());  // not saved yet
        A->UpdateBatch(arAll);
        QVERIFY(ShowsOthersSave(*B));
        QCOMPARE(B->FieldByName(QStringLiteral("NOME"))->AsString(), QStringLiteral("D novo"));
        if (OnServerEngine()) QVERIFY(!A->ReloadIfChangedElsewhere());  // its own save: no news
    }

    // Undo and redo walk the user's actions since the last save; a move is one action.
    void undoAndRedoWalkTheActions() {
        Rename(*B, 3, QStringLiteral("C primeiro"));
        MoveUnder(*B, 4, 3, 3);
        QVERIFY(B->Connection()->CanUndo());
        B->UndoBatch();  // the move, whole
        QCOMPARE(Shows(*B, 4, QStringLiteral("NODE")).toLongLong(), 0LL);
        QCOMPARE(Shows(*B, 3, QStringLiteral("NOME")).toString(), QStringLiteral("C primeiro"));
        QCOMPARE(Shows(*B, 3, QStringLiteral("HasDependent")).toBool(), false);
        B->UndoBatch();  // the rename
        QCOMPARE(Shows(*B, 3, QStringLiteral("NOME")).toString(), QStringLiteral("C"));
        QVERIFY(!B->Connection()->CanUndo());
        QVERIFY(!B->Connection()->BatchPending());
        B->RedoBatch();
        B->RedoBatch();
        QVERIFY(!B->Connection()->CanRedo());
        QCOMPARE(Shows(*B, 4, QStringLiteral("NODE")).toLongLong(), 3LL);
        QVERIFY(Save(*B).isEmpty());
        QVERIFY(!B->Connection()->CanUndo());  // a save empties the history
        QCOMPARE(Stored(4, QStringLiteral("NODE")).toString(), QStringLiteral("3"));
        QCOMPARE(Name(3), QStringLiteral("C primeiro"));
    }

    // The server goes away in the middle of the work: the request then sent says the connection
    // was lost, nothing pending is lost, and the next save writes everything once.
    void anOutageLosesNothing_data() {
        QTest::addColumn<QString>("outage");
        QTest::newRow("server stopped") << QStringLiteral("restart");
        QTest::newRow("session ended by the server") << QStringLiteral("terminate");
    }
    void anOutageLosesNothing() {
        if (!OnServerEngine()) QSKIP("a server's outage; a file's faults are in tst_adotable");
        QFETCH(QString, outage);
        Rename(*A, 1, QStringLiteral("antes"));
        const qint64 added = AddUnder(*A, 4, QStringLiteral("novo antes"), 2);
        if (outage == QLatin1String("restart")) {
            QVERIFY(TestServer().Restart());
        } else {
            TPgConnection admin(Items->Path());
            admin.Exec(
                QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                               "WHERE datname = current_database() AND pid <> "
                               "pg_backend_pid()"));
        }
        try {
            Rename(*A, 2, QStringLiteral("depois"));
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("lost")), qPrintable(e.Message()));
            QVERIFY2(!e.Message().contains(QLatin1String(TThrowAwayServer::Password)),
                     qPrintable(e.Message()));
            A->Cancel();
            Rename(*A, 2, QStringLiteral("depois"));
        }
        QVERIFY(A->Connection()->BatchPending());
        QCOMPARE(Shows(*A, 1, QStringLiteral("NOME")).toString(), QStringLiteral("antes"));
        QVERIFY(Save(*A).isEmpty());
        QCOMPARE(Name(1), QStringLiteral("antes"));
        QCOMPARE(Name(2), QStringLiteral("depois"));
        QCOMPARE(Name(added), QStringLiteral("novo antes"));
        // The other copy finds the connection lost at its next request, then looks again.
        try {
            (void)Shows(*B, 2, QStringLiteral("NOME"));
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("lost")), qPrintable(e.Message()));
        }
        QVERIFY(ShowsOthersSave(*B));
        QCOMPARE(Shows(*B, 2, QStringLiteral("NOME")).toString(), QStringLiteral("depois"));
    }

    // The server stops answering without closing the connection (its process frozen, a cable
    // pulled): the request is given up a little after the server's own timeout, as a lost
    // connection, and the work pending stays.
    void aSilentServerIsGivenUp() {
        if (!OnServerEngine()) QSKIP("a silent server is a server's");
        TPgConnection admin(Items->Path());
        const QString others = QStringLiteral(
            "SELECT pid FROM pg_stat_activity WHERE datname = current_database() AND pid <> "
            "pg_backend_pid()");
        QSet<qint64> before;
        const TPgResult seen = admin.Exec(others);
        for (int i = 0; i < seen.Rows(); ++i) before.insert(seen.Integer(i, 0));
        TADOConnection connection;
        Items->Prepare(connection);
        connection.ServerTimeoutSeconds = 1;
        TADOTable c;
        OpenAnother(connection, c);
        Rename(c, 3, QStringLiteral("C antes"));
        qint64 backend = 0;
        const TPgResult now = admin.Exec(others);
        for (int i = 0; i < now.Rows(); ++i)
            if (!before.contains(now.Integer(i, 0))) backend = now.Integer(i, 0);
        QVERIFY(backend > 0);
        QCOMPARE(::kill(pid_t(backend), SIGSTOP), 0);
        QElapsedTimer waited;
        waited.start();
        QString message;
        try {
            Rename(c, 2, QStringLiteral("B depois"));
        } catch (const EDatabaseError& e) {
            message = e.Message();
        }
        ::kill(pid_t(backend), SIGCONT);
        QVERIFY2(message.contains(QStringLiteral("lost")), qPrintable(message));
        QVERIFY2(waited.elapsed() < 60000, "given up long after the server's own limit");
        c.Cancel();
        Rename(c, 2, QStringLiteral("B depois"));
        QVERIFY(Save(c).isEmpty());
        QCOMPARE(Name(3), QStringLiteral("C antes"));
        QCOMPARE(Name(2), QStringLiteral("B depois"));
    }

    // The reply to a save's commit is lost on the way: the save is not known to have happened,
    // everything stays pending, and saving again writes nothing twice and reports no collision.
    void aLostReplyWritesNothingTwice() {
        if (!OnServerEngine()) QSKIP("a reply lost on the network is a server's");
        TReplyDropProxy proxy(TestServer().SocketFolder());
        QVERIFY(proxy.Running());
        // A third copy, through the go-between.
        QString address = Items->Path();
        address.replace(QRegularExpression(QStringLiteral("host=[^&]*")),
                        QStringLiteral("host=") + proxy.Folder());
        TADOConnection connection;
        Items->Prepare(connection);
        connection.ConnectionString = QStringLiteral("Data Source=") + address + u';';
        TADOTable c;
        OpenAnother(connection, c);
        Rename(c, 3, QStringLiteral("C de longe"));
        const qint64 added = AddUnder(c, 4, QStringLiteral("novo de longe"), 2);
        Remove(c, 5);
        proxy.DropNextCommitReply();
        try {
            c.UpdateBatch(arAll);
            QFAIL("a save whose reply was lost was reported done");
        } catch (const EDatabaseError& e) {
            QVERIFY2(e.Message().contains(QStringLiteral("not known")), qPrintable(e.Message()));
        }
        QVERIFY(proxy.Dropped());
        QVERIFY(connection.BatchPending());
        QCOMPARE(Name(3), QStringLiteral("C de longe"));  // it was done
        QVERIFY(Save(c).isEmpty());                       // and done again, harmlessly
        QVERIFY(!connection.BatchPending());
        QCOMPARE(Name(3), QStringLiteral("C de longe"));
        QCOMPARE(Name(added), QStringLiteral("novo de longe"));
        QVERIFY(!Stored(5, QStringLiteral("NOME")).isValid());
        TPgConnection check(Items->Path());
        QCOMPARE(check
                     .Exec(QStringLiteral("SELECT count(*) FROM Items WHERE NOME = $1"),
                           {QStringLiteral("novo de longe")})
                     .Integer(0, 0),
                 1LL);
    }
};

QTEST_GUILESS_MAIN(TestSharedCatalogue)
#include "tst_shared_catalogue.moc"
