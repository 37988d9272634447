#pragma once
// TfrmQueryUpMoney: "提成查询", the commissions of a range of dates: by
// booker as a percentage of their rooms' spending outside the minimum
// charge (room mode), or by staff on commission items (item mode).
#include "analysis/QueryBase.h"
#include <QLineEdit>

namespace ktv::analysis {

class TfrmQueryUpMoney : public TfrmQueryBase {
    Q_OBJECT
public:
    explicit TfrmQueryUpMoney(QWidget *owner = nullptr);
    QGroupBox *RadioGroupMode;          // "提成选项": 0 the room mode, 1 the item mode
    QButtonGroup *ModeItems;
    QLineEdit *EditAgio;                // the rate in whole percent
    Dataset *ADOQueryGroup, *ADOQueryDetail;
    QTableView *DBAdvStringGrid1, *DBAdvStringGrid2;
    QLabel *Panel;                      // the bottom bar's totals
    QToolButton *BtnPrintSum, *BtnPrintDetail;
    report::Report *QuickRep2;
    int Mode() const { return ModeItems->checkedId(); }

    void SpeedButtonQueryClick() override;
    void RadioGroupModeClick();
    void ReadDetail();
    void PrintClick(int tag);

private:
    DateWindow m_window;                // the window of the last query
};

} // namespace ktv::analysis
