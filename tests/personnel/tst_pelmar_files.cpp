// Recruitment, personnel files and post changes: personal data behind the
// right, a new file's numbers, month rows and assessment in one save, items
// of each assessment, the custom query's weight, the picker's date filters,
// a change's update of the file, and the printed files.
#include "personnel/FormEmployAudit.h"
#include "personnel/FormEmployAuditEdit.h"
#include "personnel/FormEngageEdit.h"
#include "personnel/FormPersonnalAdjust.h"
#include "personnel/QueryPanel.h"
#include "platform/CompareAndSet.h"
#include "personnel/FormPersonnalAdjust_ChangeWorkEdit.h"
#include "personnel/FormPersonnelEdit.h"
#include "personnel/FormPersonnelLib.h"
#include "personnel/FormReportDoc.h"
#include "personnel/FormRewardPunishEdit.h"
#include "personnel/FormSelectEngage.h"
#include "personnel/Records.h"
#include "database/Schema.h"
#include "tests/personnel/PersonnelFixture.h"
#include "tests/report/PdfTools.h"
#include <QCalendarWidget>
#include "tests/config/ConfigFixture.h"
#include "platform/InputRules.h"
#include <QtTest>

using namespace ktv;
using namespace ktv::personnel;

// Drives the personnel lists, editors and printed documents through their own buttons and datasets
// on a test database, then reads the tables back with SQL to see what was stored. The database and
// the module are built once in initTestCase() and shared, and Qt Test runs the slots in
// declaration order, so rows and counters left by one slot are what the next one starts from.
// init() gives the rights back before each run of a test function. Questions and nested editors
// are answered by a dlg::Script, which must be told its answers before the click that needs them.
class TstPelmarFiles : public QObject {
    Q_OBJECT
    std::unique_ptr<test::TestDatabase> tdb;
    // Declared after tdb, so it is destroyed first and the module never outlives the database it
    // was built on. It stays null when initTestCase() ends before building it, which is why init()
    // tests it.
    std::unique_ptr<TDMod> dm;
    QTemporaryDir out;

    // Reads the stored value from the table and not from a dataset's current record, so an edit
    // still pending in an editor cannot make a check pass.
    QVariant one(const QString &sql) { return scalar(tdb->db(), sql); }
    // Inserts an assessment marked as passed, with no department or post, and returns its ID.
    // MAX(ID) is that row because the newest assessment has the highest ID and nothing else
    // inserts in between.
    qint64 addAssessment(const QString &applicant, const QString &name)
    {
        execSql(tdb->db(), QStringLiteral("INSERT INTO E_录用考核 (应聘建档编号, 姓名, 考核通过否) VALUES (:a, :n, 1)"),
                {{QStringLiteral("a"), applicant}, {QStringLiteral("n"), name}});
        return scalar(tdb->db(), QStringLiteral("SELECT MAX(ID) FROM E_录用考核")).toLongLong();
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        registerAllProcedures();
        tdb = std::make_unique<test::TestDatabase>(true);
        dm = test::personnelModule(*tdb);
        // Numbers and months are taken from this clock: the checks below expect file numbers
        // starting with RS090610 and month rows for 2009-06. Moving the date means changing those
        // literals too.
        Clock::setFixed(QDateTime(QDate(2009, 6, 10), QTime(10, 0)));
    }
    // Runs before each test function and each data row. Some slots switch a right off and do not
    // restore it, so without this the next slot would be refused or see masked data.
    void init()
    {
        // deptDateFilterTable() needs no database, so this must also get through when there is no
        // module.
        if (!dm) return;
        dm->CanCreateApplicant = dm->CanAssess = dm->CanCreateFile = dm->CanChangePost = dm->CanRewardPunish = true;
    }

    // Takes one employee through the list, the editor and the printed file without the right to
    // create files, then prints again with it. The employee's name is left changed to 冯涛x.
    void personalDataMaskedWithoutTheRight()
    {
        KTV_REQUIRE_ENGINE();
        dm->CanCreateFile = false;
        TfrmPersonnelLib lib(nullptr);
        Dataset *ds = dm->ADOQueryPersonnelLib;
        QVERIFY(ds->locate(QStringLiteral("人事档案编号"), QStringLiteral("RS2401010015")));
        // Finds the phone column by its field name, so the check does not depend on the order of
        // the grid's columns; -1 means the grid does not show the field.
        const int phone = [&] {
            for (int c = 0; c < lib.DBGrid1->model()->columnCount(); ++c)
                if (lib.DBGrid1->gridModel()->fieldAt(c) == QStringLiteral("联系电话")) return c;
            return -1;
        }();
        // recNo() counts from 1 and the model's rows from 0, hence the minus one.
        QCOMPARE(lib.DBGrid1->model()->index(ds->recNo() - 1, phone).data().toString(), QStringLiteral("******"));
        dlg::Script script;
        lib.BtnNew->click();
        QCOMPARE(script.lastMessage(), QStringLiteral("您无权操作此功能！情与管理员联系。"));
        {
            // Mode 0 opens the record the module's dataset stands on; mode 1, used further down,
            // starts a new one.
            TfrmPersonnelEdit edit(nullptr, 0);
            auto *id = edit.findChild<QLineEdit *>(QStringLiteral("db_身份证号码"));
            QCOMPARE(id->text(), QStringLiteral("******"));
            QVERIFY(id->isReadOnly());
            // A change in an unmasked field makes the save really write the row. That gives the
            // check below its meaning: the stars shown for the identity number must not be stored
            // over the real number.
            QTest::keyClicks(edit.EditName, QStringLiteral("x"));
            QVERIFY(edit.Save());
        }
        QCOMPARE(one(QStringLiteral("SELECT 身份证号码 FROM E_人事档案 WHERE 人事档案编号 = 'RS2401010015'")).toString(),
                 QStringLiteral("440304198802021234"));
        QCOMPARE(one(QStringLiteral("SELECT 员工姓名 FROM E_人事档案 WHERE 人事档案编号 = 'RS2401010015'")).toString(),
                 QStringLiteral("冯涛x"));
        QVERIFY(ds->locate(QStringLiteral("人事档案编号"), QStringLiteral("RS2401010015")));
        TfrmReportDoc doc(nullptr);
        doc.PreparePersonnel();
        const QString hidden = pdfTextOf(doc.QuickRepPersonnel, QStringLiteral("hidden.pdf"));
        // The title and the employee code must be there first; otherwise an empty page would pass
        // the two "does not contain" checks that follow.
        QVERIFY(hidden.contains(QStringLiteral("员工档案资料")));
        QVERIFY(hidden.contains(QStringLiteral("000016")));
        QVERIFY(!hidden.contains(QStringLiteral("440304198802021234")));
        QVERIFY(!hidden.contains(QStringLiteral("13500135016")));
        // The same TfrmReportDoc is prepared a second time, so the right has to be looked at anew
        // then and not once when the form is built.
        dm->CanCreateFile = true;
        doc.PreparePersonnel();
        const QString shown = pdfTextOf(doc.QuickRepPersonnel, QStringLiteral("shown.pdf"));
        QVERIFY(shown.contains(QStringLiteral("440304198802021234")));
        QVERIFY(shown.contains(QStringLiteral("深圳市福田区")));
    }

