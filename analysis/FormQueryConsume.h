#pragma once
// TfrmQueryConsume: "营业消费状况查询", the bill of any room with guests or of
// any settled bill of the open day, and a chart of the ten rooms that spent
// the most (or the least), refreshed every 10 seconds.
#include "analysis/BoardBase.h"
#include <QButtonGroup>
#include <QChartView>
#include <QGroupBox>
#include <QPushButton>

namespace ktv::analysis {

class TfrmQueryConsume : public TfrmBoardBase {
    Q_OBJECT
public:
    explicit TfrmQueryConsume(QWidget *owner = nullptr);

    QGroupBox *RadioGroup1;              // 0 rooms with guests, 1 settled bills
    QButtonGroup *RadioItems;
    QToolButton *SpeedButtonRefresh;
    Dataset *ADOQueryRoomList, *ADOQueryConsume, *ADOQueryAccount;
    QTableView *DBAdvStringGrid2;
    TOrderLinePart *OrderLines;
    QGroupBox *PanelAccount;             // "收费项明细"
    QMap<QString, QLabel *> AccountFields;
    QChartView *Chart3;
    QPushButton *Button1, *Button2;      // the top ten, the bottom ten
    QTimer *Timer1;
    QString RoomCondition;
    QVariantMap RoomParams;
    int SwitchItem() const { return RadioItems->checkedId(); }

    void AreaOrTypeChange();
    void RadioGroup1Click();
    void ShowRanking(bool top);          // Button1Click, Button2Click
    void SpeedButtonRefreshClick();
    void DBAdvStringGrid2ClickCell();

private:
    void openRooms(const QString &sql, const QVariantMap &params);
};

} // namespace ktv::analysis
