#pragma once
// TfrmInstantAccountMagr: the bill window of an instant-pay table. Its lines
// are paid one collection at a time, so it shows them split into paid and
// unpaid, the payments taken and the table's minimum-charge state; it
// collects the minimum in advance or tops it up, and clears the table once
// no line is left unpaid. The bill fields are read-only.
#include "cashier/BillWindow.h"
#include <QCheckBox>
#include <QSpinBox>
#include <QTableWidget>

namespace ktv::cashier {

class TfrmInstantAccountMagr : public TBillWindow {
    Q_OBJECT
public:
    TfrmInstantAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName);

    // ---- the bill panel (read-only)
    QFrame *PanelAccountUnit;
    QLineEdit *DBEdit8, *DBEdit_MemberID, *DBEdit_MemberName;
    QSpinBox *DBAdvSpinEdit;
    QCheckBox *CheckBoxUseMinConsume;       // 低消房台
    QLineEdit *EditMinConsume;              // 最低金额
    QLabel *Label9;                         // 低消状态
    QPushButton *SpeedButton3;              // 预(补)收最低消费
    QPushButton *SpeedButton6;              // 清台
    // ---- tabs: a label on its shape, tags 0 to 3
    QLabel *Label38, *Label36, *LabelC, *Label17;
    QFrame *Shape38, *Shape36, *ShapeC, *Shape17;
    // ---- payments
    QTableWidget *DBAdvStringGrid1;
    QLabel *LabelPayedMoney;

    QString LinesQuery;                     // the condition on the bill's lines the grid shows
    int ActiveTab() const { return m_tab; }

    // The payment lines text handed to the printed bill.
    QString BuildPaymentLinesText() const;

public slots:
    void FormCreate() override;
    void BtnRefreshClick() override;
    void BtnChangeAccountUnitClick();
    void ToolButton4Click();
    void BtnBalanceClick();
    void SpeedButton3Click();
    void SpeedButton6Click();
    void SpeedButton2Click();
    void Label38Click(int tag);

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool cancelRefused(const Dataset &line) override;
    std::optional<QString> cancellingManager() override;
    bool returnRefused(const Dataset &line) override;
    bool returnAllowed() override { return true; }
    bool takesRoom(bool instantPay) override;
    bool refreshAfterRefusal() const override { return false; }

private:
    void build();
    void highlightTab(int tag);
    void loadLines();
    void loadPayments();
    // The bill's unpaid lines that are not cancelled.
    int unpaidCount() const;
    // Tells why when the bill is not an instant-pay bill.
    bool isInstantBill();
    // The bill print when every line is paid; false (said) else.
    bool printBill();

    int m_tab = 0;
};

} // namespace ktv::cashier