    // The applicant's sheet depends on CanCreateApplicant, a different right from the
    // CanCreateFile that governs the employee's file, so both need their own check.
    void applicantReport()
    {
        KTV_REQUIRE_ENGINE();
        dm->RunQuery(dm->ADOQueryEngageLib, QStringLiteral("SELECT * FROM E_应聘档案 WHERE 应聘建档编号 = 'YP2401050002'"), true);
        TfrmReportDoc doc(nullptr);
        doc.PrepareEngage();
        const QString text = pdfTextOf(doc.QuickRepEngage, QStringLiteral("engage.pdf"));
        QVERIFY(text.contains(QStringLiteral("应聘人员资料")));
        QVERIFY(text.contains(QStringLiteral("高远")));
        QVERIFY(text.contains(QStringLiteral("440103199703150011")));
        dm->CanCreateApplicant = false;
        doc.PrepareEngage();
        QVERIFY(!pdfTextOf(doc.QuickRepEngage, QStringLiteral("engage2.pdf")).contains(QStringLiteral("440103199703150011")));
    }

    // A file from a passed assessment: numbers, month rows and the filed mark.
    void newFileFromAssessment()
    {
        KTV_REQUIRE_ENGINE();
        // Inserted before the list form is built, so that the locate below can find it among the
        // assessments the form shows.
        const qint64 id = addAssessment(QStringLiteral("YP2401050002"), QStringLiteral("高远"));
        const QString fileCounter = one(QStringLiteral("SELECT 人事档案编号 FROM E_最大人事档案号")).toString();
        TfrmEmployAudit audit(nullptr);
        QVERIFY(dm->ADOQueryEmployAudit->locate(QStringLiteral("ID"), id));
        dlg::Script script;
        script.answerYes();
        QString code;
        // The editor opens while BtnMakeFile is being clicked, so this body runs before click()
        // returns. That is why code is already filled in when it is compared below.
        script.onModal([&](QDialog *d) {
            auto *edit = static_cast<TfrmPersonnelEdit *>(d);
            code = edit->EditCode->text();
            QCOMPARE(edit->EditName->text(), QStringLiteral("高远"));
            QCOMPARE(edit->CBDept->currentText(), QStringLiteral("出品部"));
            edit->BtnOK->click();
        });
        audit.BtnMakeFile->click();
        // A literal that follows from the demo data and from no earlier slot having kept a new
        // file. A slot placed before this one that saves a file would shift the number.
        QCOMPARE(code, QStringLiteral("000019"));
        // Compares the last four digits, the running part. The date part changes with the fixed
        // clock anyway and would prove nothing about a number having been used.
        QVERIFY(!one(QStringLiteral("SELECT 人事档案编号 FROM E_最大人事档案号")).toString().endsWith(fileCounter.right(4)));
        // Department and post are not in the assessment that addAssessment() wrote, so finding
        // them here shows they were brought over while the file was made. The month is that of the
        // fixed clock.
        QCOMPARE(one(QStringLiteral("SELECT 部门名称 || '/' || 职务 || '/' || 月份 FROM E_月排班表 WHERE 员工代码 = '000019'")).toString(),
                 QStringLiteral("出品部/调酒师/2009-06"));
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_月考勤明细 WHERE 员工代码 = '000019' AND 月份 = '2009-06'")).toInt(), 1);
        QCOMPARE(one(QStringLiteral("SELECT 人事建档否 FROM E_录用考核 WHERE ID = %1").arg(id)).toInt(), 1);
        // The number applicantReport() finds on the sheet of the same applicant: personal data is
        // carried from the applicant's record into the new file.
        QCOMPARE(one(QStringLiteral("SELECT 身份证号码 FROM E_人事档案 WHERE 员工代码 = '000019'")).toString(),
                 QStringLiteral("440103199703150011"));

        // Deleting the file brings the assessment back to the default list.
        TfrmPersonnelLib lib(nullptr);
        QVERIFY(dm->ADOQueryPersonnelLib->locate(QStringLiteral("员工代码"), QStringLiteral("000019")));
        script.answerYes();
        lib.BtnDelete->click();
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_人事档案 WHERE 员工代码 = '000019'")).toInt(), 0);
        TfrmEmployAudit again(nullptr);
        QVERIFY(dm->ADOQueryEmployAudit->locate(QStringLiteral("ID"), id));
    }

