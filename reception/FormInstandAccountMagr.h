#pragma once
// TfrmInstandAccountMagr: the reception's view of an instant-pay table's
// current bill: TfrmAccountMagr with the lines in tabs (all, paid, unpaid)
// and the bill's payments with their total.
#include "reception/FormAccountMagr.h"

namespace ktv::reception {

class TfrmInstandAccountMagr : public TfrmAccountMagr {
    Q_OBJECT
public:
    TfrmInstandAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName);

    // The tabs "全部消费明细", "已付款明细", "未付款明细", "付款方式明细"
    // (tags 0 to 3) with their frames.
    QLabel *Label35, *Label36, *Label37, *Label38;
    QFrame *Tab[4];
    Dataset *ADOQueryPayment;
    DBGrid *DBGridPayment;
    QLabel *LabelPaidSum;
    int currentTab() const { return m_tab; }

public slots:
    void Label35Click(int tag);
    // 开台 and 二次开台 of an instant-pay table.
    void ToolButton5Click() override;
    void ToolButton8Click() override;

protected:
    void refreshPayments() override;
    QWidget *lineArea() override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QWidget *m_paymentPage = nullptr;
    int m_tab = 0;
};

} // namespace ktv::reception
