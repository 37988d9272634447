#pragma once
// TfrmAccountMagr: the cashier's window for the open bill of a private
// room. It shows the bill's placed lines and figures (usp_AccountTotal
// computes every figure), saves the bill settings the cashier changes, and
// starts every other bill operation; the line panel under the grid changes,
// cancels and returns single lines.
#include "cashier/BillWindow.h"
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QToolButton>

namespace ktv::cashier {

class TfrmAccountMagr : public TBillWindow {
    Q_OBJECT
public:
    TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName);

    // ---- the bill panel
    QFrame *PanelAccountUnit;
    QLineEdit *DBEdit8;
    QSpinBox *DBAdvSpinEdit;
    QLineEdit *DBEdit_MemberID;
    QComboBox *DBCBox_MemberName;
    QCheckBox *DBCheckBox1;
    QLabel *DBText4, *DBText5;
    QLineEdit *DBEdit9, *DBEdit10, *DBEdit_TimeSum, *DBEdit4, *DBEdit_ActSum, *DBEdit1, *DBEdit_ServerSum, *DBEdit12,
        *DBEdit_LowConsumeSum;
    QCheckBox *DBCheckBox2;
    QLineEdit *DBEdit_LimiteMoney;
    QComboBox *DBCBox_CurrencyType;
    QLineEdit *DBEdit_ExchangeRate;
    QLineEdit *DEdit_AgioMan;
    QToolButton *DEdit_AgioManButton;
    QLineEdit *DBEditAgio_Rate, *DBEdit_SUMMoney, *DBEdit_ReceivableMeony;
    QFrame *PanelBalance;
    QPushButton *SpeedButton1;              // 结算

    int LowestAgioRate = 0;                 // the discounting manager's
    QString AgioManCode;                    // the discounting manager, by code
    bool Changing() const { return m_changing; }
    // The settings on the panel that differ from the bill as it was read
    // when the change began.
    QVariantMap PanelChanges() const;

public slots:
    void FormCreate() override;
    void BtnRefreshClick() override;
    void BtnChangeAccountUnitClick();
    void ToolButton4Click();
    void BtnBalanceClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void DBCBox_CurrencyTypeChange();
    void DEdit_AgioManClickBtn();
    void DEdit_AgioManChange();
    void DBEditAgio_RateChange();
    void DBEditAgio_RateExit();
    void BtnModifMenu_ModifClick();

public:
    void reject() override { ToolButton4Click(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    bool cancelRefused(const Dataset &) override { return false; }
    std::optional<QString> cancellingManager() override;
    bool returnRefused(const Dataset &) override { return false; }
    bool returnAllowed() override;
    bool takesRoom(bool instantPay) override;
    bool refreshAfterRefusal() const override { return true; }

private:
    void build();
    void loadPanel();
    // Reads the bill afresh onto the panel and keeps its settings as read.
    void readBillForChange();
    // Saves the changed settings (released "改单F9"); false when refused.
    bool saveChange();
    void setChanging(bool on);

    bool m_changing = false;
    bool m_loading = false;
    QVariantMap m_billRead;   // the bill's settings when the change began
};

} // namespace ktv::cashier