    // Opening a new file draws a file number and an employee code. Cancelling with "No" must put
    // both counters back, so that a discarded file leaves no gap.
    void discardedFileGivesBothNumbersBack()
    {
        KTV_REQUIRE_ENGINE();
        const QString files = one(QStringLiteral("SELECT 人事档案编号 FROM E_最大人事档案号")).toString();
        const QString codes = one(QStringLiteral("SELECT 员工代码 FROM S_最大员工代码")).toString();
        TfrmPersonnelLib lib(nullptr);
        dlg::Script script;
        script.onModal([&](QDialog *d) {
            auto *edit = static_cast<TfrmPersonnelEdit *>(d);
            // Sets a field so that the record counts as modified; an untouched new record closes
            // without asking, and the "No" queued next would have no question to answer.
            edit->dataset()->setValue(QStringLiteral("员工姓名"), QStringLiteral("丢弃"));
            script.answerNo();
            edit->BtnCancel->click();
        });
        lib.BtnNew->click();
        // The running digits are back, while the prefix is that of the fixed day: a counter that
        // ended in 0019 before must read RS0906100019 afterwards. The employee code has no date in
        // it and is compared whole.
        QCOMPARE(one(QStringLiteral("SELECT 人事档案编号 FROM E_最大人事档案号")).toString(), QStringLiteral("RS090610") + files.right(4));
        QCOMPARE(one(QStringLiteral("SELECT 员工代码 FROM S_最大员工代码")).toString(), codes);
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_人事档案 WHERE 员工姓名 = '丢弃'")).toInt(), 0);
    }

    // The save covers the file, its month rows and the mark on the assessment. A clash on the
    // employee code makes writing the file fail, and none of the other parts may remain.
    void failingSaveLeavesNothingHalfDone()
    {
        KTV_REQUIRE_ENGINE();
        const qint64 id = addAssessment(QStringLiteral("YP2401060003"), QStringLiteral("田甜"));
        dm->RunQuery(dm->ADOQueryPersonnelLib, QStringLiteral("SELECT * FROM E_人事档案 WHERE 人事档案编号 = ''"), true);
        TfrmPersonnelEdit edit(nullptr, 1);
        // The code the editor drew when it opened. The clashing row below is given the same one,
        // which is what makes the save fail.
        const QString code = edit.EditCode->text();
        Dataset *ds = dm->ADOQueryPersonnelLib;
        ds->setValue(QStringLiteral("员工姓名"), QStringLiteral("田甜"));
        // Ties the file to the applicant whose passed assessment was just added, so this save has
        // an assessment to mark and the check for 0 below means something.
        ds->setValue(QStringLiteral("应聘建档编号"), QStringLiteral("YP2401060003"));
        ds->setValue(QStringLiteral("部门名称"), QStringLiteral("营业部"));
        ds->setValue(QStringLiteral("职务"), QStringLiteral("服务员"));
        // Another station took the employee code meanwhile: the file cannot be written.
        execSql(tdb->db(), QStringLiteral("INSERT INTO E_人事档案 (人事档案编号, 员工代码, 员工姓名) VALUES ('RSCLASH', :c, '别人')"),
                {{QStringLiteral("c"), code}});
        QVERIFY_THROWS_EXCEPTION(DbError, edit.Save());
        QCOMPARE(one(QStringLiteral("SELECT 人事建档否 FROM E_录用考核 WHERE ID = %1").arg(id)).toInt(), 0);
        QCOMPARE(scalar(tdb->db(), QStringLiteral("SELECT COUNT(*) FROM E_月排班表 WHERE 员工代码 = :c"), {{QStringLiteral("c"), code}}).toInt(), 0);
        // The record is still being inserted after the failure, so what was entered is kept and
        // could be saved again.
        QCOMPARE(ds->state(), Dataset::Insert);
        // Ends the open insert: the dataset belongs to the shared module and would otherwise go
        // into the next slot still in Insert state. The clashing row is removed for the same
        // reason.
        ds->cancel();
        execSql(tdb->db(), QStringLiteral("DELETE FROM E_人事档案 WHERE 人事档案编号 = 'RSCLASH'"));
    }

    // Another station changed the file shown in the editor: the save of the
    // same column is refused and names it, the editor shows the stored
    // values with the edit of a column that station left alone, and the
    // next save is accepted.
    void staleFileShowsTheStoredValues()
    {
        KTV_REQUIRE_ENGINE();
        TfrmPersonnelLib lib(nullptr);
        Dataset *ds = dm->ADOQueryPersonnelLib;
        QVERIFY(ds->locate(QStringLiteral("人事档案编号"), QStringLiteral("RS2401010015")));
        TfrmPersonnelEdit edit(nullptr, 0);
        // Two columns are edited, but the other station changes just 职务. That separates the column
        // that clashes from 联系电话, which must survive the refusal.
        ds->setValue(QStringLiteral("职务"), QStringLiteral("领班"));
        ds->setValue(QStringLiteral("联系电话"), QStringLiteral("13900139000"));
        // A second connection plays the other station, so the row changes in the database without
        // the editor's dataset knowing.
        QSqlDatabase other = tdb->openAnother(QStringLiteral("personnel station"));
        execSql(other, QStringLiteral("UPDATE E_人事档案 SET 职务 = '主管' WHERE 人事档案编号 = 'RS2401010015'"));
        try {
            edit.Save();
            QFAIL("written over another station's change");
        } catch (const StaleRecord &e) {
            // The fixed text is followed by one line naming the columns the other station changed.
            // The phone was edited here alone, so it must not be listed.
            QCOMPARE(e.message(), StaleRecordText + QStringLiteral("\n其他站点修改了：职务。"));
        }
        QCOMPARE(ds->field(QStringLiteral("职务")).asTrimmed(), QStringLiteral("主管"));
        QCOMPARE(ds->field(QStringLiteral("联系电话")).asTrimmed(), QStringLiteral("13900139000"));
        // Accepted because the refusal loaded the stored values: the record now starts from 主管,
        // and the phone is the one edit left to write.
        QVERIFY(edit.Save());
        QCOMPARE(one(QStringLiteral("SELECT 职务 FROM E_人事档案 WHERE 人事档案编号 = 'RS2401010015'")).toString().trimmed(),
                 QStringLiteral("主管"));
        QCOMPARE(one(QStringLiteral("SELECT 联系电话 FROM E_人事档案 WHERE 人事档案编号 = 'RS2401010015'")).toString().trimmed(),
                 QStringLiteral("13900139000"));
    }

