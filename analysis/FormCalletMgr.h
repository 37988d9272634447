#pragma once
// TfrmCalletMgr: "公关业务查询", a panel per room with guests showing the
// hostesses at it, a search for a hostess, and the hostess business log of
// the open day or of the history; the panels refresh every minute.
#include "analysis/BoardBase.h"
#include <QAbstractTableModel>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>

namespace ktv::analysis {

// The number of hostesses at the rooms: every name in 公关员姓名 is followed by ";".
int hostessCount(const Dataset &rooms);

// The room panels: seven across, each 112 x 83 pixels.
class TCalletRoomModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int Columns = 7;
    explicit TCalletRoomModel(Dataset *ds, QObject *parent = nullptr);
    void reload();
    int recordAt(const QModelIndex &index) const;     // 0 outside the rooms
    QModelIndex indexOfRecord(int record) const;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    const Dataset *dataset() const { return m_ds; }
private:
    Dataset *m_ds;
    int m_rows = 0;
};

class TCalletRoomDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return QSize(112, 83); }
};

class TfrmCalletMgr : public TfrmBoardBase {
    Q_OBJECT
public:
    explicit TfrmCalletMgr(QWidget *owner = nullptr);

    QToolButton *BtnRefresh, *SpeedButton8, *SpeedButton1, *BtnPrint;
    QLabel *LabelTotalInfo;
    QWidget *PanelRoomList, *PanelFindCallet, *PanelCalletLog;
    QLineEdit *EditName;
    QPushButton *BitBtn2, *BitBtn1;
    Dataset *ADOQueryRoomList, *ADOQueryCalletLogDetail;
    TCalletRoomModel *RoomModel;
    QTableView *DBCtrlGridRooms, *DBAdvGridCalletLog;
    QLabel *Label1, *Label2;
    QDateEdit *DatePick1, *DatePick2;
    QGroupBox *RadioGroup1;
    QButtonGroup *RadioItems;
    QTimer *TimerRef;
    // The log source: T_公关业务明细 or T_历史公关业务明细.
    QString LogSource;

    void FormCreate();
    void BtnRefreshClick();              // also every 60 seconds
    void SpeedButton8Click();            // "业务日志" down: the log; up: the rooms
    void SpeedButton1Click();            // "查找公关员": the find bar while down
    void RadioGroup1Click();
    void BitBtn1Click();                 // the log's "查询"
    void BitBtn2Click();                 // "查找"
};

} // namespace ktv::analysis
