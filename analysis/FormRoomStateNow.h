#pragma once
// TfrmRoomStateNow: "营业房态查询", the live room board of the open day: a
// cell per room filtered by area, type and state, a bar per room state, and
// the bill and lines of the room clicked, refreshed every 30 seconds.
#include "analysis/BoardBase.h"
#include "shared/FormChildRoomList.h"
#include <QChartView>
#include <QCheckBox>

namespace ktv::analysis {

// The columns of the room grid: as many 83-pixel cells as the width beside
// the scroll bar holds (at least one), sharing that width.
struct RoomGridFit {
    int columns = 1;
    int columnWidth = 0;
};
RoomGridFit fitRoomColumns(int gridWidth, int scrollBarWidth);

// One bar per state of V_房台状态统计: the count, the state and its colour.
QList<shared::ChartPoint> roomStateBars(const QSqlDatabase &db);

class TfrmRoomStateNow : public TfrmBoardBase {
    Q_OBJECT
public:
    explicit TfrmRoomStateNow(QWidget *owner = nullptr);

    QToolButton *SpeedButton1;           // "刷新"
    QList<QCheckBox *> StateBoxes;       // CheckBox1 ... CheckBox10, tags 0 to 9
    Dataset *ADOQueryRoomList, *ADOQueryConsume, *ADOQueryAccount;
    shared::TRoomTileModel *RoomModel;
    shared::TRoomGrid *DBGridRoomList;
    QChartView *Chart0;
    TOrderLinePart *OrderLines;
    QTimer *Timer1;
    // The room condition: the enabled rooms of the area and type chosen.
    QString RoomCondition;
    QVariantMap RoomParams;

    void FormCreate();
    void SpeedButton1Click();            // the refresh, also every 30 seconds
    void AreaOrTypeChange();
    void StateBoxClick();
    void RoomClick(int record);
    void FitColumns();

protected:
    bool eventFilter(QObject *o, QEvent *e) override;

private:
    void openRooms(const QString &sql, const QVariantMap &params);
};

} // namespace ktv::analysis