    void missingPostRefusesTheSave()
    {
        KTV_REQUIRE_ENGINE();
        TfrmPersonnelEdit edit(nullptr, 1);
        // Leaves the first page on purpose. The refusal must bring the editor back to page 0,
        // which the last check could not show if the editor had been there all along.
        edit.PageControl1->setCurrentIndex(1);
        dlg::Script script;
        QVERIFY(!edit.Save());
        QCOMPARE(script.messages(), QStringList{QStringLiteral("必须为当前人员指定一个部门并分配职务。")});
        QCOMPARE(edit.PageControl1->currentIndex(), 0);
        script.answerNo();
        edit.done(mrCancel);
    }

    // Two assessments of the same applicant must not share items: totals are counted per
    // assessment, and deleting one takes its own items along and no others.
    void assessmentsKeepTheirOwnItems()
    {
        KTV_REQUIRE_ENGINE();
        // Enters an assessment as a user would: one click on BtnAddItem per score, then save.
        // Returns the ID, by which the caller tells the two assessments of this applicant apart.
        auto assess = [&](const QList<int> &scores) {
            TfrmEmployAuditEdit edit(nullptr, QStringLiteral("YP2401060003"), QStringLiteral("田甜"));
            for (int s : scores) {
                edit.BtnAddItem->click();
                dm->ADOQueryAuditingItems->setValue(QStringLiteral("考核分数"), s);
            }
            edit.BtnSave->click();
            return edit.dataset()->value(QStringLiteral("ID")).toLongLong();
        };
        const qint64 first = assess({90, 85});
        const qint64 second = assess({70, 75, 81});
        auto totals = [&](qint64 id) {
            return one(QStringLiteral("SELECT 考核项目数 || '/' || 考核项目总分 || '/' || 考核项目平均分 FROM E_录用考核 WHERE ID = %1").arg(id)).toString();
        };
        // The average drops its fraction: 90 + 85 = 175, and 175 / 2 = 87.5 is stored as 87. For
        // the second, 70 + 75 + 81 = 226, and 226 / 3 = 75.33 gives 75.
        QCOMPARE(totals(first), QStringLiteral("2/175/87"));
        QCOMPARE(totals(second), QStringLiteral("3/226/75"));
        QCOMPARE(one(QStringLiteral("SELECT 应聘受理否 FROM E_应聘档案 WHERE 应聘建档编号 = 'YP2401060003'")).toInt(), 1);
        // Deleting one assessment keeps the other's items.
        TfrmEmployAudit list(nullptr);
        // Narrows the list after the form is built, which leaves the second assessment as the
        // current row for BtnDelete to act on.
        dm->RunQuery(dm->ADOQueryEmployAudit, QStringLiteral("SELECT * FROM E_录用考核 WHERE ID = %1").arg(second), true);
        dlg::Script script;
        script.answerYes();
        list.BtnDelete->click();
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_录用考核项目明细 WHERE 考核ID = %1").arg(second)).toInt(), 0);
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_录用考核项目明细 WHERE 考核ID = %1").arg(first)).toInt(), 2);
        // Deleting every item leaves 0, 0, 0.
        dm->RunQuery(dm->ADOQueryEmployAudit, QStringLiteral("SELECT * FROM E_录用考核 WHERE ID = %1").arg(first), true);
        TfrmEmployAuditEdit edit(nullptr);
        // One "yes" for each of the two item deletions.
        script.answerYes(2);
        edit.BtnDelItem->click();
        edit.BtnDelItem->click();
        edit.BtnSave->click();
        // The query joins the columns with ||, which gives NULL in standard SQL as soon as one
        // part is NULL. So this also shows that the empty assessment stores zeros and not NULL.
        QCOMPARE(totals(first), QStringLiteral("0/0/0"));
    }

    // Items of a new assessment need it saved, but the applicant is accepted
    // only when the assessment is: closing with "否" leaves the applicant
    // exactly as before; "是" saves both.
    void discardedAssessmentLeavesTheApplicant()
    {
        KTV_REQUIRE_ENGINE();
        // An applicant of its own, not yet accepted and without assessments, so that the counts
        // below can be compared with plain 0 and 1.
        execSql(tdb->db(), QStringLiteral("INSERT INTO E_应聘档案 (应聘建档编号, 应聘日期, 姓名, 应聘受理否) "
                                          "VALUES ('YP0906100001', '2009-06-10', '丁', 0)"));
        const QString accepted = QStringLiteral("SELECT 应聘受理否 FROM E_应聘档案 WHERE 应聘建档编号 = 'YP0906100001'");
        const QString assessments = QStringLiteral("SELECT COUNT(*) FROM E_录用考核 WHERE 应聘建档编号 = 'YP0906100001'");
        // The discarding pass has to come first: it must leave the applicant as it was, and the
        // second pass then starts from 0 again. The other way round the counts would already be 1.
        for (const bool keep : {false, true}) {
            TfrmEmployAuditEdit edit(nullptr, QStringLiteral("YP0906100001"), QStringLiteral("丁"));
            edit.BtnAddItem->click();
            dm->ADOQueryAuditingItems->setValue(QStringLiteral("考核分数"), 80);
            // The item needed its assessment saved, yet the applicant must not count as accepted
            // before the editor is closed with "是".
            QCOMPARE(one(accepted).toInt(), 0);
            dlg::Script script;
            if (keep) script.answerYes();
            else script.answerNo();
            edit.BtnCancel->click();
            QCOMPARE(script.messages(), QStringList{QStringLiteral("当前应聘档案内容已经发生改变，是否保存其设置？")});
            QCOMPARE(one(accepted).toInt(), keep ? 1 : 0);
            QCOMPARE(one(assessments).toInt(), keep ? 1 : 0);
        }
        // Two items were added, one in each pass; the one from the discarded pass must have gone
        // with its assessment.
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_录用考核项目明细 WHERE 应聘建档编号 = 'YP0906100001'")).toInt(), 1);
        // Items go first, then assessments, then the applicant, so no row is left pointing at a
        // deleted one. The applicant must go too, because weightComparedAsNumber() counts the
        // applicants later.
        for (const char *table : {"E_录用考核项目明细", "E_录用考核", "E_应聘档案"})
            execSql(tdb->db(), QStringLiteral("DELETE FROM %1 WHERE 应聘建档编号 = 'YP0906100001'").arg(QString::fromUtf8(table)));
    }

