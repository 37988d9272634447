// The operation-log viewer through libMarvest.so: the people of each staff
// kind, the live and the dated log, refresh, and the printed log.
#include "platform/Dataset.h"
#include "tests/plugins/PluginFixture.h"
#include "tests/report/PdfTools.h"
#include <QApplication>
#include <QDateEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace ktv;
using namespace ktv::test;

namespace {

// Drives the operation-log window the way a user would: a staff kind is chosen in the tree, a
// person in the list, and the grid is read back as text. The helpers find the widgets by object
// name and flatten them to strings, so that the tests can compare whole lists after the window is
// gone. initTestCase stores all people and log rows once and no test adds to them, so the expected
// rows are the same whichever test runs. The dated window takes its rows from the history table,
// the other one from the live table.
QString u(const char *s) { return QString::fromUtf8(s); }

// The index is the kind used throughout, and it has to match the order of the tree's top-level
// items; eachKindListsItsEnabledPeople compares the two.
const char *const kKinds[] = {"收银员", "咨客员", "出品员", "点单员"};

// Nobody signs in here, so the password column just gets a fixed text.
void addOperator(const QSqlDatabase &db, const QString &table, const QString &code, const QString &name, int enabled)
{
    // The table names come from the fixed list above.
    execSql(db, QStringLiteral("INSERT INTO %1 (员工代码, 员工姓名, 密码, 启用状态) VALUES (:c, :n, 'digest', :e)").arg(table),
            {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}, {QStringLiteral("e"), enabled}});
}

// The type is 开台 on each live row, while history rows carry 结帐, so a grid row tells which table it
// came from.
void addLiveLog(const QSqlDatabase &db, const QString &code, const QString &name, const QString &time, const QString &desc)
{
    execSql(db, u("INSERT INTO S_系统操作日志 (员工代码, 员工姓名, 操作时间, 操作类型, 操作描述) VALUES (:c, :n, :t, '开台', :d)"),
            {{QStringLiteral("c"), code}, {QStringLiteral("n"), name}, {QStringLiteral("t"), time}, {QStringLiteral("d"), desc}});
}

// The date goes into the query date, the time of the operation and the description, so a row can
// be recognised by its description alone. The name is 点甲 on each row, also on the one stored for
// code 100001, so that row can be kept out of 点甲's log by its code but not by its name.
void addHistoryLog(const QSqlDatabase &db, int id, const QString &code, const QString &date)
{
    execSql(db, u("INSERT INTO S_历史系统操作日志 (ID, 员工代码, 员工姓名, 操作时间, 操作类型, 操作描述, 查询日期) "
                  "VALUES (:id, :c, '点甲', :t, '结帐', :d, :q)"),
            {{QStringLiteral("id"), id}, {QStringLiteral("c"), code}, {QStringLiteral("t"), date + u(" 20:00:00")},
             {QStringLiteral("d"), u("历史 ") + date}, {QStringLiteral("q"), date}});
}

// The codes of the icon list, from each item's sub-item.
QStringList listedCodes(QDialog *w)
{
    QStringList codes;
    auto *list = w->findChild<QListWidget *>(QStringLiteral("ListView"));
    // The code is kept in the item's user data and the name is its visible text; together they
    // read as "100001 收甲".
    for (int i = 0; i < list->count(); ++i) codes << list->item(i)->data(Qt::UserRole).toString() + u(" ") + list->item(i)->text();
    return codes;
}

// The grid's rows as "time|name|type|description".
QStringList gridRows(QDialog *w)
{
    QStringList rows;
    // Read from the model and not from the painted cells, so the text is complete even where a row
    // is shown cut.
    const QAbstractItemModel *m = w->findChild<QTableView *>(QStringLiteral("DBAdvStringGrid"))->model();
    for (int r = 0; r < m->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < m->columnCount(); ++c) cells << m->data(m->index(r, c)).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// Changing the current item is what makes the window list the people of that kind, so this comes
// before choosePerson.
void chooseKind(QDialog *w, int kind)
{
    auto *tree = w->findChild<QTreeWidget *>(QStringLiteral("TreeView"));
    tree->setCurrentItem(tree->topLevelItem(kind));
}

// Finds the person among those listed now. A code that is not in the list selects nothing and
// leaves the grid as it was, which the comparison after it then shows.
void choosePerson(QDialog *w, const QString &code)
{
    auto *list = w->findChild<QListWidget *>(QStringLiteral("ListView"));
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->data(Qt::UserRole).toString() == code) list->item(i)->setSelected(true);
}

