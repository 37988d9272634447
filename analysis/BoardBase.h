#pragma once
// The live boards of the analysis program: borderless full-screen windows
// with a top bar of filters and buttons ending in "关闭", refreshed by a
// timer whose handler stops it while it runs.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "shared/charts/BarChart.h"
#include <QChartView>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

namespace ktv::analysis {

class TfrmBoardBase : public KDialog {
    Q_OBJECT
public:
    TfrmBoardBase(QWidget *owner, const QString &objectName, const QString &caption);

    QFrame *PanelTop;
    QHBoxLayout *TopBar;
    QToolButton *SpeedButtonClose = nullptr;
    QVBoxLayout *Body;
    QComboBox *CBox_RoomPlace = nullptr, *CBox_RoomType = nullptr;

protected:
    QToolButton *AddButton(const QString &name, const QString &text, bool checkable = false);
    // "访台区域：" and "房台类型：" with "全部区域" and "全部类型" first.
    void AddAreaAndType();
    Dataset *NewQuery(const QString &name);
    QTableView *AddGrid(QWidget *parent, const QString &name, Dataset *ds, const QStringList &fields = {});
    // A timer whose handler stops it while it runs, so errors never pile up.
    QTimer *AddTimer(const QString &name, int ms, const std::function<void()> &tick);
    // The chart of a board, without title or legend.
    QChart *NewChart(QWidget *parent, const QString &name, QChartView **view);
};

// The order-line part of the two room boards: the bill's lines in the grid
// DBGridOrderedMenu (明细号, 菜品名称, 单价, 数量, 单位, 金额, 出品状态
// centred, 提赠人姓名 after the picture of the line's kind, 点菜人姓名) and
// below it the strip "数量：", "金额：" and "赠送金额：" (red) of the bill.
class TOrderLinePart : public QWidget {
    Q_OBJECT
public:
    TOrderLinePart(QWidget *parent, Dataset *lines, Dataset *account);
    static QStringList fields();
    QTableView *DBGridOrderedMenu;
    QLabel *LabelCount, *LabelAmount, *LabelGift;
    // Reads the bill's lines and its row, then fills the strip.
    void showBill(const QString &bill);
private:
    Dataset *m_lines, *m_account;
};

// Bars of the ranking chart: the first ten (or fewer) rooms of
// V_房台消费排行 by 合计金额, from the top or from the bottom: the minimum
// charge and the total, each as a whole number, labelled with the room.
struct RankBar {
    QString room;
    qint64 minimum = 0, total = 0;
};
QList<RankBar> rankBars(const QSqlDatabase &db, bool top);

} // namespace ktv::analysis
