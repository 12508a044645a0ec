// The node index and the key routines the tree rests on.

#include <QtTest>

#include "platform/db/DBTypes.h"
#include "tree/DTCommon.h"
#include "tree/DTDBTreeView.h"
#include "tree/DTNodeList.h"

// Exercises the sorted index from key text to tree nodes, then the static routines that split,
// join and compare keys of several fields. Qt Test runs each slot ending in _data first and then
// its partner once for every row. The list tests hand raw node pointers to a list on the stack:
// the node holds the entry made for it, while the list only refers to it, so an entry outlives its
// removal from the list. No state passes from one test to the next.
class TestNodeIndex : public QObject {
    Q_OBJECT
private slots:
    void orderIsOrdinal_data() {
        QTest::addColumn<QStringList>("inserted");
        QTest::addColumn<QStringList>("sorted");
        // Keys compare as text, not as numbers: "10" is a prefix of "100" and so comes first, and
        // "9" comes last because '9' is greater than '1'.
        QTest::newRow("numbers as text")
            << QStringList{"9", "10", "100"} << QStringList{"10", "100", "9"};
        QTest::newRow("prefix first") << QStringList{"ab", "a"} << QStringList{"a", "ab"};
        // 'B' is U+0042 and 'a' is U+0061, so code order puts the capital first; a comparison that
        // ignores case would reverse the two.
        QTest::newRow("capitals first") << QStringList{"a", "B"} << QStringList{"B", "a"};
        QTest::newRow("descending")
            << QStringList{"5", "4", "3", "2", "1"} << QStringList{"1", "2", "3", "4", "5"};
        // 'é' is U+00E9, above 'z' at U+007A. Sorting by locale would place it next to 'e' and
        // fail here.
        QTest::newRow("accents after ascii")
            << QStringList{"é", "e", "z"} << QStringList{"e", "z", "é"};
    }
    void orderIsOrdinal() {
        QFETCH(QStringList, inserted);
        QFETCH(QStringList, sorted);
        TDTNodeList list;
        // The vector holds pointers, so the nodes keep their addresses while it grows; the list is
        // given those addresses.
        std::vector<std::unique_ptr<TVirtualNode>> nodes;
        for (const QString& key : inserted) {
            nodes.push_back(std::make_unique<TVirtualNode>());
            list.InsertItem(key, nodes.back().get());
        }
        QStringList got;
        for (const TDTNodeItem* item : list.Items()) got << item->Key();
        QCOMPARE(got, sorted);
        // Search returns a position, so lookup has to agree with the stored order: in the first
        // row "9" is found at 2.
        for (int i = 0; i < sorted.size(); ++i) QCOMPARE(list.Search(sorted[i]), i);
    }

    void emptyDuplicateAndDelete() {
        TDTNodeList list;
        QCOMPARE(list.Search(QStringLiteral("1")), -1);
        QVERIFY(!list.NodeByID(QStringLiteral("1")));
        TVirtualNode seven, eight, other;
        TDTNodeItem* entry = list.InsertItem(QStringLiteral("7"), &seven);
        QCOMPARE(seven.Data.get(), entry);  // the node keeps its entry
        list.InsertItem(QStringLiteral("8"), &eight);
        // QFAIL leaves the test, so going on past the handler proves that the exception was
        // thrown.
        try {
            list.InsertItem(QStringLiteral("7"), &other);
            QFAIL("a duplicate key went in");
        } catch (const EDatabaseError& e) {
            QCOMPARE(e.Message(), QStringLiteral("Duplicate list Key 7"));
        }
        QVERIFY(!other.Data);  // nothing was made for the refused key
        // The refused insert changes nothing: the count stays at two and key 7 still leads to the
        // first node.
        QCOMPARE(list.Count(), 2);
        QCOMPARE(list.NodeByID(QStringLiteral("7")), &seven);
        // Deleting a key that is not there is silently accepted.
        list.DeleteItem(QStringLiteral("absent"));
        QCOMPARE(list.Count(), 2);
        list.DeleteItem(QStringLiteral("8"));
        QCOMPARE(list.Count(), 1);
        QCOMPARE(static_cast<TDTNodeItem*>(eight.Data.get())->Key(),
                 QStringLiteral("8"));  // forgotten, not freed
        list.Clear();
        QCOMPARE(list.Count(), 0);
        // Clear also forgets entries without taking them from their nodes.
        QVERIFY(seven.Data);
    }