// The cells of the log grid shown cut: rows lower than their wrapped text.
QStringList cutRows(QDialog *w)
{
    QStringList cut;
    auto *grid = w->findChild<QTableView *>(QStringLiteral("DBAdvStringGrid"));
    // QTableView makes sizeHintForRow protected, while it is public in the base class, hence the
    // pointer to the base.
    const QAbstractItemView *view = grid;
    // A row 30 pixels high whose text needs 60 is reported as "row 0: 30 px for 60". The heights
    // mean something only once the grid has been laid out.
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        if (grid->rowHeight(r) < view->sizeHintForRow(r))
            cut << QStringLiteral("row %1: %2 px for %3").arg(r).arg(grid->rowHeight(r)).arg(view->sizeHintForRow(r));
    return cut;
}

// For tool buttons only; the print button of the preview is a QPushButton and is looked up
// separately.
void click(QDialog *w, const char *button) { w->findChild<QToolButton *>(QString::fromLatin1(button))->click(); }

// Seven characters 36 times make 252, enough to wrap over several lines in the grid and to push
// the description column off the first printed page.
const QString kLongText = QString(u("很长的操作描述")).repeated(36);

} // namespace

// The installation and its rows are made once and shared by the tests, which only read them.
class TstMarvest : public QObject {
    Q_OBJECT
    std::unique_ptr<PluginInstallation> inst;
    // Receives the printed PDFs and is removed together with the test object.
    QTemporaryDir spool;

private slots:
    void initTestCase()
    {
        KTV_REQUIRE_ENGINE();
        inst = std::make_unique<PluginInstallation>();
        // Set before any window is opened, so that each print lands in the folder where printedLog
        // looks.
        qputenv("KTV_PRINT_SPOOL", spool.path().toUtf8());
        const QSqlDatabase db = inst->db->db();
        // One enabled and one disabled person in each table, and a second
        // enabled production operator.
        addOperator(db, u("T_收银员"), u("100001"), u("收甲"), 1);
        addOperator(db, u("T_收银员"), u("100002"), u("收乙"), 0);
        addOperator(db, u("T_咨客员"), u("200001"), u("咨甲"), 1);
        addOperator(db, u("T_咨客员"), u("200002"), u("咨乙"), 0);
        addOperator(db, u("T_出品员"), u("300001"), u("出甲"), 1);
        addOperator(db, u("T_出品员"), u("300002"), u("出乙"), 0);
        addOperator(db, u("T_出品员"), u("300003"), u("出丙"), 1);
        addOperator(db, u("T_点单员"), u("000012"), u("点甲"), 1);
        addOperator(db, u("T_点单员"), u("400002"), u("点乙"), 0);
        // The live log, not in time order; one description wider than a page.
        addLiveLog(db, u("000012"), u("点甲"), u("2009-06-09 21:30:00"), u("第二"));
        addLiveLog(db, u("100001"), u("收甲"), u("2009-06-09 20:00:00"), u("收银"));
        addLiveLog(db, u("000012"), u("点甲"), u("2009-06-09 21:00:00"), kLongText);
        addLiveLog(db, u("000012"), u("点甲"), u("2009-06-09 22:00:00"), u("第三"));
        for (int d = 1; d <= 3; ++d) addHistoryLog(db, d, u("000012"), QStringLiteral("2009-06-0%1").arg(d));
        // Same day as one of 点甲's rows but another person's code: if the person were ignored,
        // 2009-06-02 would appear twice in datedLog.
        addHistoryLog(db, 4, u("100001"), u("2009-06-02"));
    }

