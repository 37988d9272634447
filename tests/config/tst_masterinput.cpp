// Odd values into every money and number field of the master-data dialogs
// (rooms, menu items, card classes, privileged persons): pasted whole, the
// shared money/number input refuses them; written past it, the binding
// refuses them naming the field. Either way nothing reaches the database,
// on both engines; a sound value is stored as a number.
#include "config/DataModule.h"
#include "config/FormMenuSet.h"
#include "config/FormRoomSet.h"
#include "config/FormULCSet.h"
#include "config/FromMemberCardClass.h"
#include "platform/DataControls.h"
#include "platform/InputRules.h"
#include "tests/config/ConfigFixture.h"
#include "tests/support/TestVenue.h"
#include <QtTest>
#include <memory>

using namespace ktv;
using namespace ktv::config;

namespace {
// Stops at the first NUL, as C strings do, so a value with a NUL inside has to be put together
// with QChar(0).
QString S(const char *s) { return QString::fromUtf8(s); }

// Index 3 is served by the default branch, so any larger index would build the same dialog again.
std::unique_ptr<TfrmMasterData> makeForm(int i)
{
    switch (i) {
    case 0: return std::make_unique<TfrmRoomSet>(nullptr);
    case 1: return std::make_unique<TfrmMenuSet>(nullptr);
    case 2: return std::make_unique<TfrmMemberCardClass>(nullptr);
    default: return std::make_unique<TfrmULCSet>(nullptr);
    }
}
// Must match the branches of makeForm(): a 5 here without a new case would test TfrmULCSet twice.
constexpr int kForms = 4;
} // namespace

class TstMasterInput : public test::VenueTest<TDMod> {
    Q_OBJECT

    // The number fields of a dialog: its DBEdits over money or number columns.
    QList<DBEdit *> numberFields(TfrmMasterData &f)
    {
        QList<DBEdit *> out;
        for (DBEdit *e : f.findChildren<DBEdit *>()) {
            // A read-only box takes no typing, so there is no input to test on it.
            if (e->isReadOnly()) continue;
            Dataset *ds = e->binding()->dataset();
            // The choice rests on the rule of the bound column, not on widget names, so a number
            // field added to one of these dialogs is tested without a change here.
            const InputRule r = columnRule(db, ds->updateTable(), e->binding()->field());
            if (r.kind == InputRule::Money || r.kind == InputRule::Integer || r.kind == InputRule::Number) out << e;
        }
        return out;
    }

private slots:
    void initTestCase() { KTV_REQUIRE_ENGINE(); }
    void init() { openVenue({.demo = true, .userId = S("000008"), .userName = S("孙伟")}); }
    void cleanup() { closeVenue(); }

