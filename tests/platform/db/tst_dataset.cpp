// The data-set model itself: field conversions, variants, filters, connection strings and
// the notifications each operation sends.

#include <QtTest>

#include "platform/db/ADOConnection.h"
#include "platform/db/DataSource.h"
#include "platform/db/FilterText.h"
#include "platform/db/ItemTableFixture.h"
#include "platform/db/RecoveryJournal.h"

namespace {
// Turns each notification into a short word in Events, so that a test can compare both which ones
// came and their order.
class TRecordingLink : public TDataLink {
public:
    QStringList Events;

protected:
    void ActiveStateChanged() override { Events << QStringLiteral("active"); }
    void DataSetContentChanged() override { Events << QStringLiteral("changed"); }
    void DataSetCursorMoved() override { Events << QStringLiteral("scrolled"); }
    void RecordFieldChanged(TField* f) override {
        // A null field means that the record as a whole has changed, not one value in it.
        Events << (f ? QStringLiteral("field:") + f->FieldName() : QStringLiteral("record"));
    }
    void EditingStateChanged() override { Events << QStringLiteral("state"); }
};
}  // namespace

class TestDataSet : public QObject {
    Q_OBJECT
private:
    // A and D at the top, B and C under A, E under B.
    static QList<TTestItem> SmallTree() {
        return {{1, 0, QStringLiteral("A")},
                {2, 1, QStringLiteral("B")},
                {3, 1, QStringLiteral("C")},
                {4, 0, QStringLiteral("D")},
                {5, 2, QStringLiteral("E")}};
    }

private slots:

