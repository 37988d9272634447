#pragma once
// TfrmCancelOrderMenuQuery: the department's cancelled lines ("取消单明细查询")
// with their count, quantity and amount, printed as the cancelled-lines report.
#include "platform/Dialogs.h"

class QLabel;
class QPushButton;
class QTableView;

namespace ktv { class DatasetModel; }

namespace ktv::dispatch {

class TfrmCancelOrderMenuQuery : public KDialog {
    Q_OBJECT
public:
    explicit TfrmCancelOrderMenuQuery(QWidget *owner = nullptr);
    QTableView *DBGridOrderedMenu;
    QLabel *LabelTotalInfo;
    QPushButton *BtnPrint, *BtnClose;
    void BtnPrintClick();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    DatasetModel *m_model;
};

} // namespace ktv::dispatch
