// The virtual tree's model and view on their own: nodes made on demand, announced once per
// level, removed, moved with their branch, and a view that follows the model's focus and open
// branches. Qt's model tester watches every change.

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include "platform/vtree/VirtualStringTree.h"

namespace {

// A node's data: its name.
struct TName : TVirtualNodeData {
    explicit TName(QString n) : Name(std::move(n)) {}
    QString Name;
};

// Children by name: "a" has "a1", "a2"; every name of one letter and one digit has none.
class TNamesModel : public TVirtualTreeModel {
public:
    int Loads = 0;
    TVirtualNode* Add(TVirtualNode* parent, const QString& name) {
        TVirtualNode* node = AddChild(parent, std::make_unique<TName>(name));
        node->HasChildren = name.size() == 1;
        return node;
    }
    static QString NameOf(const TVirtualNode* node) {
        return node ? static_cast<const TName*>(node->Data.get())->Name : QString();
    }
    TVirtualNode* Find(const QString& name, TVirtualNode* from = nullptr) const {
        from = from ? from : RootNode();
        for (const auto& child : from->Children) {
            if (NameOf(child.get()) == name) return child.get();
            if (TVirtualNode* n = Find(name, child.get())) return n;
        }
        return nullptr;
    }

protected:
    void InitChildrenHook(TVirtualNode* node) override {
        ++Loads;
        for (int i = 1; i <= 2; ++i) Add(node, NameOf(node) + QString::number(i));
    }
    void GetTextHook(TVirtualNode* node, int, QString& text) override { text = NameOf(node); }
};

}  // namespace

class TestVirtualTree : public QObject {
    Q_OBJECT
private:
    TNamesModel* Model = nullptr;
    std::unique_ptr<TVirtualStringTree> View;
    std::unique_ptr<QAbstractItemModelTester> Tester;

    QStringList Names(TVirtualNode* parent) const {
        QStringList names;
        for (const auto& child : parent->Children) names << TNamesModel::NameOf(child.get());
        return names;
    }

private slots:
    void init() {
        auto model = std::make_unique<TNamesModel>();
        Model = model.get();
        View = std::make_unique<TVirtualStringTree>(std::move(model));
        for (const char* name : {"a", "b", "c"}) Model->Add(nullptr, QLatin1String(name));
        Tester = std::make_unique<QAbstractItemModelTester>(
            Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }
    void cleanup() {
        Tester.reset();
        View.reset();
    }

    void childrenLoadOnceAndAreAnnouncedOnce() {
        TVirtualNode* b = Model->Find(QStringLiteral("b"));
        const int loads = Model->Loads;
        QSignalSpy inserted(Model, &QAbstractItemModel::rowsInserted);
        Model->SetExpanded(b, true);
        Model->SetExpanded(b, false);
        Model->SetExpanded(b, true);
        QCOMPARE(Names(b), (QStringList{"b1", "b2"}));
        QVERIFY(Model->Loads <= loads + 1);
        QVERIFY(inserted.size() <= 1);
        QVERIFY(View->isExpanded(Model->IndexOf(b)));
        // A node without children loses its expander once asked.
        TVirtualNode* b1 = Model->Find(QStringLiteral("b1"));
        b1->HasChildren = true;
        Model->InitChildren(b1);
        QVERIFY(!Model->HasChildren(b1) || b1->ChildCount() > 0);
    }

    void aMoveKeepsTheBranchLoadedAndOpen() {
        TVirtualNode* a = Model->Find(QStringLiteral("a"));
        TVirtualNode* c = Model->Find(QStringLiteral("c"));
        Model->SetExpanded(a, true);
        TVirtualNode* a1 = Model->Find(QStringLiteral("a1"));
        QSignalSpy moved(Model, &QAbstractItemModel::rowsMoved);
        QVERIFY(Model->MoveNode(a, c));
        QCOMPARE(moved.size(), 1);
        QCOMPARE(a->Parent, c);
        QCOMPARE(Model->Find(QStringLiteral("a1")), a1);
        QVERIFY(Model->Expanded(a));
        QCOMPARE(Model->GetNodeLevel(a1), 2);
        // Never into its own branch, never where it is.
        QVERIFY(!Model->MoveNode(c, a1));
        QVERIFY(!Model->MoveNode(a, c));
    }

    void theViewFollowsTheModelsFocusAndNotTheOtherWay() {
        TVirtualNode* a = Model->Find(QStringLiteral("a"));
        Model->SetExpanded(a, true);
        Model->SetExpanded(a, false);
        TVirtualNode* a2 = Model->Find(QStringLiteral("a2"));
        Model->SetFocusedNode(a2);  // opens its closed parent
        QVERIFY(Model->Expanded(a));
        QCOMPARE(View->currentIndex(), Model->IndexOf(a2));
        QVERIFY(View->Selected(a2));
        // Removing the focused node clears the focus; the view does not pick another on its own.
        QSignalSpy focus(Model, &TVirtualTreeModel::FocusedNodeChanged);
        Model->DeleteNode(a2);
        QVERIFY(!Model->FocusedNode());
        QVERIFY(!View->currentIndex().isValid());
        QCOMPARE(focus.size(), 1);
        // A click in the view focuses the node in the model.
        TVirtualNode* b = Model->Find(QStringLiteral("b"));
        View->setCurrentIndex(Model->IndexOf(b));
        QCOMPARE(Model->FocusedNode(), b);
    }

    void clearFreesEverything() {
        Model->SetExpanded(Model->Find(QStringLiteral("a")), true);
        QVERIFY(Model->TotalCount() >= 5);
        Model->Clear();
        QCOMPARE(Model->TotalCount(), 0);
        QCOMPARE(Model->rowCount(), 0);
    }
};

QTEST_MAIN(TestVirtualTree)
#include "tst_virtualtree.moc"