    void oddValuesRefused_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("minus") << S("-500");
        QTest::newRow("minus beyond money") << S("-999999999999");
        // Twelve digits before the point and two after still fit NUMERIC(14,2), so this value
        // tests a limit tighter than the column's own width.
        QTest::newRow("beyond a price") << S("999999999999.99");
        QTest::newRow("past the cent") << S("0.001");
        QTest::newRow("full-width digits") << S("１２３");
        QTest::newRow("text") << S("abc");
        QTest::newRow("NUL") << QString(S("12") + QChar(0));
    }
    void oddValuesRefused()
    {
        QFETCH(QString, value);
        // Counts the fields tried over all four dialogs; the check at the end keeps the test from
        // passing when numberFields() finds none.
        int fields = 0;
        for (int i = 0; i < kForms; ++i) {
            dlg::Script script;
            std::unique_ptr<TfrmMasterData> f = makeForm(i);
            f->show();
            Dataset *ds = f->dataset();
            // The fields need a current record; without one there would be nothing to edit or
            // compare.
            QVERIFY(!ds->isEmpty());
            const QMap<QString, QStringList> columns{{ds->updateTable().toLower(), test::tableColumns(db).value(ds->updateTable().toLower())}};
            const QMap<QString, QStringList> before = test::tableRows(db, columns);
            for (DBEdit *e : numberFields(*f)) {
                ++fields;
                const QString field = e->binding()->field();
                const QString shown = e->text();
                // The shown text is what the paste must leave alone, and the dataset value is what
                // the binding must leave alone.
                const QVariant stored = ds->value(field);
                // Pasted whole: the input refuses it.
                e->setFocus();
                // With everything selected, insert() replaces the whole text and has the result
                // validated, as a paste would.
                e->selectAll();
                e->insert(value);
                QVERIFY2(e->text() == shown, qPrintable(field + S(": ") + e->text()));
                // Written past the input: the binding refuses it, naming the field
                // (a rate column keeps four decimals).
                if (value == S("0.001") && columnRule(db, ds->updateTable(), field).kind == InputRule::Number) continue;
                // Empties the script so that the message read below belongs to this field and not
                // to the one before.
                script.clear();
                // Emitting the signal hands the text straight to the binding; the box and its
                // validator are not involved.
                emit e->textEdited(value);
                QVERIFY2(script.lastMessage().contains(field), qPrintable(field + S(": ") + script.lastMessage()));
                QCOMPARE(ds->value(field), stored);
            }
            // Saving after all the refusals shows that none of them left a changed value waiting
            // to be written.
            f->BtnSave->click();
            QCOMPARE(test::rowsDiffer(before, test::tableRows(db, columns)), QString());
            // Ends any edit still open before the next dialog is built.
            ds->cancel();
        }
        QVERIFY(fields >= 20);
    }

    // A keystroke the input refuses says why and names the field.
    void refusedKeystrokeNamesTheField()
    {
        TfrmRoomSet f(nullptr);
        f.show();
        DBEdit *fee = f.findChild<DBEdit *>(S("DBEdit_房台费"));
        QVERIFY(fee);
        fee->setFocus();
        fee->selectAll();
        // The whole fee is selected, so an accepted minus would replace it and the text would
        // start with '-'.
        QTest::keyClick(fee, Qt::Key_Minus);
        QVERIFY(!fee->text().startsWith(QLatin1Char('-')));
        // The reason is read from a property of the box. If it was never set it reads as an empty
        // text, and the check fails.
        QVERIFY2(fee->property("inputRefused").toString().contains(S("房台费")),
                 qPrintable(fee->property("inputRefused").toString()));
    }

    // Sound values typed into each number field are stored as numbers.
    void soundValuesStoredAsNumbers()
    {
        for (int i = 0; i < kForms; ++i) {
            dlg::Script script;
            std::unique_ptr<TfrmMasterData> f = makeForm(i);
            f->show();
            Dataset *ds = f->dataset();
            const QStringList keys = ds->keyFields();
            QVariantMap key;
            // The key is read before anything is typed, so that the same row can be found again
            // after the save.
            for (const QString &k : keys) key.insert(k, ds->value(k));
            QStringList fields;
            for (DBEdit *e : numberFields(*f)) {
                const InputRule r = columnRule(db, ds->updateTable(), e->binding()->field());
                // An integer column gets 1, which has no fraction to refuse; money and rate
                // columns get 1.5, which fits both.
                test::retype(e, r.kind == InputRule::Integer ? S("1") : S("1.5"));
                fields << e->binding()->field();
            }
            f->BtnSave->click();
            // Any message box during typing or saving counts as a failure.
            QVERIFY2(script.records.isEmpty(), qPrintable(script.lastMessage()));
            // typeof() is SQLite's, so on PostgreSQL the test ends with a save that raised no
            // message.
            if (test::engine() != Engine::SQLite) continue;
            QStringList where;
            QVariantMap params;
            for (int k = 0; k < keys.size(); ++k) {
                where << S("%1 = :k%2").arg(keys[k]).arg(k);
                // The names k0, k1 and so on match the placeholders built on the line before. Two
                // keys give "a = :k0 AND b = :k1", with the values bound and not written into the
                // text.
                params.insert(S("k%1").arg(k), key.value(keys[k]));
            }
            for (const QString &field : fields) {
                const QString type = scalar(db, S("SELECT typeof(%1) FROM %2 WHERE %3").arg(field, ds->updateTable(), where.join(S(" AND "))),
                                            params).toString();
                // Both types are right: SQLite may keep a whole number as integer even in a column
                // that also holds fractions.
                QVERIFY2(type == S("integer") || type == S("real"), qPrintable(field + S(": ") + type));
            }
        }
    }
};

// The dialogs are real widgets, so a full application object is needed.
QTEST_MAIN(TstMasterInput)
#include "tst_masterinput.moc"