    // "取消" on a new record that nothing was typed into closes without the
    // save question and drops the record.
    void untouchedNewRecordClosesWithoutAQuestion_data()
    {
        // The number picks the editor class in the test function: 0 and 1 open theirs with mode 1,
        // 2 starts a post change for an existing file.
        QTest::addColumn<int>("editor");
        QTest::newRow("personnel file") << 0;
        QTest::newRow("applicant") << 1;
        QTest::newRow("post change") << 2;
    }
    void untouchedNewRecordClosesWithoutAQuestion()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, editor);
        const QString files = one(QStringLiteral("SELECT 人事档案编号 FROM E_最大人事档案号")).toString();
        std::unique_ptr<TRecordEditor> edit;
        QPushButton *cancel = nullptr;
        if (editor == 0) {
            auto *e = new TfrmPersonnelEdit(nullptr, 1);
            cancel = e->BtnCancel;
            edit.reset(e);
        } else if (editor == 1) {
            auto *e = new TfrmEngageEdit(nullptr, 1);
            cancel = e->BtnCancel;
            edit.reset(e);
        } else {
            // No change has the ID -1, so the dataset opens empty and the new change is its single
            // record.
            dm->RunQuery(dm->ADOQueryPersonnalAdjust_ChangeWork, QStringLiteral("SELECT * FROM E_人事岗位职务变动明细 WHERE ID = -1"), true);
            auto *e = new TfrmPersonnalAdjust_ChangeWorkEdit(nullptr, QStringLiteral("RS2401010009"));
            cancel = e->BtnCancel;
            edit.reset(e);
        }
        // show() still runs what the editor does on being shown, but no window appears on the
        // screen.
        edit->setAttribute(Qt::WA_DontShowOnScreen);
        edit->show();
        QCOMPARE(edit->dataset()->state(), Dataset::Insert);
        dlg::Script script;
        cancel->click();
        QCOMPARE(script.messages(), QStringList());
        QVERIFY(!edit->dataset()->isModified());
        // The whole number can be compared here because earlier slots have already moved the
        // counter to the prefix of the fixed day, so giving the number back restores it exactly.
        if (editor == 0) QCOMPARE(one(QStringLiteral("SELECT 人事档案编号 FROM E_最大人事档案号")).toString(), files);
        // Something typed: the question comes.
        if (editor == 0) {
            auto *e = new TfrmPersonnelEdit(nullptr, 1);
            // Deletes the closed editor. cancel still points to that editor's button, so the code
            // below uses e->BtnCancel.
            edit.reset(e);
            edit->setAttribute(Qt::WA_DontShowOnScreen);
            edit->show();
            QTest::keyClicks(e->EditName, QStringLiteral("x"));
            script.answerNo();
            e->BtnCancel->click();
            // The same script has been listening since the first cancel, so a list of exactly one
            // message shows again that the untouched record raised none.
            QCOMPARE(script.messages(), QStringList{QStringLiteral("当前人事档案内容已经发生改变，是否保存其设置？")});
        }
    }

    // The birth dates of the custom query and the department and date
    // filter each have a small calendar that writes the chosen date in the
    // system's short date format.
    void smallCalendarsFillTheDates()
    {
        KTV_REQUIRE_ENGINE();
        TQueryPanel panel(nullptr, false);
        TFilterBar bar(nullptr);
        const QDate day(1990, 5, 1);
        for (QLineEdit *target : {panel.EditBirthFrom, panel.EditBirthTo, bar.EditFrom, bar.EditTo}) {
            QWidget *owner = target->window();
            // The button is found by name: the field's object name plus "Calendar". Renaming one
            // of these fields means renaming its button as well.
            auto *button = owner->findChild<QToolButton *>(target->objectName() + QStringLiteral("Calendar"));
            QVERIFY2(button, qPrintable(target->objectName()));
            auto *calendar = button->findChild<QCalendarWidget *>();
            QVERIFY(calendar);
            // Sends the calendar's signal directly, so the popup need not be opened.
            emit calendar->clicked(day);
            QCOMPARE(target->text(), day.toString(shortDateFormat()));
            // The shown text depends on the system's short date format; isoDate() has to read it
            // back as the same day whatever that format is.
            QCOMPARE(isoDate(target->text()), QStringLiteral("1990-05-01"));
        }
        // values() hands over the text as shown in the field, not the ISO form.
        QCOMPARE(panel.values().birthFrom, panel.EditBirthFrom->text());
    }

    // The post change lists the states by name and keeps the code; it is
    // refused, with nothing written, when another station changed the file
    // after the change was started.
    void postChangeStatesAndAnotherStation()
    {
        KTV_REQUIRE_ENGINE();
        const QString file = QStringLiteral("RS2401010009");
        dm->RunQuery(dm->ADOQueryPersonnalAdjust_ChangeWork, QStringLiteral("SELECT * FROM E_人事岗位职务变动明细 WHERE ID = -1"), true);
        Dataset *ds = dm->ADOQueryPersonnalAdjust_ChangeWork;
        // Kept for the last statement of this slot. postChangesUpdateTheFile() works on the same
        // file and expects to find the old post there.
        const QString before = one(QStringLiteral("SELECT 职务 FROM E_人事档案 WHERE 人事档案编号 = 'RS2401010009'")).toString();
        TfrmPersonnalAdjust_ChangeWorkEdit edit(nullptr, file);
        QStringList names;
        for (int i = 0; i < edit.CBStateAfter->count(); ++i) names << edit.CBStateAfter->itemText(i);
        Dataset states(tdb->db());
        states.setSql(QStringLiteral("SELECT 人事状态描述 FROM E_人事状态 ORDER BY 人事状态代码"));
        QStringList expected;
        for (states.open(); !states.eof(); states.next()) expected << states.field(QStringLiteral("人事状态描述")).asTrimmed();
        // The list must follow the order of the state codes, since a position in the box is turned
        // into a code: position 1, the second entry, must give code 2 below.
        QCOMPARE(names, expected);
        QCOMPARE(edit.CBStateAfter->currentText(),
                 one(QStringLiteral("SELECT s.人事状态描述 FROM E_人事档案 f JOIN E_人事状态 s ON s.人事状态代码 = f.人事状态代码 "
                                    "WHERE f.人事档案编号 = 'RS2401010009'")).toString().trimmed());
        edit.CBStateAfter->setCurrentIndex(1);
        QCOMPARE(ds->value(QStringLiteral("变动后人事状态")).toInt(), 2);
        ds->setValue(QStringLiteral("变动类型"), QStringLiteral("调岗"));
        ds->setValue(QStringLiteral("变动后职务"), QStringLiteral("收银员"));
        execSql(tdb->openAnother(QStringLiteral("station2")),
                QStringLiteral("UPDATE E_人事档案 SET 职务 = '领班' WHERE 人事档案编号 = :f"), {{QStringLiteral("f"), file}});
        const int changes = one(QStringLiteral("SELECT COUNT(*) FROM E_人事岗位职务变动明细")).toInt();
        dlg::Script script;
        // This editor answers a stale file with a message and false, whereas TfrmPersonnelEdit
        // lets StaleRecord through to the caller.
        QVERIFY(!edit.Save());
        QCOMPARE(script.lastMessage(), staleRecordText());
        // The other station's 领班 stands, not the 收银员 entered here, and the unchanged count shows
        // that no change row was written either.
        QCOMPARE(one(QStringLiteral("SELECT 职务 FROM E_人事档案 WHERE 人事档案编号 = 'RS2401010009'")).toString(), QStringLiteral("领班"));
        QCOMPARE(one(QStringLiteral("SELECT COUNT(*) FROM E_人事岗位职务变动明细")).toInt(), changes);
        ds->cancel();
        execSql(tdb->db(), QStringLiteral("UPDATE E_人事档案 SET 职务 = :p WHERE 人事档案编号 = :f"),
                {{QStringLiteral("p"), before}, {QStringLiteral("f"), file}});
    }

    // The weight in a custom query is a lower limit on a column that holds text. Compared as text,
    // "100" sorts before "90" and would be left out; as numbers, 100 is found and 85 is not.
    void weightComparedAsNumber()
    {
        KTV_REQUIRE_ENGINE();
        CustomQuery q;
        q.weight = QStringLiteral("90");
        Dataset ds(tdb->db());
        QCOMPARE(openCustomQuery(&ds, q, false), 1);   // 90 of the demo applicants
        execSql(tdb->db(), QStringLiteral("UPDATE E_应聘档案 SET 体重 = '100' WHERE 应聘建档编号 = 'YP2401060003'"));
        openCustomQuery(&ds, q, false);
        QVERIFY(ds.locate(QStringLiteral("体重"), QStringLiteral("100")));
        QVERIFY(!ds.locate(QStringLiteral("体重"), QStringLiteral("85")));
        q.weight.clear();
        q.birthFrom = QStringLiteral("1990-01-01");   // without the end: no birth-date condition
        // 3 is the number of demo applicants, so half a date range has filtered nothing.
        // pickerDateFiltersIntersect() adds three more, so this slot has to stay ahead of it.
        QCOMPARE(openCustomQuery(&ds, q, false), 3);
    }

    void pickerDateFiltersIntersect()
    {
        KTV_REQUIRE_ENGINE();
        execSql(tdb->db(), QStringLiteral("INSERT INTO E_应聘档案 (应聘建档编号, 应聘日期, 姓名, 应聘受理否) VALUES "
                                          "('YP0906010001', '2009-06-01', '甲', 0), ('YP0906050002', '2009-06-05', '乙', 0), "
                                          "('YP0906090003', '2009-06-09', '丙', 0)"));
        TfrmSelectEngage pick(nullptr);
        pick.DateFrom->setDate(QDate(2009, 6, 1));
        pick.DateTo->setDate(QDate(2009, 6, 5));
        pick.BtnDate->click();
        // Both ends of the range count: 甲 on 1 June and 乙 on 5 June are found, 丙 on 9 June is not.
        QCOMPARE(pick.Query->recordCount(), 2);
        pick.DateFrom->setDate(QDate(2009, 6, 4));
        pick.DateTo->setDate(QDate(2009, 6, 9));
        pick.BtnDate->click();
        // The second range works on what the first one left. 4 to 9 June alone would give 乙 and 丙;
        // together with 1 to 5 June just the days 4 and 5 remain, and so does 乙.
        QCOMPARE(pick.Query->recordCount(), 1);
        QCOMPARE(pick.Query->field(QStringLiteral("姓名")).asString(), QStringLiteral("乙"));
    }

    void postChangesUpdateTheFile()
    {
        KTV_REQUIRE_ENGINE();
        const QString file = QStringLiteral("RS2401010009");
        // Puts the four values a post change can alter into one string. The salary is cut to an
        // integer first, so the text does not depend on how the database writes decimals.
        auto fileRow = [&] {
            return one(QStringLiteral("SELECT 部门名称 || '/' || 职务 || '/' || CAST(CAST(基本工资 AS INTEGER) AS VARCHAR(20)) "
                                      "|| '/' || 人事状态代码 FROM E_人事档案 WHERE 人事档案编号 = 'RS2401010009'")).toString();
        };
        dm->RunQuery(dm->ADOQueryPersonnalAdjust_ChangeWork, QStringLiteral("SELECT * FROM E_人事岗位职务变动明细 WHERE ID = -1"), true);
        Dataset *ds = dm->ADOQueryPersonnalAdjust_ChangeWork;
        {
            TfrmPersonnalAdjust_ChangeWorkEdit edit(nullptr, file);
            // The editor fills the "before" values from the file when it is built, so the file
            // must hold its original post at this point.
            QCOMPARE(ds->field(QStringLiteral("变动前职务")).asString(), QStringLiteral("服务员"));
            dlg::Script script;
            // A refused save leaves the record open: the missing type is filled in afterwards and
            // the same editor saves.
            QVERIFY(!edit.Save());
            QCOMPARE(script.lastMessage(), QStringLiteral("必须选择人事变动类型，以便查询统计。"));
            ds->setValue(QStringLiteral("变动类型"), QStringLiteral("升职"));
            ds->setValue(QStringLiteral("变动后职务"), QStringLiteral("营业经理"));
            ds->setValue(QStringLiteral("变动后基本工资"), 5000);
            ds->setValue(QStringLiteral("变动后人事状态"), 2);
            QVERIFY(edit.Save());
        }
        QCOMPARE(fileRow(), QStringLiteral("营业部/营业经理/5000/2"));
        {
            TfrmPersonnalAdjust_ChangeWorkEdit edit(nullptr, file);
            ds->setValue(QStringLiteral("变动类型"), QStringLiteral("调薪"));
            // Clears both salaries to see what an empty amount does: it counts as 0, in the change
            // itself and in the file. Post and state are not touched and must keep what the first
            // change gave them.
            ds->setValue(QStringLiteral("变动前基本工资"), QVariant());
            ds->setValue(QStringLiteral("变动后基本工资"), QVariant());
            QVERIFY(edit.Save());
        }
        QCOMPARE(fileRow(), QStringLiteral("营业部/营业经理/0/2"));
        QCOMPARE(Money::fromVariant(ds->value(QStringLiteral("变动前基本工资"))).cents(), 0);
        // The older change edited: the file keeps what the latest made it.
        ds->first();
        {
            // first() has put the dataset on the older of the two changes, and without a file
            // number the editor opens that current row instead of starting a new change.
            TfrmPersonnalAdjust_ChangeWorkEdit edit(nullptr);
            ds->setValue(QStringLiteral("变动后职务"), QStringLiteral("收银员"));
            QVERIFY(edit.Save());
        }
        QCOMPARE(fileRow(), QStringLiteral("营业部/营业经理/0/2"));
    }

    // Every money and number field of the personnel editors takes numbers
    // only: odd input is refused naming the field, a sound one is stored
    // as a number (on SQLite, which stores any text, typeof tells).
    void numberFieldsTakeNumbersOnly()
    {
        KTV_REQUIRE_ENGINE();
        const QSqlDatabase db = tdb->db();
        const QMap<QString, QStringList> tables = test::tableColumns(db);
        // The numeric columns an editor's bound edits write, each given odd
        // values and then a sound one.
        auto typeInto = [&](TRecordEditor &editor, Dataset *ds, QStringList &typed) {
            for (const QString &col : tables.value(ds->updateTable().toLower())) {
                const InputRule rule = columnRule(db, ds->updateTable(), col);
                if (rule.kind != InputRule::Money && rule.kind != InputRule::Integer) continue;
                // Numeric columns without a line edit on this form, or with a read-only one,
                // cannot be typed into and are skipped.
                auto *e = qobject_cast<QLineEdit *>(editor.Binder->control(col));
                if (!e || e->isReadOnly()) continue;
                typed << col;
                const QVariant was = ds->value(col);
                e->selectAll();
                // insert() takes the path of typed text, so here the field itself has to turn the
                // letters away.
                e->insert(QStringLiteral("abc"));
                QVERIFY2(e->text() != QStringLiteral("abc"), qPrintable(col));
                for (const QString &bad : {QStringLiteral("abc"), QStringLiteral("-1"), QStringLiteral("1.999"),
                                           QStringLiteral("１２３"), QString(QStringLiteral("12") + QChar(0))}) {
                    dlg::Script script;
                    // Emits the signal by hand to get past the field's own check and reach the
                    // code that writes to the dataset. That code must refuse too, name the column
                    // and leave the old value. The full-width digits and the trailing null
                    // character are cases a loose number parser might accept.
                    emit e->textEdited(bad);
                    QVERIFY2(script.lastMessage().contains(col), qPrintable(col + QStringLiteral(": ") + script.lastMessage()));
                    QCOMPARE(ds->value(col), was);
                }
                test::retype(e, rule.kind == InputRule::Money ? QStringLiteral("3000.5") : QStringLiteral("7"));
            }
        };
        auto storedAsNumbers = [&](const QString &table, const QStringList &cols, const QString &where) {
            // typeof() is SQLite's function, so the other engines leave here without a check.
            if (test::engine() != Engine::SQLite) return;
            for (const QString &col : cols) {
                const QString type = one(QStringLiteral("SELECT typeof(%1) FROM %2 WHERE %3").arg(col, table, where)).toString();
                QVERIFY2(type == QStringLiteral("real") || type == QStringLiteral("integer"), qPrintable(col + QStringLiteral(": ") + type));
            }
        };
        const QString file = QStringLiteral("RS2401010009");
        {
            dm->RunQuery(dm->ADOQueryRewardPunish, QStringLiteral("SELECT * FROM E_考核奖惩明细 WHERE ID = -1"), true);
            TfrmRewardPunishEdit edit(nullptr, file);
            QStringList typed;
            typeInto(edit, dm->ADOQueryRewardPunish, typed);
            // The number of numeric fields on this form. It guards against fields being skipped
            // unnoticed, and must be changed along with the form.
            QCOMPARE(typed.size(), 6);
            dm->ADOQueryRewardPunish->setValue(QStringLiteral("奖惩类型"), QStringLiteral("嘉奖"));
            QVERIFY(edit.Save());
            storedAsNumbers(QStringLiteral("E_考核奖惩明细"), typed, QStringLiteral("ID = (SELECT MAX(ID) FROM E_考核奖惩明细)"));
            // The "3000.5" typed into the field is 3000.50, that is 300050 cents, so the half is
            // neither lost nor misplaced.
            QCOMPARE(Money::fromVariant(one(QStringLiteral("SELECT 嘉奖奖金 FROM E_考核奖惩明细 WHERE ID = (SELECT MAX(ID) FROM E_考核奖惩明细)"))),
                     Money::fromCents(300050));
        }
        {
            dm->RunQuery(dm->ADOQueryPersonnalAdjust_ChangeWork, QStringLiteral("SELECT * FROM E_人事岗位职务变动明细 WHERE ID = -1"), true);
            TfrmPersonnalAdjust_ChangeWorkEdit edit(nullptr, file);
            QStringList typed;
            typeInto(edit, dm->ADOQueryPersonnalAdjust_ChangeWork, typed);
            QVERIFY(typed.contains(QStringLiteral("变动后基本工资")));
            dm->ADOQueryPersonnalAdjust_ChangeWork->setValue(QStringLiteral("变动类型"), QStringLiteral("调薪"));
            QVERIFY(edit.Save());
            storedAsNumbers(QStringLiteral("E_人事岗位职务变动明细"), typed,
                            QStringLiteral("ID = (SELECT MAX(ID) FROM E_人事岗位职务变动明细)"));
            // Saving the change also writes the salary into the employee's file, so the type is
            // checked there as well.
            storedAsNumbers(QStringLiteral("E_人事档案"), {QStringLiteral("基本工资")}, QStringLiteral("人事档案编号 = 'RS2401010009'"));
        }
        {
            dm->RunQuery(dm->ADOQueryPersonnelLib, QStringLiteral("SELECT * FROM E_人事档案 WHERE 人事档案编号 = ''"), true);
            TfrmPersonnelEdit edit(nullptr, 1);
            Dataset *ds = dm->ADOQueryPersonnelLib;
            QStringList typed;
            typeInto(edit, ds, typed);
            QVERIFY(typed.contains(QStringLiteral("基本工资")));
            // The name is what the last query finds the row by. Department and post are set
            // because the save is refused without them.
            ds->setValue(QStringLiteral("员工姓名"), QStringLiteral("数字"));
            ds->setValue(QStringLiteral("部门名称"), QStringLiteral("营业部"));
            ds->setValue(QStringLiteral("职务"), QStringLiteral("服务员"));
            QVERIFY(edit.Save());
            storedAsNumbers(QStringLiteral("E_人事档案"), typed, QStringLiteral("员工姓名 = '数字'"));
        }
    }

    // "loads" tells whether the filter gives a condition at all. 全部部门 without dates gives one that
    // is empty, which lists everything; a range with one end missing gives none, whatever the
    // department.
    void deptDateFilterTable_data()
    {
        QTest::addColumn<QString>("dept");
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<QString>("where");
        QTest::newRow("all, no dates") << "全部部门" << "" << "" << true << "";
        QTest::newRow("department") << "营业部" << "" << "" << true << "部门名称 = :dept";
        QTest::newRow("department and dates") << "营业部" << "2009-06-01" << "2009-06-30" << true
                                              << "部门名称 = :dept AND 登记日期 >= :from AND 登记日期 <= :to";
        QTest::newRow("all, dates") << "全部部门" << "2009-06-01" << "2009-06-30" << true << "登记日期 >= :from AND 登记日期 <= :to";
        QTest::newRow("only the start") << "营业部" << "2009-06-01" << "" << false << "";
        QTest::newRow("only the end") << "全部部门" << "" << "2009-06-30" << false << "";
    }
    // Tests a plain function that builds the SQL text, so it asks for no database and also runs
    // where no engine is available.
    void deptDateFilterTable()
    {
        QFETCH(QString, dept);
        QFETCH(QString, from);
        QFETCH(QString, to);
        const std::optional<Condition> c = deptDateFilter(QStringLiteral("部门名称"), dept, from, to);
        QTEST(c.has_value(), "loads");
        // The text is compared only when there is a condition; the two rows with half a range end
        // with the check above.
        if (c) QTEST(c->where, "where");
    }

private:
    // Exports the report into the temporary folder and returns the text read back from the PDF.
    // Callers pass a different name each time, so two prints of the same report do not share a
    // file.
    QString pdfTextOf(report::Report *r, const QString &name)
    {
        const QString path = out.filePath(name);
        r->exportPdf(path);
        return test::pdfText(path);
    }
};

// Supplies main() with the application object the widgets need. The class with Q_OBJECT stands in
// a .cpp file, so its moc file has to be included after it.
QTEST_MAIN(TstPelmarFiles)
#include "tst_pelmar_files.moc"
