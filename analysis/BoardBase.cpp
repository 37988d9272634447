#include "analysis/BoardBase.h"
#include "analysis/DataModule.h"
#include "analysis/QueryBase.h"
#include "shared/FormChildRoomList.h"
#include <QChartView>
#include <QGuiApplication>
#include <QScreen>

namespace ktv::analysis {

TfrmBoardBase::TfrmBoardBase(QWidget *owner, const QString &objectName, const QString &caption)
    : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    if (const QScreen *screen = QGuiApplication::primaryScreen()) setGeometry(screen->availableGeometry());
    PanelTop = new QFrame(this);
    PanelTop->setObjectName(QStringLiteral("PanelTop"));
    PanelTop->setFixedHeight(56);
    PanelTop->setStyleSheet(QStringLiteral("#PanelTop { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 #E4ECF7, "
                                           "stop:1 #B8CBE4); }"));
    TopBar = new QHBoxLayout(PanelTop);
    TopBar->setContentsMargins(8, 2, 8, 2);
    TopBar->addStretch(1);
    SpeedButtonClose = AddButton(QStringLiteral("SpeedButtonClose"), QStringLiteral("关闭"));
    connect(SpeedButtonClose, &QToolButton::clicked, this, [this] { done(mrCancel); });
    auto *body = new QWidget(this);
    Body = new QVBoxLayout(body);
    Body->setContentsMargins(4, 4, 4, 4);
    auto *l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(0);
    l->addWidget(PanelTop);
    l->addWidget(body, 1);
}

QToolButton *TfrmBoardBase::AddButton(const QString &name, const QString &text, bool checkable)
{
    auto *b = new QToolButton(PanelTop);
    b->setObjectName(name);
    b->setText(text);
    b->setCheckable(checkable);
    b->setAutoRaise(true);
    b->setMinimumSize(64, 40);
    // Buttons go before the stretch that keeps "关闭" at the right.
    TopBar->insertWidget(SpeedButtonClose ? TopBar->count() - 1 : TopBar->count(), b);
    return b;
}

void TfrmBoardBase::AddAreaAndType()
{
    CBox_RoomPlace = new QComboBox(PanelTop);
    CBox_RoomPlace->setObjectName(QStringLiteral("CBox_RoomPlace"));
    CBox_RoomType = new QComboBox(PanelTop);
    CBox_RoomType->setObjectName(QStringLiteral("CBox_RoomType"));
    int at = 0;
    TopBar->insertWidget(at++, new QLabel(QStringLiteral("访台区域："), PanelTop));
    TopBar->insertWidget(at++, CBox_RoomPlace);
    TopBar->insertSpacing(at++, 8);
    TopBar->insertWidget(at++, new QLabel(QStringLiteral("房台类型："), PanelTop));
    TopBar->insertWidget(at++, CBox_RoomType);
    TopBar->insertSpacing(at++, 12);
    shared::fillAreaAndTypeBoxes(DMod, CBox_RoomPlace, CBox_RoomType);
}

Dataset *TfrmBoardBase::NewQuery(const QString &name) { return new Dataset(DMod->ADOConnection, this, name); }

QTableView *TfrmBoardBase::AddGrid(QWidget *parent, const QString &name, Dataset *ds, const QStringList &fields)
{
    return newGrid(parent, name, ds, fields);
}

QTimer *TfrmBoardBase::AddTimer(const QString &name, int ms, const std::function<void()> &tick)
{
    auto *t = new QTimer(this);
    t->setObjectName(name);
    t->setInterval(ms);
    connect(t, &QTimer::timeout, this, [t, tick] {
        t->stop();
        try {
            tick();
        } catch (...) {
            t->start();
            throw;
        }
        t->start();
    });
    return t;
}

QChart *TfrmBoardBase::NewChart(QWidget *parent, const QString &name, QChartView **view)
{
    auto *chart = new QChart;
    chart->legend()->hide();
    chart->setMargins(QMargins(4, 4, 4, 4));
    *view = new QChartView(chart, parent);
    (*view)->setObjectName(name);
    (*view)->setRenderHint(QPainter::Antialiasing);
    return chart;
}

QList<RankBar> rankBars(const QSqlDatabase &db, bool top)
{
    Dataset q(db);
    q.setSql(top ? QStringLiteral("SELECT * FROM V_房台消费排行 ORDER BY 合计金额 DESC")
                 : QStringLiteral("SELECT * FROM V_房台消费排行 ORDER BY 合计金额"));
    q.open();
    QList<RankBar> bars;
    for (q.first(); !q.eof() && bars.size() < 10; q.next())
        bars << RankBar{q.field(QStringLiteral("房台名称")).asTrimmed(), q.field(QStringLiteral("最低消费金额")).asMoney().wholeRounded(),
                        q.field(QStringLiteral("合计金额")).asMoney().wholeRounded()};
    return bars;
}

} // namespace ktv::analysis