    // Each row gives a field type, a size and an input. An invalid result stands for a refusal
    // only when the input is valid; the null row has both invalid and expects null back.
    void fieldConversion_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("size");
        QTest::addColumn<QVariant>("input");
        QTest::addColumn<QVariant>("stored");  // invalid: refused
        QTest::newRow("smallint from text")
            << int(ftSmallint) << 0 << QVariant("12") << QVariant(12LL);
        QTest::newRow("smallint at 32767")
            << int(ftSmallint) << 0 << QVariant(32767) << QVariant(32767LL);
        QTest::newRow("smallint above 32767")
            << int(ftSmallint) << 0 << QVariant(32768) << QVariant();
        QTest::newRow("smallint from letters")
            << int(ftSmallint) << 0 << QVariant("x1") << QVariant();
        QTest::newRow("boolean from 1") << int(ftBoolean) << 0 << QVariant(1) << QVariant(true);
        QTest::newRow("boolean from text")
            << int(ftBoolean) << 0 << QVariant("False") << QVariant(false);
        // These letters take two bytes each in UTF-8, so the row passes only if the limit of 100
        // counts characters and not the 200 bytes.
        QTest::newRow("text of 100")
            << int(ftWideString) << 100 << QVariant(QString(100, QChar(0xE1)))
            << QVariant(QString(100, QChar(0xE1)));
        QTest::newRow("text of 101")
            << int(ftWideString) << 100 << QVariant(QString(101, 'a')) << QVariant();
        QTest::newRow("null stays null") << int(ftSmallint) << 0 << QVariant() << QVariant();
    }
    void fieldConversion() {
        QFETCH(int, type);
        QFETCH(int, size);
        QFETCH(QVariant, input);
        QFETCH(QVariant, stored);
        // The data set is never opened and has no connection: conversion depends only on the type
        // and size of the field.
        TDataSet ds;
        TField* f = ds.AddField(QStringLiteral("F"), TFieldType(type), size);
        if (!stored.isValid() && input.isValid()) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, f->Convert(input));
            return;
        }
        QCOMPARE(f->Convert(input), stored);
    }

    void variants() {
        QCOMPARE(VarToStr(QVariant()), QString());
        QCOMPARE(VarToStr(QVariant(-42LL)), QStringLiteral("-42"));
        // Comparison goes by value: the width of an integer does not matter, and a number equals
        // its text. Null is the exception, being different from 0, and it has no boolean value
        // either, so asking for one throws.
        QVERIFY(VarSameValue(QVariant(5), QVariant(5LL)));
        QVERIFY(VarSameValue(QVariant(5), QVariant("5")));
        QVERIFY(!VarSameValue(QVariant(), QVariant(0)));
        QVERIFY_THROWS_EXCEPTION(EVariantError, VarToBoolean(QVariant()));
    }

    void filterText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("parsed");  // "F=V;F=V", empty: refused
        QTest::newRow("one") << "(NODE=5)"
                             << "NODE=5";
        QTest::newRow("two") << "(A=1)AND(B=2)"
                             << "A=1;B=2";
        QTest::newRow("nested with blank") << "(X=1) AND(NODE=5)"
                                           << "X=1;NODE=5";
        QTest::newRow("bare") << "NODE = 0"
                              << "NODE=0";
        // Inside quotes a doubled quote stands for one, and parentheses are ordinary text that
        // must not close the condition.
        QTest::newRow("quoted") << "(NOME='O''Neil (x)')"
                                << "NOME=O'Neil (x)";
        // A valid beginning is not enough: the whole text has to be conditions joined by AND, or
        // nothing of it is accepted.
        QTest::newRow("sql injection") << "(NODE=1) OR 1=1"
                                       << "";
        QTest::newRow("unclosed") << "(NODE=1"
                                  << "";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("comment") << "(NODE=1);DROP TABLE Processing"
                                 << "";
    }
    void filterText() {
        QFETCH(QString, text);
        QFETCH(QString, parsed);
        // An empty text is itself one of the refused inputs, so "no filter" cannot be expressed
        // through the parser.
        if (parsed.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(EDatabaseError, ParseFilterText(text));
            return;
        }
        QStringList got;
        for (const TFilterCondition& c : ParseFilterText(text))
            got << c.FieldName + QLatin1Char('=') + c.Value;
        QCOMPARE(got.join(QLatin1Char(';')), parsed);
    }

    void notifications() {
        TItemTableFixture items(SmallTree());
        TADOTable& t = items.Table;
        TDataSource source(&t);
        TRecordingLink link;
        // Attached before the table opens, because the opening is the first notification checked.
        link.SetDataSource(&source);
        t.Open();
        QCOMPARE(link.Events, QStringList{"active"});
        // Compares and then clears, so each call covers just the events since the previous one. An
        // operation added between two calls needs an expectation of its own.
        auto expect = [&](const QStringList& events) {
            QCOMPARE(link.Events, events);
            link.Events.clear();
        };
        link.Events.clear();
        t.Next();
        expect({"scrolled"});
        t.Edit();
        expect({"state", "record"});
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("B2"));
        expect({"field:NOME"});
        t.Post();
        expect({"state", "changed"});
        t.Append();
        expect({"state", "record"});
        t.Cancel();
        expect({"state", "record"});
        // A delete and a discarded batch can alter the set of records, so each sends one "changed"
        // rather than word of a single record.
        t.Delete();
        expect({"changed"});
        t.CancelBatch(arAll);
        expect({"changed"});
        // A failed search leaves the cursor where it was, and so must send nothing at all.
        QVERIFY(!t.Locate(QStringLiteral("PK"), 99, 0));
        expect({});

        // Disabled controls silence visual links; re-enabling sends one change.
        link.SetVisualControl(true);
        // Disabled twice to show that the calls are counted: the first EnableControls still sends
        // nothing, and the second sends a single "changed" for the move, the edit and the post
        // together.
        t.DisableControls();
        t.DisableControls();
        t.First();
        t.Edit();
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("A2"));
        t.Post();
        t.EnableControls();
        expect({});
        t.EnableControls();
        expect({"changed"});
        t.Close();
        expect({"active"});
    }

    // The journal of unsaved work gives back every kind of value as it was posted: texts with
    // what JSON escapes, bytes with every value, flags, numbers and nulls; the last line of an
    // item wins.
    void journalKeepsEveryValue() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("unsaved.journal"));
        QByteArray bytes;
        // As 7 and 256 have no common factor, i * 7 passes through all 256 byte values before
        // repeating; 4096 bytes hold each of them 16 times.
        for (int i = 0; i < 4096; ++i) bytes += char(i * 7);
        const QString text = QStringLiteral("aspas \" barra \\ linha\nnova \x01 ç ⌘ 😀 </script>");
        const QList<TFieldEdit> fields{
            {QStringLiteral("NOME"), QStringLiteral("antes"), text},
            {QStringLiteral("IMAGEM"), QVariant(), bytes},
            {QStringLiteral("isPrimeiro"), true, false},
            {QStringLiteral("NODE"), 7LL, -1234567890123LL},
            {QStringLiteral("DESCRICAO"), QStringLiteral("x"), QVariant()}};
        TItemEdit edit;
        edit.Table = QStringLiteral("Processing");
        edit.Key = 42;
        edit.Kind = TPendingKind::Changed;
        edit.Fields = fields;
        {
            // The inner block ends the life of the journal before the file is read back.
            TRecoveryJournal journal(path, QStringLiteral("catálogo \"1\".mdb"));
            // The same item is recorded twice, first with one field and then with five. Reading
            // must give the five, not the first version nor a mixture of both.
            TItemEdit first = edit;
            first.Fields = {
                {QStringLiteral("NOME"), QStringLiteral("antes"), QStringLiteral("meio")}};
            journal.Record({edit.Table, edit.Key}, first);
            journal.Record({edit.Table, edit.Key}, edit);
            // An item recorded without an edit has nothing unsaved, so 43 must not appear among
            // the items read.
            journal.Record({edit.Table, 43}, std::nullopt);
        }
        const TRecoveryJournal::TContents read = TRecoveryJournal::Read(path);
        QCOMPARE(read.Catalogue, QStringLiteral("catálogo \"1\".mdb"));
        QCOMPARE(read.Items.size(), 1);
        const TItemEdit& back = read.Items.first();
        QCOMPARE(back.Key, 42LL);
        QCOMPARE(back.Kind, TPendingKind::Changed);
        QCOMPARE(back.Fields.size(), fields.size());
        for (int i = 0; i < fields.size(); ++i) {
            QCOMPARE(back.Fields[i].Column, fields[i].Column);
            for (const auto& [got, want] : {std::pair{back.Fields[i].Read, fields[i].Read},
                                            std::pair{back.Fields[i].Value, fields[i].Value}}) {
                // Checked apart from the value, because a null turns into an empty text and the
                // comparison below could not tell the two.
                QCOMPARE(got.isNull(), want.isNull());
                // Bytes are compared as bytes, since turning them into text could hide a
                // difference. The other values are compared as text, so a number may come back in
                // another integer type.
                if (want.typeId() == QMetaType::QByteArray)
                    QCOMPARE(got.toByteArray(), want.toByteArray());
                else if (!want.isNull())
                    QCOMPARE(got.toString(), want.toString());
            }
        }
    }

    void dataChangeHookFollowsState() {
        TItemTableFixture items(SmallTree());
        TADOTable& t = items.Table;
        TDataSource source(&t);
        QList<bool> reported;
        source.OnDataChange = [&](TDataSource*, TField*) {
            // Reads the state at the moment of the call, so it also shows that the table has
            // already changed state when the hook runs.
            reported << (t.State() == dsEdit || t.State() == dsInsert);
        };
        t.Open();
        // Drops what the opening reported, so the check after Edit cannot pass on an older call.
        reported.clear();
        t.Edit();
        QVERIFY(!reported.isEmpty() && reported.last());
        t.FieldByName(QStringLiteral("NOME"))->SetAsString(QStringLiteral("x"));
        QVERIFY(reported.last());
        t.Post();
        QVERIFY(!reported.last());
        t.Append();
        QVERIFY(reported.last());
        t.Cancel();
        QVERIFY(!reported.last());
        reported.clear();
        t.DisableControls();
        t.Edit();
        t.Cancel();
        // Going into edit and back out while the controls are disabled reports nothing. Enabling
        // them then gives exactly one call, which sees browse state and therefore records false.
        QVERIFY(reported.isEmpty());
        t.EnableControls();
        QCOMPARE(reported, QList<bool>{false});
    }
};

QTEST_GUILESS_MAIN(TestDataSet)
#include "tst_dataset.moc"