    void cleanupTestCase() { inst.reset(); }

    void eachKindListsItsEnabledPeople_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("people");
        QTest::newRow("收银员") << 0 << QStringList{u("100001 收甲")};
        QTest::newRow("咨客员") << 1 << QStringList{u("200001 咨甲")};
        // Two enabled people with a disabled one between them, so the list must skip a row and go
        // on.
        QTest::newRow("出品员") << 2 << QStringList{u("300001 出甲"), u("300003 出丙")};
        QTest::newRow("点单员") << 3 << QStringList{u("000012 点甲")};
    }

    void eachKindListsItsEnabledPeople()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(int, kind);
        QFETCH(QStringList, people);
        QStringList listed;
        QString caption;
        const auto run = inWindow(plugins::showMarvest, [&](QDialog *w, dlg::Script &) {
            // Read by the same index that is chosen next, which ties the position in the tree to
            // the name in kKinds.
            caption = w->findChild<QTreeWidget *>(QStringLiteral("TreeView"))->topLevelItem(kind)->text(0);
            chooseKind(w, kind);
            listed = listedCodes(w);
        });
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        QCOMPARE(caption, u(kKinds[kind]));
        QCOMPARE(listed, people);
    }

    void liveLog()
    {
        KTV_REQUIRE_ENGINE();
        QStringList whole, person, afterKind, other, cut;
        // Starts as the opposite of what is expected, so the check fails if the callback never
        // ran.
        bool datePanel = true;
        QSize size;
        Qt::WindowFlags flags;
        const auto run = inWindow(plugins::showMarvest, [&](QDialog *w, dlg::Script &) {
            datePanel = w->findChild<QWidget *>(QStringLiteral("PanelDateQuery"))->isVisible();
            size = w->size();
            flags = w->windowFlags();
            click(w, "ToolBtnRefresh");   // before any choice: the whole live log
            whole = gridRows(w);
            chooseKind(w, 3);
            choosePerson(w, u("000012"));
            person = gridRows(w);
            w->show();
            // The wrapped rows get their heights during layout, so pending events are delivered
            // before cutRows measures them.
            QCoreApplication::processEvents();
            cut = cutRows(w);
            if (!qEnvironmentVariableIsEmpty("KTV_SCREENSHOT_DIR"))
                w->grab().save(qEnvironmentVariable("KTV_SCREENSHOT_DIR") + QStringLiteral("/marvest.png"));
            chooseKind(w, 0);             // the list changes, the rows stay
            afterKind = gridRows(w);
            // Only choosing a person loads other rows; the change of kind before it must not.
            choosePerson(w, u("100001"));
            other = gridRows(w);
            click(w, "ToolButton3");
        });
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        QVERIFY(!datePanel);
        QCOMPARE(size, QSize(800, 600));
        QVERIFY(flags & Qt::FramelessWindowHint);
        // Three rows of 000012 and one of 100001.
        QCOMPARE(whole.size(), 4);
        // In order of time, with the long description first although it was stored third.
        QCOMPARE(person, (QStringList{u("2009-06-09 21:00:00|点甲|开台|") + kLongText, u("2009-06-09 21:30:00|点甲|开台|第二"),
                                      u("2009-06-09 22:00:00|点甲|开台|第三")}));
        QCOMPARE(afterKind, person);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u("; "))));   // the long description is read whole
        QCOMPARE(other, QStringList{u("2009-06-09 20:00:00|收甲|开台|收银")});
    }

    void datedLog_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("dates");
        const QString d1 = u("历史 2009-06-01"), d2 = u("历史 2009-06-02"), d3 = u("历史 2009-06-03");
        QTest::newRow("all three") << QDate(2009, 6, 1) << QDate(2009, 6, 3) << QStringList{d1, d2, d3};
        QTest::newRow("both ends count") << QDate(2009, 6, 2) << QDate(2009, 6, 3) << QStringList{d2, d3};
        QTest::newRow("one day") << QDate(2009, 6, 2) << QDate(2009, 6, 2) << QStringList{d2};
        // A reversed range gives no rows; the two dates are not swapped.
        QTest::newRow("start after end") << QDate(2009, 6, 3) << QDate(2009, 6, 1) << QStringList();
    }

    void datedLog()
    {
        KTV_REQUIRE_ENGINE();
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, dates);
        QStringList whole, rows;
        bool datePanel = false;
        const auto run = inWindow(plugins::showMarvestByDate, [&](QDialog *w, dlg::Script &) {
            // isVisible is true only when the parents are visible as well, so this also needs the
            // window to be on screen.
            datePanel = w->findChild<QWidget *>(QStringLiteral("PanelDateQuery"))->isVisible();
            click(w, "ToolBtnRefresh");   // before any choice: the whole live log, here too
            whole = gridRows(w);
            // Both dates are set before the person is chosen and no refresh follows, so the choice
            // itself must query with them.
            w->findChild<QDateEdit *>(QStringLiteral("DatePick1"))->setDate(from);
            w->findChild<QDateEdit *>(QStringLiteral("DatePick2"))->setDate(to);
            chooseKind(w, 3);
            choosePerson(w, u("000012"));
            // Keeps everything from the fourth field on: "2009-06-01 20:00:00|点甲|结帐|历史 2009-06-01"
            // becomes "历史 2009-06-01".
            for (const QString &r : gridRows(w)) rows << r.section(QLatin1Char('|'), 3);
        });
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        QVERIFY(datePanel);
        QCOMPARE(whole.size(), 4);
        QCOMPARE(rows, dates);
    }

    // Each print carries one title block; the description column, wider
    // than what is left of the page, continues on a page of its own.
    void printedLog()
    {
        KTV_REQUIRE_ENGINE();
        // removeRecursively deletes the folder itself too, so it is made again; after that the
        // PDFs counted below can only come from this test.
        QDir(spool.path()).removeRecursively();
        QDir().mkpath(spool.path());
        QString caption;
        const auto run = inWindow(plugins::showMarvest, [&](QDialog *w, dlg::Script &s) {
            chooseKind(w, 3);
            choosePerson(w, u("000012"));
            // Printed twice from the same window, so that a title block added again on each print
            // would show in the second file.
            for (int i = 0; i < 2; ++i) {
                // Set anew for each round and before the click, which does not return while the
                // preview is open.
                s.onModal([&](QDialog *preview) {
                    caption = preview->windowTitle();
                    preview->findChild<QPushButton *>(QStringLiteral("BtnPrint"))->click();
                });
                click(w, "ToolButton2");
            }
        });
        QVERIFY(run.shown);
        QCOMPARE(run.messages, QStringList());
        QCOMPARE(caption, u("操作日志打印预览"));
        const QStringList pdfs = QDir(spool.path()).entryList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Name);
        QCOMPARE(pdfs.size(), 2);
        for (const QString &name : pdfs) {
            const QString pdf = spool.filePath(name);
            QCOMPARE(pdfPages(pdf), 2);
            // Counted over both pages: the title may not be repeated on the continuation page.
            QCOMPARE(pdfLines(pdf).filter(u("点甲(000012)操作日志")).size(), 1);
            const QString first = pdfText(pdf, 1), second = pdfText(pdf, 2);
            // The first page holds the time column and none of the long description; the second
            // holds the descriptions, the short ones too. The column moves over as a whole and is
            // not split between the pages.
            QVERIFY(first.contains(u("2009-06-09 21:30:00")));
            QVERIFY(!first.contains(u("很长的操作描述")));
            QVERIFY(second.contains(u("第二")));
            QVERIFY(second.contains(u("很长的操作描述")));
        }
    }
};

int main(int argc, char **argv)
{
    // Made before the test object and so destroyed after it; the windows and the PDF preview are
    // widgets and need it.
    QApplication app(argc, argv);
    TstMarvest tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_marvest.moc"
