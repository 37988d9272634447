/*
 * Reads today's reservations that are neither cancelled nor accepted into a shared query of the
 * data module and lays them out as a grid of cards. The function that opens the query and the
 * window are linked through ADOQueryV_ScheduleRoomList alone: the window does not open it, so
 * openTodaysScheduleList has to run before the window is constructed. The constructor walks the
 * rows once, so an open window keeps showing the reservations as they were then.
 */
#include "reception/FormScheduleRoomList.h"
#include "platform/Application.h"
#include "platform/Clock.h"
#include "reception/DataModule.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ktv::reception {
using namespace ktv::shared;

// The business date is bound as yyyy-MM-dd text and compared for equality with 查询日期, while 预留日期
// gives the order. A failed query throws out of RunQuery.
int openTodaysScheduleList()
{
    // Today's business date of the current time, whatever reservation the
    // editor shows.
    return DMod->RunQuery(DMod->ADOQueryV_ScheduleRoomList,
                          QStringLiteral("SELECT 预订服务号, 预订房台名称, 预留日期, 订位人姓名, 客户姓名, 手机, 电话 FROM T_预订事务 "
                                         "WHERE 取消预订否 = 0 AND 预订受理否 = 0 AND 查询日期 = :d ORDER BY 预留日期"),
                          {{QStringLiteral("d"), TDModCore::GetBusinessDate(Clock::now()).toString(QStringLiteral("yyyy-MM-dd"))}},
                          true);
}

TfrmScheduleRoomList::TfrmScheduleRoomList(QWidget *owner) : KDialog(owner)
{
    setObjectName(QStringLiteral("TfrmScheduleRoomList"));
    setWindowTitle(QStringLiteral("预定事务明细"));
    resize(820, 520);
    auto *column = new QVBoxLayout(this);
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    Cards = new QWidget(scroll);
    Cards->setObjectName(QStringLiteral("Cards"));
    auto *grid = new QGridLayout(Cards);
    // Without the alignment the layout would spread a few cards over the whole area instead of
    // packing them from the top left.
    grid->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(Cards);
    column->addWidget(scroll, 1);

    Dataset *q = DMod->ADOQueryV_ScheduleRoomList;
    int i = 0;
    // A query that was not opened gives an empty grid and a total of 0 rather than an error.
    if (q->isActive()) {
        // The same counter names the card, places it in the grid and ends as the total in
        // LabelCount.
        for (q->first(); !q->eof(); q->next(), ++i) {
            auto *card = new QFrame(Cards);
            card->setObjectName(QStringLiteral("Card%1").arg(i));
            card->setFrameShape(QFrame::Box);
            card->setFixedWidth(185);
            auto *lines = new QVBoxLayout(card);
            lines->setContentsMargins(0, 0, 0, 4);
            lines->setSpacing(2);
            auto *room = new QLabel(q->field(QStringLiteral("预订房台名称")).asTrimmed(), card);
            room->setObjectName(QStringLiteral("LabelRoom"));
            room->setAlignment(Qt::AlignCenter);
            room->setFont(uiFont(11, true));
            // A label paints no background of its own, so the palette colour below shows up only
            // with this switched on.
            room->setAutoFillBackground(true);
            QPalette p = room->palette();
            p.setColor(QPalette::Window, QColor(222, 243, 209));
            room->setPalette(p);
            room->setMinimumHeight(26);
            lines->addWidget(room);
            const std::pair<const char *, const char *> rows[] = {
                {"日期：", "预留日期"}, {"订位人：", "订位人姓名"}, {"客户姓名：", "客户姓名"}, {"手机：", "手机"}, {"电话：", "电话"}};
            for (const auto &[caption, field] : rows) {
                auto *l = new QLabel(QString::fromUtf8(caption) + q->field(QString::fromUtf8(field)).asTrimmed(), card);
                l->setContentsMargins(6, 0, 6, 0);
                lines->addWidget(l);
            }
            // Four cards to a row: the sixth card, i = 5, goes to row 1, column 1.
            grid->addWidget(card, i / 4, i % 4);
        }
    }

    auto *bottom = new QHBoxLayout;
    LabelCount = new QLabel(QStringLiteral("预订事务共：%1笔").arg(i), this);
    LabelCount->setObjectName(QStringLiteral("LabelCount"));
    bottom->addWidget(LabelCount);
    bottom->addStretch(1);
    BtnDetail = new QPushButton(QStringLiteral("查看详细资料(&D)"), this);
    BtnDetail->setObjectName(QStringLiteral("BtnDetail"));
    BtnDetail->setEnabled(false);
    BtnClose = new QPushButton(QStringLiteral("关闭"), this);
    BtnClose->setObjectName(QStringLiteral("BtnClose"));
    for (QPushButton *b : {BtnDetail, BtnClose}) {
        // Qt makes buttons in a dialog auto-default, which would let Enter press one of them.
        b->setAutoDefault(false);
        bottom->addWidget(b);
    }
    connect(BtnClose, &QPushButton::clicked, this, [this] { done(mrCancel); });
    column->addLayout(bottom);
}

} // namespace ktv::reception
