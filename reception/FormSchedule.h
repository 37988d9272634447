#pragma once
// TfrmSchedule: the reservation manager. A tree of the months and business
// days that have reservations, the reservations of the chosen day or month
// in a grid over the data module's ADOQuerySchedule, state filters, today's
// counts, and add, modify and cancel.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QTreeWidget>

namespace ktv::reception {

class TfrmSchedule : public KDialog {
    Q_OBJECT
public:
    explicit TfrmSchedule(QWidget *owner);

    // The current filter: a business date "yyyy-MM-dd" or a month "yyyy-MM".
    QString CurrentFilter;

    QToolBar *ToolBar1;
    QAction *Action_Refresh, *Action_AddSchedule, *Action_CancelSchedule, *Action_Modifie, *Action_Query, *Action_Print,
        *Action_Close, *Action_Delete;
    QTreeWidget *TreeView;
    QPushButton *BtnGotToToday, *BtnCancelled, *BtnAssigned, *BtnUnassigned, *BtnArrived;
    QFrame *Marker[4];
    DBGrid *DBGridSchedule;
    QLabel *LabelNotArrived, *LabelArrived, *LabelCancelled, *LabelRecordCount, *LabelVersion;

public slots:
    void Action_RefreshExecute();
    void Action_AddScheduleExecute();
    void Action_ModifieExecute();
    void Action_CancelScheduleExecute();
    void BtnGotToTodayClick();
    void TreeViewDblClick(QTreeWidgetItem *node);
    // The four state buttons, by their marker (0 cancelled, 1 assigned,
    // 2 unassigned, 3 arrived).
    void StateButtonClick(int marker);

private:
    // Opens the grid with the reservations of the current filter that meet
    // `condition`, shows the marker (-1 none) and the row count.
    void applyFilter(const QString &condition, int marker);
    void refreshCounts();
    QString m_condition;
};

// The reservations whose business date begins with `filter` (a day or a
// month), as a condition on the indexed 查询日期 with its bound values.
QString scheduleFilterCondition(const QString &filter, QVariantMap &params);

} // namespace ktv::reception