    void splitText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("tokens");
        QTest::newRow("two") << "a;b" << QStringList{"a", "b"};
        // A separator closes the token before it and opens no new one at the end of the text, so
        // "a;" gives one token and ";" gives one empty token. Empty tokens at the start or in the
        // middle are kept.
        QTest::newRow("trailing") << "a;" << QStringList{"a"};
        QTest::newRow("leading") << ";a" << QStringList{"", "a"};
        QTest::newRow("middle empty") << "a;;b" << QStringList{"a", "", "b"};
        QTest::newRow("empty") << "" << QStringList{};
        QTest::newRow("separator only") << ";" << QStringList{""};
    }
    void splitText() {
        QFETCH(QString, text);
        QFETCH(QStringList, tokens);
        QCOMPARE(SplitText(text, QLatin1Char(';')), tokens);
    }

    void keyConversions() {
        QCOMPARE(TDTDBTreeView::KeyToVarArray(QStringLiteral("42")),
                 QVariant(QStringLiteral("42")));
        QCOMPARE(TDTDBTreeView::KeyToVarArray(QStringLiteral("3;x")),
                 QVariant(QVariantList{"3", "x"}));
        // With nothing after the separator this counts as a single value and comes back whole,
        // semicolon included, not as a list.
        QCOMPARE(TDTDBTreeView::KeyToVarArray(QStringLiteral("5;")),
                 QVariant(QStringLiteral("5;")));
        // Empty text becomes an empty list, not an empty string.
        QCOMPARE(TDTDBTreeView::KeyToVarArray(QString()), QVariant(QVariantList{}));
        QCOMPARE(TDTDBTreeView::VarArrayToKey(QVariant(7)), QStringLiteral("7"));
        QCOMPARE(TDTDBTreeView::VarArrayToKey(QVariant()), QString());
        QCOMPARE(TDTDBTreeView::VarArrayToKey(QVariantList{1, 2, 3}), QStringLiteral("1;2;3"));
        // An absent last part does not match "2", yet an empty part between two separators does,
        // as the "1;;3" case below shows.
        QVERIFY(!SameKeyText(QStringLiteral("1;2"), QStringLiteral("1;")));
        QVERIFY(SameKeyText(QStringLiteral("1;"), QStringLiteral("1")));
        QVERIFY(SameKeyText(QStringLiteral("1;;3"), QStringLiteral("1;2;3")));
        QVERIFY(SameKeyText(QString(), QString()));
        QVERIFY(SameKeyValue(5, 5));
        // A list of one value and the bare value are different keys; inside lists, the number 1
        // and the text "1" are equal.
        QVERIFY(!SameKeyValue(QVariantList{5}, 5));
        QVERIFY(SameKeyValue(QVariantList{1, QStringLiteral("a")},
                             QVariantList{QStringLiteral("1"), QStringLiteral("a")}));
        QVERIFY(!SameKeyValue(QVariantList{1, 2}, QVariantList{1, 2, 3}));
        QVERIFY(!SameKeyValue(QStringLiteral("x"), 5));  // the failed comparison is swallowed
        QCOMPARE(FormatResource(DTResources::SParentNotFound,
                                {QStringLiteral("PK"), QStringLiteral("9")}),
                 QStringLiteral("Íå ìîãó íàéòè ðîäèòåëÿ (PK=9). Íàðóøåíà ñòðóêòóðà òàáëèöû."));
    }
};

QTEST_GUILESS_MAIN(TestNodeIndex)
#include "tst_nodeindex.moc"
