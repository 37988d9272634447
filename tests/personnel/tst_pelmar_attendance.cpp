// Attendance and shift plans: the monthly recomputation, the sheet's day
// editor, rest days of the batch setting, new month plans and the printed
// plan.
#include "personnel/FormCheckWork.h"
#include "personnel/FormPlanWorkSet.h"
#include "personnel/FormSelMonth.h"
#include "personnel/FormSetWorkState.h"
#include "personnel/FormWorkPlanReport.h"
#include "personnel/Records.h"
#include "database/AttendanceImport.h"
#include "database/Schema.h"
#include "tests/personnel/PersonnelFixture.h"
#include "tests/report/PdfTools.h"
#include "platform/Gb2312.h"
#include <QBuffer>
#include <QtTest>

using namespace ktv;
using namespace ktv::personnel;

// Runs the attendance code against one demo database that the slots share. Qt Test runs the slots
// in the order written and none rolls back, so rows stay: dayEditor edits the June 2009 sheet that
// recompute made, and monthPlans meets a December 2010 sheet left by decemberButtonInJanuary.
// Expected values are read back with SQL, so they show what was stored and not what a form
// displays. Form tests queue their dialog answers in a script before the click that opens the
// dialogs. A new slot needs dates of its own, or must clear them first as importFiles does.
class TstPelmarAttendance : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after tdb and so destroyed before it, while the database it was built on still
    // exists.
    std::unique_ptr<TDMod> dm;

    QVariant one(const QString &sql) { return scalar(tdb->db(), sql); }
    // Inserts one raw record past the importer's checks. An empty time becomes NULL, which is how
    // a missing punch is stored, and the name is a fixed 'x' whoever the code belongs to, so a
    // test that finds a real name or department knows it came from elsewhere.
    void punch(const QString &date, const QString &code, const QString &in, const QString &out, int state, int approved = 0)
    {
        execSql(tdb->db(),
                QStringLiteral("INSERT INTO E_日考勤表 (日期, 员工代码, 员工姓名, 上班打卡时间, 下班打卡时间, 迟退旷状态, 特例核准否) "
                               "VALUES (:d, :c, 'x', :a, :b, :s, :k)"),
                {{QStringLiteral("d"), date}, {QStringLiteral("c"), code}, {QStringLiteral("a"), in.isEmpty() ? QVariant() : QVariant(in)},
                 {QStringLiteral("b"), out.isEmpty() ? QVariant() : QVariant(out)}, {QStringLiteral("s"), state},
                 {QStringLiteral("k"), approved}});
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
        tdb = std::make_unique<test::TestDatabase>(true);
        dm = test::personnelModule(*tdb);
    }
    // Runs after each slot, failed ones included, so a clock fixed in one test cannot shift the
    // current month in the next.
    void cleanup() { Clock::useSystem(); }

    // One recomputation over records that each take a different path. Five of the six punches lie
    // in June and count as records. One of them has no personnel file and is skipped, and one
    // belongs to an employee without a sheet, who gets one.
    void recompute()
    {
        KTV_REQUIRE_ENGINE();
        QSqlDatabase db = tdb->db();
        insertMonthRows(db, QStringLiteral("张明"), QStringLiteral("000001"), QStringLiteral("营业部"), QStringLiteral("收银员"),
                        QStringLiteral("2009-06"));
        // Days 10 and 20 have no punch. Their codes, set by hand here, must survive the
        // recomputation and still enter the totals.
        execSql(db, QStringLiteral("UPDATE E_月考勤明细 SET D10 = 12, D20 = 3 WHERE 员工代码 = '000001' AND 月份 = '2009-06'"));
        // The plan marks the 5th as a rest day, code 10. The punch of that day has state 2, yet
        // the sheet must show 10: the planned rest wins over the punch.
        execSql(db, QStringLiteral("UPDATE E_月排班表 SET S5 = 10 WHERE 员工代码 = '000001' AND 月份 = '2009-06'"));
        punch(QStringLiteral("2009-06-03"), QStringLiteral("000001"), QStringLiteral("08:50:00"), QString(), 1);   // missing punch
        // The same times and state as the next record, but approved: both the record and day 4 of
        // the sheet turn from 2 to 1.
        punch(QStringLiteral("2009-06-04"), QStringLiteral("000001"), QStringLiteral("09:30:00"), QStringLiteral("18:00:00"), 2, 1);
        punch(QStringLiteral("2009-06-05"), QStringLiteral("000001"), QStringLiteral("09:30:00"), QStringLiteral("18:00:00"), 2);
        punch(QStringLiteral("2009-06-06"), QStringLiteral("000002"), QStringLiteral("08:50:00"), QStringLiteral("18:00:00"), 1);   // no sheet yet
        punch(QStringLiteral("2009-06-06"), QStringLiteral("999999"), QStringLiteral("08:50:00"), QStringLiteral("18:00:00"), 1);   // no file
        punch(QStringLiteral("2009-07-01"), QStringLiteral("000001"), QString(), QString(), 1);                           // another month
        const RecalcOutcome o = recalcMonthAttendance(db, QStringLiteral("2009-06"));
        QCOMPARE(o.records, 5);
        QCOMPARE(o.skipped, 1);
        QCOMPARE(o.sheetsMade, 1);
        // State 1 with a punch-in and no punch-out is rewritten to 5 in the daily record itself,
        // and day 3 of the sheet takes the same code.
        QCOMPARE(one(QStringLiteral("SELECT 迟退旷状态 FROM E_日考勤表 WHERE 日期 = '2009-06-03' AND 员工代码 = '000001'")).toInt(), 5);
        QCOMPARE(one(QStringLiteral("SELECT 迟退旷状态 FROM E_日考勤表 WHERE 日期 = '2009-06-04' AND 员工代码 = '000001'")).toInt(), 1);
        // This record lacks both punches, so it would change if the recomputation reached beyond
        // the month asked for.
        QCOMPARE(one(QStringLiteral("SELECT 迟退旷状态 FROM E_日考勤表 WHERE 日期 = '2009-07-01'")).toInt(), 1);
        // Days and totals are joined into one string so that a single comparison covers them. A
        // NULL in any column would make the whole string NULL and fail the test.
        const QString sheet = one(QStringLiteral(
            "SELECT D3 || '/' || D4 || '/' || D5 || '/' || D10 || '/' || D20 || '|' || 出勤次数 || '/' || 迟到次数 || '/' || "
            "早退次数 || '/' || 旷工次数 || '/' || 请假次数 FROM E_月考勤明细 WHERE 员工代码 = '000001' AND 月份 = '2009-06'")).toString();
        QCOMPARE(sheet, QStringLiteral("5/1/10/12/3|1/1/2/0/1"));
        // The punch gave just a code and the name 'x', so the department on the new sheet must
        // come from the employee's file.
        QCOMPARE(one(QStringLiteral("SELECT 部门名称 || '/' || D6 || '/' || 出勤次数 FROM E_月考勤明细 WHERE 员工代码 = '000002' AND 月份 = '2009-06'")).toString(),
                 QStringLiteral("营业部/1/1"));
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_月考勤明细 WHERE 员工代码 = '999999'")).toInt(), 0);
        // Once more: nothing changes, nothing is written.
        QCOMPARE(recalcMonthAttendance(db, QStringLiteral("2009-06")).sheetsWritten, 0);
    }

    // A month button takes its year from today's date. On 15 January 2010 the December button
    // means 2010-12, eleven months ahead, and not the December just past.
    void decemberButtonInJanuary()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2010, 1, 15), QTime(10, 0)));
        // The same punch in both Decembers, so the year is the one thing that decides which record
        // turns to 5.
        punch(QStringLiteral("2010-12-02"), QStringLiteral("000009"), QStringLiteral("08:50:00"), QString(), 1);
        punch(QStringLiteral("2009-12-02"), QStringLiteral("000009"), QStringLiteral("08:50:00"), QString(), 1);
        TfrmCheckWork w(nullptr);
        w.BtnMonth->click();
        dlg::Script script;
        // Queued before the click, because the click returns when its dialogs are done.
        script.answerYes();
        w.MonthButtons[11]->click();
        QCOMPARE(one(QStringLiteral("SELECT 迟退旷状态 FROM E_日考勤表 WHERE 日期 = '2010-12-02'")).toInt(), 5);
        QCOMPARE(one(QStringLiteral("SELECT 迟退旷状态 FROM E_日考勤表 WHERE 日期 = '2009-12-02'")).toInt(), 1);
        // The recomputation made this sheet for 000009. No other employee has one for that month
        // yet, hence one row.
        QCOMPARE(dm->ADOQueryCheckWork_Month->recordCount(), 1);
        QCOMPARE(dm->ADOQueryCheckWork_Month->field(QStringLiteral("月份")).asString(), QStringLiteral("2010-12"));
        // The name filter before a month button finds nothing.
        w.BtnDay->click();
        // The punches above were stored under the name 'x', so an empty list comes from no month
        // being chosen and not from a name that fails to match.
        w.EditName->setText(QStringLiteral("x"));
        QCOMPARE(dm->ADOQueryCheckWork_Day->recordCount(), 0);
    }

    // Cancel, Apply and OK of the day editor. It needs the sheet of 000001 for June 2009 that
    // recompute left behind.
    void dayEditor()
    {
        KTV_REQUIRE_ENGINE();
        execSql(tdb->db(), QStringLiteral("UPDATE E_月考勤明细 SET D7 = 2, D8 = 1 WHERE 员工代码 = '000001' AND 月份 = '2009-06'"));
        // The editor is handed no row when it is built. The module's month query has to stand on
        // the wanted sheet first.
        dm->RunQuery(dm->ADOQueryCheckWork_Month, QStringLiteral("SELECT * FROM E_月考勤明细 WHERE 员工代码 = '000001' AND 月份 = '2009-06'"), true);
        // Reads the day from the table and not from the open dataset, so an edit that was not
        // stored does not show.
        auto day = [&](int d) { return one(QStringLiteral("SELECT D%1 FROM E_月考勤明细 WHERE 员工代码 = '000001' AND 月份 = '2009-06'").arg(d)); };
        {
            TfrmSetWorkState edit(nullptr);
            edit.SpinDay->setValue(8);
            QCOMPARE(edit.GroupState->code(), 1);
            edit.SpinDay->setValue(7);
            QCOMPARE(edit.GroupState->code(), -1);   // code 2 has no button
            // With no button chosen the group reports -1. Apply must leave the stored 2 alone and
            // not write that -1 over it.
            edit.BtnApply->click();
            QCOMPARE(day(7).toInt(), 2);
            dlg::Script script;
            // The box lets 32 in, so that the editor can answer with its own message. The script
            // must exist by now to catch it.
            edit.SpinDay->setValue(32);
            QCOMPARE(script.lastMessage(), QStringLiteral("日期超出限制。有效日期为 1 - 31，请更正。"));
            edit.SpinDay->setValue(8);
            edit.GroupState->buttons[1]->click();   // 工休, not applied
            edit.BtnCancel->click();
        }
        // The rest-day choice was dropped by Cancel, so day 8 keeps its 1.
        QCOMPARE(day(8).toInt(), 1);
        {
            TfrmSetWorkState edit(nullptr);
            edit.SpinDay->setValue(8);
            // The index is the button's place in the group and not its code: button 3 stores 12.
            edit.GroupState->buttons[3]->click();   // 事假
            edit.BtnOK->click();
        }
        QCOMPARE(day(8).toInt(), 12);
    }

    void restDays_data()
    {
        QTest::addColumn<bool>("everyN");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asOne");
        QTest::addColumn<QList<int>>("rest");
        // N counts the working days between two rests, so the step is N + 1: with 6 the rests fall
        // on 7, 14, 21 and 28, and 35 is past the end.
        QTest::newRow("every 6 days") << true << 6 << "" << true << QList<int>{7, 14, 21, 28};
        // With N = 0 the step is 1 and each of the 31 days is a rest day.
        QTest::newRow("every day") << true << 0 << "" << false << [] { QList<int> all; for (int d = 1; d <= 31; ++d) all << d; return all; }();
        QTest::newRow("listed days") << false << 0 << "6,13,19,26" << true << QList<int>{6, 13, 19, 26};
        // Blanks around a number are dropped. The entry x is no number, and 40 and 0 lie outside 1
        // to 31, which leaves 3 and 9.
        QTest::newRow("listed, junk ignored") << false << 0 << " 3, x, 40, 0,9 " << false << QList<int>{3, 9};
    }
    void restDays()
    {
        QFETCH(bool, everyN);
        QFETCH(int, n);
        QFETCH(QString, text);
        QFETCH(bool, asOne);
        QFETCH(QList<int>, rest);
        // Needs no database. The plan has 31 days whatever the month, and day d sits at index d -
        // 1.
        const QVector<PlanDay> days = planDays(QStringLiteral("09:00:00"), QStringLiteral("18:00:00"), everyN, n, text, asOne);
        for (int d = 1; d <= 31; ++d) {
            const QVariant c = days[d - 1].code;
            // Rest days get 10. The others get 1 if asOne is set and otherwise a null code, which
            // must stay distinct from a code of 0.
            if (rest.contains(d)) QCOMPARE(c.toInt(), 10);
            else if (asOne) QCOMPARE(c.toInt(), 1);
            else QVERIFY(c.isNull());
            // Checked on rest days too: they keep the working times and differ in the code alone.
            QCOMPARE(days[d - 1].start, QStringLiteral("09:00:00"));
        }
    }

    // Makes the plans of one month twice, applies the batch setting to them and prints the result.
    // Each step works on the rows of the one before.
    void monthPlans()
    {
        KTV_REQUIRE_ENGINE();
        Clock::setFixed(QDateTime(QDate(2010, 1, 15), QTime(10, 0)));
        TfrmCheckWork w(nullptr);
        w.BtnPlan->click();
        TfrmPlanWorkSet *plan = w.PlanWindow;
        QVERIFY(plan);
        dlg::Script script;
        // Queued in the order the dialogs open: first the month choice, where the handler presses
        // December, then the confirmation.
        script.onModal([](QDialog *d) { static_cast<TfrmSelMonth *>(d)->MonthButtons[11]->click(); });
        script.answerYes();
        plan->BtnNew->click();
        // Counted from the demo data rather than written as a number. Employees of status 3 or 5
        // get no plan.
        const int staff = one(QStringLiteral("SELECT COUNT(*) FROM E_人事档案 WHERE 人事状态代码 NOT IN (3, 5)")).toInt();
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_月排班表 WHERE 月份 = '2010-12'")).toInt(), staff);
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_月排班表 WHERE 月份 = '2010-12' AND 员工代码 IN ('000016', '000017')")).toInt(), 0);
        // A sheet for 000009 already exists from decemberButtonInJanuary. The total equals the
        // staff only if making plans adds the missing sheets and does not double that one.
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_月考勤明细 WHERE 月份 = '2010-12'")).toInt(), staff + 0);
        QVERIFY(script.lastMessage().contains(QString::number(staff)));
        QVERIFY(plan->CBMonth->findText(QStringLiteral("2010-12")) >= 0);
        // A second plan of the month adds nobody.
        script.onModal([](QDialog *d) { static_cast<TfrmSelMonth *>(d)->MonthButtons[11]->click(); });
        script.answerYes();
        plan->BtnNew->click();
        // The blanks around the 0 matter: a bare 0 would also match inside 2010 or a count such as
        // 10.
        QVERIFY(script.lastMessage().contains(QStringLiteral(" 0 ")));
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_月排班表 WHERE 月份 = '2010-12'")).toInt(), staff);

        // The batch setting over every listed row, then the printed plan.
        plan->CBMonth->setCurrentText(QStringLiteral("2010-12"));
        QCOMPARE(dm->ADOQueryPlanWork->recordCount(), staff);
        // Six working days and then a rest puts code 10 on days 7 and 14 and code 1 on day 8. The
        // times checked below are the form's own defaults, as the test sets none.
        plan->SpinN->setValue(6);
        plan->BtnAll->click();
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_月排班表 WHERE 月份 = '2010-12' AND S7 = 10 AND S14 = 10 AND S8 = 1 "
                                    "AND A1 = '09:00:00' AND B31 = '18:00:00'")).toInt(), staff);
        QTemporaryDir dir;
        TfrmWorkPlanReport report(nullptr);
        const QString pdf = report.QuickRepWorkPlan->exportPdf(dir.filePath(QStringLiteral("plan.pdf")));
        const QString text = test::pdfText(pdf);
        QVERIFY(text.contains(QStringLiteral("工作排班表")));
        QVERIFY(text.contains(QStringLiteral("31日")));
        QVERIFY(text.contains(QStringLiteral("工休")));
        QVERIFY(text.contains(QStringLiteral("张明")));
        // A4 in landscape.
        QCOMPARE(report.QuickRepWorkPlan->pageSizeMm(), QSizeF(297, 210));
        w.BtnDay->click();
        // Leaving the plan view clears the pointer, so the local variable plan must not be used
        // from here on.
        QVERIFY(!w.PlanWindow);
    }

    void importPunches()
    {
        KTV_REQUIRE_ENGINE();
        // The first line is good and the second has a time that does not parse. Lines count from
        // 1, so badLine is 2, and the good line must not be stored either.
        const AttendanceImport bad = importAttendance(tdb->db(), {QStringLiteral("2009-06-20,张明,000001,ZM,08:55:00,18:00:00,1,,0,"),
                                                                  QStringLiteral("2009-06-21,张明,000001,ZM,8点,18:00:00,1,,0,")});
        QCOMPARE(bad.badLine, 2);
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_日考勤表 WHERE 日期 = '2009-06-20'")).toInt(), 0);
        // The quoted field holds a comma and must stay one field. The empty punch-out must arrive
        // as NULL, since the recomputation finds missing punches that way.
        const AttendanceImport good = importAttendance(tdb->db(), {QStringLiteral("2009-06-20,张明,000001,ZM,08:55:00,,1,\"3分, 早\",0,")});
        QVERIFY(good.ok());
        QCOMPARE(one(QStringLiteral("SELECT 迟退差时 FROM E_日考勤表 WHERE 日期 = '2009-06-20'")).toString(), QStringLiteral("3分, 早"));
        QVERIFY(one(QStringLiteral("SELECT 下班打卡时间 FROM E_日考勤表 WHERE 日期 = '2009-06-20'")).isNull());
    }

    // Files as a time recorder writes them: each line UTF-8 or GB18030,
    // bytes of neither refused; a line that does not fit refuses the file
    // whole; the count is of the records stored.
    void importFiles_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // 0 means that no line was refused. Otherwise it is the line's number, counted from 1.
        QTest::addColumn<int>("badLine");
        QTest::addColumn<int>("stored");
        const QString ok1 = QStringLiteral("2009-07-01,张明,000001,ZM,08:55:00,18:00:00,1,,0,");
        const QString ok2 = QStringLiteral("2009-07-01,李红,000002,LH,09:10:00,18:00:00,2,10分,0,");
        // The byte order mark must not stick to the first date, nor the carriage return to the
        // last field.
        QTest::newRow("UTF-8 with BOM and CRLF") << (QByteArray("\xEF\xBB\xBF") + ok1.toUtf8() + "\r\n" + ok2.toUtf8() + "\r\n") << 0 << 2;
        QTest::newRow("GBK") << (toGb(ok1) + "\n" + toGb(ok2) + "\n") << 0 << 2;
        // The encoding is settled for each line and not for the file. This row and the next try
        // both orders, so the first line cannot decide for the second.
        QTest::newRow("UTF-8 and GBK lines") << (ok1.toUtf8() + "\n" + toGb(ok2) + "\n") << 0 << 2;
        QTest::newRow("GBK and UTF-8 lines") << (toGb(ok1) + "\n" + ok2.toUtf8() + "\n") << 0 << 2;
        // 0x81 cannot begin a UTF-8 character, and in GB18030 it cannot be followed by 0x20, so
        // neither decoding succeeds.
        QTest::newRow("neither UTF-8 nor GB18030") << (ok1.toUtf8() + "\n" + QByteArray("2009-07-01,\x81\x20,000002,,,,1,,0,\n")) << 2 << 0;
        auto line = [&](const QString &text) { return (ok1 + QStringLiteral("\n") + text + QStringLiteral("\n")).toUtf8(); };
        // Stricter than the recomputation, which skips a record without a personnel file and
        // carries on.
        QTest::newRow("unknown employee") << line(QStringLiteral("2009-07-01,某人,999999,,08:00:00,18:00:00,1,,0,")) << 2 << 0;
        // A punch-out before the punch-in is the next morning's.
        QTest::newRow("night shift to 08:00") << line(QStringLiteral("2009-07-01,李红,000002,,18:00:00,08:00:00,1,10分,0,")) << 0 << 2;
        QTest::newRow("night shift to 02:00") << line(QStringLiteral("2009-07-01,李红,000002,,18:00:00,02:00:00,1,10分,0,")) << 0 << 2;
        // Both years form valid dates and are refused all the same, so a well-formed date is not
        // enough.
        QTest::newRow("year 0001") << line(QStringLiteral("0001-07-01,李红,000002,,08:00:00,18:00:00,1,,0,")) << 2 << 0;
        QTest::newRow("year 9999") << line(QStringLiteral("9999-07-01,李红,000002,,08:00:00,18:00:00,1,,0,")) << 2 << 0;
        QTest::newRow("two records of one day") << line(QStringLiteral("2009-07-01,张明,000001,ZM,19:00:00,23:00:00,1,,0,")) << 0 << 2;
        QTest::newRow("tab in a name") << line(QStringLiteral("2009-07-01,李\t红,000002,,08:00:00,18:00:00,1,,0,")) << 2 << 0;
        QTest::newRow("ESC in a name") << line(QStringLiteral("2009-07-01,李\x1b红,000002,,08:00:00,18:00:00,1,,0,")) << 2 << 0;
        // QString carries its length, so the NUL and the text behind it all reach the importer.
        QTest::newRow("NUL in a name") << line(QStringLiteral("2009-07-01,李") + QChar(0) + QStringLiteral("红,000002,,08:00:00,18:00:00,1,,0,"))
                                       << 2 << 0;
        // Ten characters, which is more than a name may have.
        QTest::newRow("name too long") << line(QStringLiteral("2009-07-01,李红李红李红李红李红,000002,,08:00:00,18:00:00,1,,0,"))
                                       << 2 << 0;
        // Built from the importer's own constant, so the row still oversteps the limit if that is
        // changed.
        QTest::newRow("line beyond the limit") << (ok1.toUtf8() + "\n" + QByteArray(kMaxAttendanceLineBytes + 10, 'x') + "\n") << 2 << 0;
    }
    void importFiles()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QByteArray, bytes);
        const QSqlDatabase db = tdb->db();
        // Each data row reuses this day, and recompute left a record on it as well. Without the
        // delete the count would include old rows.
        execSql(db, QStringLiteral("DELETE FROM E_日考勤表 WHERE 日期 = '2009-07-01'"));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        const AttendanceImport r = importAttendance(db, in);
        QTEST(r.badLine, "badLine");
        QVERIFY(r.ok() == (r.badLine == 0));
        QTEST(r.rows, "stored");
        // The count the importer reports and the rows in the table must both equal the expected
        // number.
        QTEST(one(QStringLiteral("SELECT COUNT(*) FROM E_日考勤表 WHERE 日期 = '2009-07-01'")).toInt(), "stored");
        if (!r.ok()) return;
        // Every name as written, whichever encoding its line had.
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_日考勤表 WHERE 日期 = '2009-07-01' AND 员工代码 = '000001' "
                                    "AND 员工姓名 <> '张明'")).toInt(),
                 0);
        // Some accepted files hold no record of 000002. In those that do, the record carries 10分,
        // so one string checks both decoded fields.
        if (one(QStringLiteral("SELECT COUNT(*) FROM E_日考勤表 WHERE 日期 = '2009-07-01' AND 员工代码 = '000002'")).toInt() > 0)
            QCOMPARE(one(QStringLiteral("SELECT 员工姓名 || 迟退差时 FROM E_日考勤表 WHERE 日期 = '2009-07-01' AND 员工代码 = '000002'"))
                         .toString(),
                     QStringLiteral("李红10分"));
    }

    // Two records of one employee and day: a new import of that day
    // replaces both, and the recomputation marks only the record with the
    // missing punch; the last record decides the day.
    void severalRecordsOfOneDay()
    {
        KTV_REQUIRE_ENGINE();
        QSqlDatabase db = tdb->db();
        // The second record ends at 02:00 the next morning but belongs to the day of its punch-in.
        const QStringList file{QStringLiteral("2009-08-03,张明,000001,ZM,08:55:00,,1,,0,"),
                               QStringLiteral("2009-08-03,张明,000001,ZM,18:00:00,02:00:00,2,,0,")};
        // An earlier import of the same day. It must be gone after the next one, which leaves two
        // records and not three.
        QVERIFY(importAttendance(db, {QStringLiteral("2009-08-03,张明,000001,ZM,09:00:00,18:00:00,1,,0,")}).ok());
        // The second run imports the same file again: still two records, not four.
        for (int run = 0; run < 2; ++run) {
            const AttendanceImport r = importAttendance(db, file);
            QVERIFY2(r.ok(), qPrintable(r.error));
            QCOMPARE(r.rows, 2);
            QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_日考勤表 WHERE 日期 = '2009-08-03'")).toInt(), 2);
        }
        recalcMonthAttendance(db, QStringLiteral("2009-08"));
        // Date and code fit both records, so the punch-in time tells them apart.
        QCOMPARE(one(QStringLiteral("SELECT 迟退旷状态 FROM E_日考勤表 WHERE 日期 = '2009-08-03' AND 上班打卡时间 = '08:55:00'")).toInt(), 5);
        QCOMPARE(one(QStringLiteral("SELECT 迟退旷状态 FROM E_日考勤表 WHERE 日期 = '2009-08-03' AND 上班打卡时间 = '18:00:00'")).toInt(), 2);
        // Day 3 takes the 2 of the 18:00 record and not the 5 of the 08:55 one.
        QCOMPARE(one(QStringLiteral("SELECT D3 FROM E_月考勤明细 WHERE 员工代码 = '000001' AND 月份 = '2009-08'")).toInt(), 2);
    }

    // A device without end is refused at its first line, not read whole.
    void importEndlessDevice()
    {
        KTV_REQUIRE_ENGINE();
        // Delivers zero bytes without end and without a line break, so the import ends only
        // because the length limit is applied while reading.
        QFile zero(QStringLiteral("/dev/zero"));
        QVERIFY(zero.open(QIODevice::ReadOnly));
        const AttendanceImport r = importAttendance(tdb->db(), zero);
        QCOMPARE(r.badLine, 1);
        QVERIFY(r.error.contains(QStringLiteral("一行超过")));
    }
};

QTEST_MAIN(TstPelmarAttendance)
#include "tst_pelmar_attendance.moc"
