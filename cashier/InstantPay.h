#pragma once
// What the instant-pay windows share: the lines of V_即付款消费明细 as the
// collection and the reprint list them (a room tree of owed or paid tables,
// a list of ticked lines), the station binding of this cashier, and the
// receipt text handed to PrintSlip.
#include "database/procs/InstantPay.h"
#include "platform/Money.h"
#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class QMenu;
class QTreeWidget;
class QWidget;

namespace ktv::cashier {

class TDMod;

// One instant-pay line of a list.
struct InstantLine {
    qint64 id = 0;
    qint64 orderNo = 0;          // 落单序号
    QString name, unit, time, state, orderer, runner, roomName, bill;
    qint64 quantity = 0;
    Money amount;
    int kind = 0;                // 提赠方式代码
    bool discount = false;       // 启用允许打折
    bool countsMin = false;      // 启用计入最低消费
};

// " " for an ordinary line, "赠送", "提成", "取酒" for kinds 1 to 3, "" else.
QString lineKindText(int kind);

// This station's binding under 启用即付款房台绑定收银: its adapter address
// and its computer name.
procs::StationBinding stationBinding(const TDMod *dm);

// One node per table of V_即付款消费明细 with the lines chosen by `where`
// (bound by `params`): "(" code ")" name " <" sum of 金额 ">"; the number of
// tables.
int loadRoomTree(const QSqlDatabase &db, QTreeWidget *tree, const QString &where, const QVariantMap &params);
// The room code of a tree node (characters 2 to 7 of its text).
QString nodeRoomCode(const QString &nodeText);

// The lines of V_即付款消费明细 chosen by `where`, in the given order.
QList<InstantLine> loadInstantLines(const QSqlDatabase &db, const QString &where, const QVariantMap &params,
                                    const QString &orderBy);
// Fills the list view (columns 菜品名称 ... 传菜人), every row ticked.
void showInstantLines(QTreeWidget *list, const QList<InstantLine> &lines);
QTreeWidget *instantLineList(QWidget *parent);
// The pop-up of a line list: "全部勾选(&A)" and "取消全选(&C)".
QMenu *tickMenu(QTreeWidget *list, const std::function<void(bool)> &tickAll);
bool isTicked(const QTreeWidget *list, int row);
void setTicked(QTreeWidget *list, int row, bool on);

// The receipt: the title line, the heading lines, the column head, the
// rows, the total, the collector and the time; each column counted in
// GB2312 bytes as "%-16s %4s %4s %6s %s".
QString instantReceiptText(const QString &title, const QStringList &heading, const QList<InstantLine> &rows, Money total,
                           const QString &collector, const QDateTime &when);

} // namespace ktv::cashier
