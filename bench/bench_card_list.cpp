// The member card manager over 50,000 cards with their member files: the
// whole list, a class with its ticked states and a search by number, each
// against the bare SQL reading the same rows. The window's time includes the
// grid giving up the list shown before; the painting is timed apart.
// Runs on SQLite, and on PostgreSQL when KTV_TEST_PG_HOST is set.
#include "bench/BenchStations.h"
#include "cashier/DataModule.h"
#include "cashier/FormMemCardMgr.h"
#include "database/Schema.h"
#include "platform/Db.h"
#include "tests/support/TestDb.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cstdio>

using namespace ktv;
using bench::BareSql;
using bench::median;

namespace {
// Must be a multiple of kBatch, because generate() sends rows only when a batch is full: 50,000 /
// 500 gives 100 full batches, while 50,100 cards would leave the last 100 unwritten.
constexpr int kCards = 50000;
constexpr int kBatch = 500;
constexpr int kRuns = 15;
// Found at any position in the number: 234500 to 234599 (100 cards), 223450 to 223459 (10) and
// 202345, 212345, 222345, 232345, 242345 (5), so 115 of the generated numbers contain it.
const QString kSearched = QStringLiteral("2345");

QString u(const char *s) { return QString::fromUtf8(s); }

// Four classes; cards 200000 to 249999, one in ten blocked in one of the
// three states, each with its member file.
void generate(QSqlDatabase &db)
{
    // The codes, names and face values here are repeated by position in the card loop (i % 4 = 0
    // is 01, 金卡, 5000), so a change to one needs the same change in the other.
    execSql(db, u("INSERT INTO T_会员卡分类 (类别代码, 类别名称, 面值金额, 最大透支金额, 启用免房台费, 启用免最低消费, 启用免服务费, "
                  "启用免节目费, 启用允许打折, 折扣率) VALUES ('01', '金卡', 5000, 0, 1, 0, 1, 1, 1, 88), "
                  "('02', '银卡', 2000, 0, 0, 0, 0, 1, 1, 95), ('03', '钻石卡', 10000, 500, 1, 1, 1, 1, 1, 80), "
                  "('04', '普通卡', 500, 0, 0, 0, 0, 0, 0, 100)"));
    const QStringList classes{u("金卡"), u("银卡"), u("钻石卡"), u("普通卡")};
    runInTransaction(db, [&] {
        QString cardSql = u("INSERT INTO T_会员卡信息 (会员卡编号, 类别代码, 类别名称, 面值金额, 实收金额, 发卡日期, 截止日期, "
                            "累计消费金额, 余额, 核对人姓名, 核对日期, 状态代码, 积分, 发卡时间, 发卡人姓名) VALUES ");
        QString memberSql = u("INSERT INTO T_会员档案 (会员卡编号, 姓名, 性别, 出生日期, 证件号码, 城市, 手机, 职务, 备注) VALUES ");
        // One statement carries 500 rows, with 13 placeholders per card and 6 per member. A larger
        // kBatch raises the bound values per statement (now 6,500 and 3,000), which databases
        // limit.
        for (int i = 0; i < kBatch; ++i) {
            cardSql += (i ? u(", ") : QString()) + u("(?, ?, ?, ?, ?, ?, ?, ?, ?, '张明', ?, ?, ?, ?, '张明')");
            memberSql += (i ? u(", ") : QString()) + u("(?, ?, ?, ?, ?, '广州', ?, '经理', '')");
        }
        QSqlQuery card(db), member(db);
        if (!card.prepare(cardSql)) throwSqlError(card.lastError(), cardSql);
        if (!member.prepare(memberSql)) throwSqlError(member.lastError(), memberSql);
        int inBatch = 0;
        for (int i = 0; i < kCards; ++i) {
            const QString no = QString::number(200000 + i);
            const int cls = i % 4;
            const QDate issued = QDate(2020, 1, 1).addDays(i % 2000);
            const int face = cls == 2 ? 10000 : cls == 0 ? 5000 : cls == 1 ? 2000 : 500;
            // Order and length must match the 13 placeholders of a card row. The state is 0 except
            // where i ends in 9: i = 9 gives 1, 19 gives 2, 29 gives 3. Those i are odd, so only
            // classes 02 and 04 hold blocked cards. The balance stays positive even for face value
            // 500, as i % 500 is at most 499.
            const QVariantList c{no, QStringLiteral("0%1").arg(cls + 1), classes[cls], face, face,
                                 issued.toString(Qt::ISODate), issued.addYears(2).toString(Qt::ISODate), i % 3000,
                                 face - i % 500, issued.toString(Qt::ISODate), i % 10 == 9 ? 1 + i % 3 : 0, i % 700,
                                 issued.toString(Qt::ISODate) + u(" 20:00:00")};
            const QVariantList m{no, QStringLiteral("会员%1").arg(i), i % 2 ? u("女") : u("男"),
                                 QDate(1960, 1, 1).addDays(i % 15000).toString(Qt::ISODate),
                                 QStringLiteral("4401%1").arg(i, 14, 10, QLatin1Char('0')),
                                 QStringLiteral("138%1").arg(i, 8, 10, QLatin1Char('0'))};
            // Placeholders are numbered through the whole statement, so the third row of a batch
            // starts at 2 * 13 = 26 for the card and 2 * 6 = 12 for the member.
            for (int k = 0; k < c.size(); ++k) card.bindValue(inBatch * c.size() + k, c[k]);
            for (int k = 0; k < m.size(); ++k) member.bindValue(inBatch * m.size() + k, m[k]);
            if (++inBatch == kBatch) {
                if (!card.exec()) throwSqlError(card.lastError(), cardSql);
                if (!member.exec()) throwSqlError(member.lastError(), memberSql);
                inBatch = 0;
            }
        }
    });
    // Gives the planner row statistics after the bulk load, before either side is timed.
    execSql(db, u("ANALYZE T_会员卡信息"));
    execSql(db, u("ANALYZE T_会员档案"));
}

void runBench(const char *engine)
{
    // Declared first and so destroyed last, after the window and the data module that work on its
    // connection.
    test::TestDatabase tdb;
    QSqlDatabase db = tdb.db();
    QElapsedTimer made;
    made.start();
    generate(db);
    printf("card list, %-8s: %d cards made in %.1f s\n", engine,
           scalar(db, u("SELECT COUNT(*) FROM T_会员卡信息")).toInt(), made.nsecsElapsed() / 1e9);

    cashier::TDMod dm;
    dm.attachConnection(tdb.connectionName());
    dm.UserID = QStringLiteral("000001");
    dm.UserName = u("张明");
    dm.RightMember = dm.RightCardTopUp = true;
    cashier::TfrmMemCardMgr manager;
    // show() still runs the window's layout without putting it on a screen, and processEvents()
    // delivers the pending events before the first timing.
    manager.setAttribute(Qt::WA_DontShowOnScreen);
    manager.resize(1280, 800);
    manager.show();
    QCoreApplication::processEvents();
    // Taken to be class 02. The row count check against the bare SQL for '02' reports it if the
    // tree's order differs. The pointer is reused in every run, so the tree must keep its items.
    QTreeWidgetItem *silver = manager.TreeViewCardType->topLevelItem(0)->child(1);

    BareSql bare{db, {}};
    QVector<double> bareAll, all, bareClass, byClass, bareNumber, byNumber, frame;
    int allRows = 0, classRows = 0, numberRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        QElapsedTimer t;
        t.start();
        allRows = bare.read(u("SELECT * FROM V_会员卡综合信息 ORDER BY 会员卡编号"), {});
        bareAll << t.nsecsElapsed() / 1e6;
        // Anything these two setters trigger stays outside the timing, because the timer restarts
        // after them.
        manager.EditSearchByNo->clear();
        manager.TreeViewCardType->setCurrentItem(manager.TreeViewCardType->topLevelItem(0));
        t.restart();
        manager.CheckBox0Click();
        all << t.nsecsElapsed() / 1e6;
        if (manager.ADOQueryCardList->recordCount() != allRows)
            fprintf(stderr, "the whole list has %d rows\n", manager.ADOQueryCardList->recordCount());

        t.restart();
        classRows = bare.read(u("SELECT * FROM V_会员卡综合信息 WHERE 类别代码 = ? AND 状态代码 IN (?, ?) ORDER BY 会员卡编号"),
                              {u("02"), 0, 1});
        bareClass << t.nsecsElapsed() / 1e6;
        // Of 12,500 generated silver cards 2,500 are blocked, 834 of them in state 1, so states 0
        // and 1 together leave 10,834.
        manager.TreeViewCardType->setCurrentItem(silver);
        manager.CheckBox2->setChecked(false);
        manager.CheckBox3->setChecked(false);
        t.restart();
        manager.CheckBox0Click();
        byClass << t.nsecsElapsed() / 1e6;
        if (manager.ADOQueryCardList->recordCount() != classRows)
            fprintf(stderr, "the class has %d rows\n", manager.ADOQueryCardList->recordCount());
        // Ticked again so that the whole list of the next run covers all the states.
        manager.CheckBox2->setChecked(true);
        manager.CheckBox3->setChecked(true);

        t.restart();
        numberRows = bare.read(u("SELECT * FROM V_会员卡综合信息 WHERE 会员卡编号 LIKE ? ESCAPE '\\' ORDER BY 会员卡编号"),
                               {u("%") + kSearched + u("%")});
        bareNumber << t.nsecsElapsed() / 1e6;
        t.restart();
        // The count is checked straight after, so the search has to finish inside setText(). A
        // line edit signals a change only when its text differs, so the clear() in each run is
        // needed for the search to run again.
        manager.EditSearchByNo->setText(kSearched);
        byNumber << t.nsecsElapsed() / 1e6;
        if (manager.ADOQueryCardList->recordCount() != numberRows)
            fprintf(stderr, "the number search has %d rows\n", manager.ADOQueryCardList->recordCount());
        t.restart();
        // repaint() paints at once, where update() would only queue the painting and leave nothing
        // to time. The list on show is the number search's result.
        manager.repaint();
        frame << t.nsecsElapsed() / 1e6;
    }
    const double ba = median(bareAll), a = median(all), bc = median(bareClass), c = median(byClass),
                 bn = median(bareNumber), n = median(byNumber);
    printf("card list, %-8s: all cards (%d rows)            %8.2f ms, bare SQL %8.2f ms, ratio %.2f\n", engine, allRows, a, ba,
           a / ba);
    printf("card list, %-8s: 银卡, 2 states (%d rows)       %8.2f ms, bare SQL %8.2f ms, ratio %.2f\n", engine, classRows, c, bc,
           c / bc);
    printf("card list, %-8s: number contains %s (%d rows) %8.2f ms, bare SQL %8.2f ms, ratio %.2f\n", engine,
           qPrintable(kSearched), numberRows, n, bn, n / bn);
    printf("card list, %-8s: one frame of the window %7.2f ms\n", engine, median(frame));
}
} // namespace

int main(int argc, char **argv)
{
    // Has to come before QApplication, which loads the platform plugin when constructed. A
    // platform already chosen in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    registerAllProcedures();
    bench::onBothEngines(runBench);
    return 0;
}
