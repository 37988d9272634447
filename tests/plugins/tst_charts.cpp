// The personnel charts through libTessaly.so and libBrondel.so: slices and
// bars in the views' order with their values, labels and colours, the age
// bands against a fixed clock, a colour that is not a number, the operator
// bars, and saving the chart shown.
#include "platform/Clock.h"
#include "platform/Dataset.h"
#include "tests/plugins/PluginFixture.h"
#include "tests/support/ChartTexts.h"
#include <QApplication>
#include <QBarSet>
#include <QChartView>
#include <QFileDialog>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPushButton>
#include <QStackedBarSeries>
#include <QTabWidget>

using namespace ktv;
using namespace ktv::test;

namespace {

// Opens the two chart windows through inWindow and compares what their charts show with the
// database. Each test puts its own rows in the shared installation, lets a callback copy points,
// colours and captions out of the dialog, and checks the copies after the window is gone. Expected
// points come either from the same database views, read by viewRows, or from literals where the
// order is fixed. Staff rows outlive a test, so each test empties the staff table before filling
// it, and the tests that change the clock or break a colour undo that before their first check.
QString u(const char *s) { return QString::fromUtf8(s); }

// A chart's points as "label=value", and their colours, in order.
struct Points {
    // Both lists are appended to together, so index i means the same slice or bar in each.
    QStringList items;
    QList<QColor> colors;
};

// Gives null when the window has no chart view of that name; pie and bars turn that into empty
// Points, so a missing chart shows up as a failed comparison of lists.
QChart *chartOf(QDialog *w, const char *name)
{
    auto *view = w->findChild<QChartView *>(QString::fromLatin1(name));
    return view ? view->chart() : nullptr;
}

// A pie's slices, named by the legend (the marks may show the share only).
Points pie(QDialog *w, const char *name)
{
    Points p;
    QChart *chart = chartOf(w, name);
    // A chart without a series also reads as no points, which is what tessalyColourNotANumber
    // expects of the charts after the error.
    if (!chart || chart->series().isEmpty()) return p;
    auto *series = qobject_cast<QPieSeries *>(chart->series().first());
    // The markers follow the slice order, so marker i carries the name of slice i.
    const QList<QLegendMarker *> markers = chart->legend()->markers(series);
    for (int i = 0; i < series->count(); ++i) {
        // The value is a double, but QString::number writes 3.0 as "3", so the text matches the
        // integer counts written by viewRows.
        p.items << markers.value(i)->label() + QLatin1Char('=') + QString::number(series->slices()[i]->value());
        p.colors << series->slices()[i]->color();
    }
    return p;
}

// A bar chart's bars: one set per bar, its value at its own place.
Points bars(QDialog *w, const char *name)
{
    Points p;
    QChart *chart = chartOf(w, name);
    if (!chart || chart->series().isEmpty()) return p;
    auto *series = qobject_cast<QStackedBarSeries *>(chart->series().first());
    const QList<QBarSet *> sets = series->barSets();
    for (int i = 0; i < sets.size(); ++i) {
        // Bar i is read from set i at category i: with three posts the values come from places 0,
        // 1 and 2 of the first, second and third set. What a set holds at other places is not
        // looked at.
        p.items << sets[i]->label() + QLatin1Char('=') + QString::number(sets[i]->at(i));
        p.colors << sets[i]->color();
    }
    return p;
}

// What a view returns, as "label=value", in its own order.
QStringList viewRows(const QSqlDatabase &db, const QString &sql)
{
    // Column 0 must be the label and column 1 the count. The callers' queries have no ORDER BY, so
    // the order is whatever the view gives, and the charts are held to that same order.
    Dataset q(db);
    q.setSql(sql);
    q.open();
    QStringList out;
    // Labels are trimmed, so blanks around the stored text do not take part in the comparison.
    for (q.first(); !q.eof(); q.next()) out << q.field(0).asTrimmed() + QLatin1Char('=') + QString::number(q.field(1).asInt());
    return out;
}

// The number n makes the keys: 1 gives file RS0906090001, code 000001 and name P1, so n must
// differ between the people present at one time. The birth date is a QVariant so that a test can
// store null as well as text.
void addPerson(const QSqlDatabase &db, int n, const QVariant &born, const QString &dept, const QString &post, int state,
               const QString &education)
{
    execSql(db, u("INSERT INTO E_人事档案 (人事档案编号, 员工代码, 员工姓名, 人事状态代码, 部门名称, 职务, 出生日期, 学历) "
                  "VALUES (:f, :c, :n, :s, :d, :p, :b, :e)"),
            {{QStringLiteral("f"), QStringLiteral("RS090609%1").arg(n, 4, 10, QLatin1Char('0'))},
             {QStringLiteral("c"), QStringLiteral("%1").arg(n, 6, 10, QLatin1Char('0'))},
             {QStringLiteral("n"), QStringLiteral("P%1").arg(n)}, {QStringLiteral("s"), state}, {QStringLiteral("d"), dept},
             {QStringLiteral("p"), post}, {QStringLiteral("b"), born}, {QStringLiteral("e"), education}});
}

void addOperator(const QSqlDatabase &db, const QString &table, const QString &code, int enabled)
{
    // A table name cannot be a bound parameter, so it is put into the text; the values are bound.
    // The code serves as the name too, since the charts only count these rows.
    execSql(db, QStringLiteral("INSERT INTO %1 (员工代码, 员工姓名, 启用状态) VALUES (:c, :n, :e)").arg(table),
            {{QStringLiteral("c"), code}, {QStringLiteral("n"), code}, {QStringLiteral("e"), enabled}});
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and runs a test once for each row
// of the function with the same name and the _data ending. One installation serves them all.
class TstCharts : public QObject {
    Q_OBJECT
    std::unique_ptr<PluginInstallation> inst;
    // Needs inst, so it may be called only between initTestCase and cleanupTestCase.
    QSqlDatabase db() const { return inst->db->db(); }

    // Five people in three departments: one in state 1, three in state 2 and one in state 5. The
    // first four have three different educations; the fifth, who has left, is the only one with
    // 初中, so counting him would add a fourth slice. The three posts give three bars.
    void staffFixture()
    {
        // Emptied first so that the counts below do not depend on which tests ran before.
        execSql(db(), u("DELETE FROM E_人事档案"));
        execSql(db(), u("DELETE FROM S_部门库"));
        execSql(db(), u("INSERT INTO S_部门库 (部门代码, 部门名称) VALUES ('000001', '前厅部'), ('000002', '厨房'), ('000003', '财务部')"));
        addPerson(db(), 1, u("1980-05-01"), u("前厅部"), u("服务员"), 1, u("高中"));
        addPerson(db(), 2, u("1990-05-01"), u("前厅部"), u("服务员"), 2, u("本科"));
        addPerson(db(), 3, u("1985-05-01"), u("厨房"), u("厨师"), 2, u("高中"));
        addPerson(db(), 4, u("1975-05-01"), u("财务部"), u("会计"), 2, u("大专"));
        addPerson(db(), 5, u("1970-05-01"), u("厨房"), u("厨师"), 5, u("初中"));
    }

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        inst = std::make_unique<PluginInstallation>();
    }

    void cleanupTestCase()
    {
        // tessalyAgeBands already goes back to the system clock; doing it again here keeps a fixed
        // time from reaching the teardown.
        Clock::useSystem();
        inst.reset();
    }

    void tessalyPies()
    {
        KTV_REQUIRE_ENGINE();
        staffFixture();
        // The colour is stored as text holding a number with red in the low byte: 255 is 0x0000FF
        // and must appear as pure red, while 16711680 is 0xFF0000 and must appear as pure blue.
        execSql(db(), u("UPDATE E_人事状态 SET 人事状态颜色 = '255' WHERE 人事状态代码 = 1"));
        Points states, education;
        QStringList tabs;
        QSize size;
        QString caption;
        // The callback only collects. QCOMPARE and QVERIFY return from the function they stand in,
        // so inside the lambda a failure would end the callback and not the test.
        const auto run = inWindow(plugins::showTessaly, [&](QDialog *w, dlg::Script &) {
            states = pie(w, "Chart1");
            education = pie(w, "Chart2");
            auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
            size = w->size();
            caption = w->windowTitle();
            // QDialog rejects itself on Escape, so this leaves the window by keyboard;
            // brondelCharts uses the close button instead.
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        // The blanks belong to the captions and are compared as they are.
        QCOMPARE(tabs, (QStringList{u("   人事状态统计    "), u("   学历统计    "), u("    年龄段统计    ")}));
        QCOMPARE(size, QSize(688, 506));
        QCOMPARE(caption, u("frmMain"));
        QCOMPARE(states.items, viewRows(db(), u("SELECT 人事状态描述, 人数 FROM V_人事状态统计")));
        // The positions are looked up because the view decides the order. Person 1 is the one
        // newcomer; persons 2, 3 and 4 make the three in service.
        const int added = int(states.items.indexOf(u("新进=1"))), working = int(states.items.indexOf(u("在职=3")));
        // Without this check a missing label would give index -1, and the colour checks below
        // would compare an invalid colour.
        QVERIFY(added >= 0 && working >= 0);
        QCOMPARE(states.colors.value(added), QColor(255, 0, 0));
        QCOMPARE(states.colors.value(working), QColor(0, 0, 255));    // 16711680
        QCOMPARE(education.items, viewRows(db(), u("SELECT 学历, 人数 FROM V_人事学历统计")));
        QCOMPARE(education.items.size(), 3);                           // departed staff are left out
    }

    void tessalyAgeBands_data()
    {
        QTest::addColumn<QVariant>("born");
        QTest::addColumn<int>("band");   // -1: none
        // The clock stands at 15 March 2024 and the birthdays fall on 1 July, so nobody has had
        // this year's birthday yet. Age is therefore the difference of the years: 23 means born
        // 2001-07-01, still 22 by the day, but expected in the 23-28 band.
        const auto year = [](int age) { return QVariant(QStringLiteral("%1-07-01").arg(2024 - age)); };
        // Both edges of the bands are covered, and 16 shows that the first band has no lower limit
        // although its label starts at 18.
        for (int age : {16, 22, 23, 28, 29, 35, 36, 41, 42, 48, 49}) {
            const int band = age <= 22 ? 0 : age <= 28 ? 1 : age <= 35 ? 2 : age <= 41 ? 3 : age <= 48 ? 4 : 5;
            QTest::addRow("age %d", age) << year(age) << band;
        }
        // By the years this person is 1, although under three months old, and still counts in the
        // first band.
        QTest::newRow("born in December of last year") << QVariant(u("2023-12-31")) << 0;
        // A null and an empty text are separate rows because the database may tell them apart;
        // neither may land in a band.
        QTest::newRow("no birth date") << QVariant() << -1;
        QTest::newRow("empty birth date") << QVariant(QString()) << -1;
    }

    void tessalyAgeBands()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QVariant, born);
        QFETCH(int, band);
        execSql(db(), u("DELETE FROM E_人事档案"));
        addPerson(db(), 1, born, u("前厅部"), u("服务员"), 1, u("高中"));
        // Must come before the window opens, as the chart is filled by then.
        Clock::setFixed(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        Points ages;
        const auto run = inWindow(plugins::showTessaly, [&](QDialog *w, dlg::Script &) { ages = pie(w, "Chart3"); });
        // Put back before the first check, because a failed check returns at once and would leave
        // the later tests in 2024.
        Clock::useSystem();
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        const QStringList labels{u("18-22岁"), u("23-28岁"), u("29-35岁"), u("36-41岁"), u("42-48岁"), u("49岁以上")};
        QStringList expected;
        // With one person in the table a single band may show 1. Band 1 expects 23-28岁=1 and 0
        // elsewhere; band -1 matches no index, so all six expect 0. Empty bands must still be
        // present.
        for (int i = 0; i < labels.size(); ++i) expected << labels[i] + (i == band ? u("=1") : u("=0"));
        QCOMPARE(ages.items, expected);
        QCOMPARE(ages.colors, (QList<QColor>{QColor(0xE6, 0xFE, 0x85), QColor(0x86, 0xF1, 0x58), QColor(0x2D, 0x70, 0xEC),
                                             QColor(0xFF, 0x80, 0x40), QColor(0xA9, 0x63, 0xFE), QColor(0x00, 0x40, 0x80)}));
    }

    // A colour that is not a number stops the filling with an error; the
    // window still opens with what was filled before.
    void tessalyColourNotANumber()
    {
        KTV_REQUIRE_ENGINE();
        staffFixture();
        // staffFixture does not touch the state table, so this value would stay for later tests if
        // it were not put back below.
        execSql(db(), u("UPDATE E_人事状态 SET 人事状态颜色 = 'blue' WHERE 人事状态代码 = 2"));
        Points states, education, ages;
        const auto run = inWindow(plugins::showTessaly, [&](QDialog *w, dlg::Script &) {
            states = pie(w, "Chart1");
            education = pie(w, "Chart2");
            ages = pie(w, "Chart3");
        });
        // The slices of the rows the view returns before the wrong one.
        const QStringList rows = viewRows(db(), u("SELECT 人事状态描述, 人数 FROM V_人事状态统计"));
        // Put back after viewRows has read the rows and before the first check, which could end
        // the test early.
        execSql(db(), u("UPDATE E_人事状态 SET 人事状态颜色 = '16711680' WHERE 人事状态代码 = 2"));
        QVERIFY(run.shown);
        QCOMPARE(run.messages.size(), 1);
        QVERIFY(run.messages.first().contains(u("'blue'")));
        // If the label were missing, indexOf would give -1, and mid(0, -1) returns the whole list
        // instead of a part.
        QVERIFY(rows.indexOf(u("在职=3")) >= 0);
        // If the wrong row is second in the view, the index is 1 and just the first slice is
        // expected; if it is first, no slice is.
        QCOMPARE(states.items, rows.mid(0, rows.indexOf(u("在职=3"))));
        // The error ends the filling as a whole, so the charts that come later stay empty too.
        QCOMPARE(education.items, QStringList());
        QCOMPARE(ages.items, QStringList());
    }

    void brondelCharts()
    {
        KTV_REQUIRE_ENGINE();
        staffFixture();
        // Emptied so that the bars count just the rows added below. 点单员 gets none, and its bar
        // must still appear with 0.
        for (const char *t : {"T_收银员", "T_咨客员", "T_出品员", "T_点单员"}) execSql(db(), QStringLiteral("DELETE FROM %1").arg(u(t)));
        addOperator(db(), u("T_收银员"), u("100001"), 1);
        addOperator(db(), u("T_收银员"), u("100002"), 0);
        addOperator(db(), u("T_咨客员"), u("200001"), 0);
        addOperator(db(), u("T_出品员"), u("300001"), 1);
        addOperator(db(), u("T_出品员"), u("300002"), 1);
        addOperator(db(), u("T_出品员"), u("300003"), 0);
        Points depts[2], posts[2], operators;
        QStringList tabs;
        QSize size;
        // Two windows are opened one after the other to compare their colours. Departments and
        // posts keep both results; operators, tabs and size hold those of the second window.
        for (int call = 0; call < 2; ++call) {
            const auto run = inWindow(plugins::showBrondel, [&](QDialog *w, dlg::Script &) {
                depts[call] = pie(w, "Chart1");
                posts[call] = bars(w, "Chart3");
                operators = bars(w, "Chart2");
                auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
                // Without this the second window would append its captions to those of the first.
                tabs.clear();
                for (int i = 0; i < pages->count(); ++i) tabs << pages->tabText(i);
                size = w->size();
                w->findChild<QPushButton *>(QStringLiteral("BtnClose"))->click();
            });
            QVERIFY(run.shown);
            QCOMPARE(run.messages, QStringList());
        }
        QCOMPARE(tabs, (QStringList{u("   部门人员配额比例   "), u("     各类职务的人员统计     "), u("   系统操作人员统计    ")}));
        QCOMPARE(size, QSize(655, 492));
        QCOMPARE(depts[0].items, viewRows(db(), u("SELECT 部门名称, 人数 FROM V_部门人员配额统计")));
        QCOMPARE(posts[0].items, viewRows(db(), u("SELECT 职务, 人数 FROM V_职务分类人数统计")));
        QCOMPARE(depts[0].items.size(), 3);
        QCOMPARE(posts[0].items.size(), 3);
        // The same colours in every window, each bar and slice its own.
        QCOMPARE(depts[1].colors, depts[0].colors);
        QCOMPARE(posts[1].colors, posts[0].colors);
        const QList<QColor> all = depts[0].colors + posts[0].colors;
        // Three slices and three bars make six colours, and each may occur once across both
        // charts. The operator bars stay out of this: their colours are fixed, and the last two
        // are the same green.
        for (int i = 0; i < all.size(); ++i) QCOMPARE(all.count(all[i]), 1);
        // Every operator row counts, enabled or not.
        QCOMPARE(operators.items, (QStringList{u("收银员=2"), u("咨客员=1"), u("出品员=3"), u("点单员=0")}));
        QCOMPARE(operators.colors, (QList<QColor>{QColor(255, 0, 0), QColor(0, 0, 255), QColor(0, 128, 0), QColor(0, 128, 0)}));
    }

    // Every tab's axis labels and legend names are shown whole, also for
    // long names and many bars.
    void namesShownWhole_data()
    {
        QTest::addColumn<int>("library");
        QTest::newRow("Tessaly") << 0;
        QTest::newRow("Brondel") << 1;
    }
    void namesShownWhole()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, library);
        staffFixture();
        const QString longDept = u("餐饮娱乐综合服务管理部"), longPost = u("高级前厅服务领班兼培训主管");
        execSql(db(), u("INSERT INTO S_部门库 (部门代码, 部门名称) VALUES ('000004', :d)"), {{QStringLiteral("d"), longDept}});
        // Nine more people, each with a post of their own, bring the posts from three to twelve.
        // The odd numbers go to the long department with the long education name, and number 6 has
        // the long post.
        for (int n = 6; n <= 14; ++n)
            addPerson(db(), n, u("1988-05-01"), n % 2 ? longDept : u("厨房"), n == 6 ? longPost : QStringLiteral("职务%1").arg(n), 2,
                      n % 2 ? u("硕士研究生") : u("高中"));
        QStringList cut;
        const QString dir = qEnvironmentVariable("KTV_SCREENSHOT_DIR");
        const auto run = inWindow(library ? plugins::showBrondel : plugins::showTessaly, [&](QDialog *w, dlg::Script &) {
            w->show();
            auto *pages = w->findChild<QTabWidget *>(QStringLiteral("PageControl1"));
            for (int i = 0; i < pages->count(); ++i) {
                pages->setCurrentIndex(i);
                // The page just chosen must be laid out before its texts are measured, so the
                // pending events are delivered first.
                QCoreApplication::processEvents();
                auto *view = qobject_cast<QChartView *>(pages->currentWidget());
                for (const QString &t : cutTexts(view)) cut << pages->tabText(i).trimmed() + u(": ") + t;
                // Pictures are written only when KTV_SCREENSHOT_DIR is set; the checks do not
                // depend on them.
                if (!dir.isEmpty()) w->grab().save(dir + QStringLiteral("/chart-%1-%2.png").arg(library).arg(i));
            }
            w->findChild<QPushButton *>(QStringLiteral("BtnClose"))->click();
        });
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }

    void savesTheChartShown()
    {
        KTV_REQUIRE_ENGINE();
        staffFixture();
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("chart.png"));
        QString suggested;
        const auto run = inWindow(plugins::showBrondel, [&](QDialog *w, dlg::Script &s) {
            w->findChild<QTabWidget *>(QStringLiteral("PageControl1"))->setCurrentIndex(2);
            // Registered before the click, because the click opens a modal dialog and does not
            // return until that has closed.
            s.onModal([&](QDialog *d) {
                auto *save = qobject_cast<QFileDialog *>(d);
                // The proposed name has to be read before selectFile replaces it.
                suggested = save->selectedFiles().value(0);
                save->selectFile(path);
                // QFileDialog makes accept protected, so it is invoked by name.
                QMetaObject::invokeMethod(save, "accept");
            });
            w->findChild<QPushButton *>(QStringLiteral("BtnSave"))->click();
        });
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        // The proposed name is the trimmed caption of tab 2, which shows that saving follows the
        // current tab and not the first.
        QVERIFY(suggested.endsWith(u("系统操作人员统计.png")));
        const QImage image(path);
        // QImage is null when the file is missing or cannot be read as a picture, so this proves
        // that something was saved at the chosen path.
        QVERIFY(!image.isNull());
        QVERIFY(image.width() > 300 && image.height() > 200);
    }
};

int main(int argc, char **argv)
{
    // Made before the test object and so destroyed after it, which keeps the application alive
    // while the installation goes.
    QApplication app(argc, argv);
    TstCharts tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_charts.moc"
