#pragma once
// TfrmAccountMagr: the cashier's window for the open bill of a private
// room. It shows the bill's placed lines and figures (usp_AccountTotal
// computes every figure), saves the bill settings the cashier changes, and
// starts every other bill operation; the line panel under the grid changes,
// cancels and returns single lines.
#include "cashier/DataModule.h"
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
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

class TfrmAccountMagr : public KDialog {
    Q_OBJECT
public:
    TfrmAccountMagr(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName);

    // ---- toolbar
    QToolButton *BtnRefresh, *BtnOpenRoom, *BtnSecondOpenRoom, *ToolButton1, *ToolButton3, *ToolButton13, *ToolButton6,
        *ToolButton7, *BtnChangeAccountUnit, *ToolButton10, *ToolButton4;
    QLabel *LabelVersion;
    // ---- lines and the line panel
    QTableView *DBGridOrderedMenu;
    QLabel *DBTextCount, *DBTextAmount, *DBTextGift;
    QPushButton *BtnModifOrderMenu, *BtnCancelMenuQuery;
    QFrame *PanelModifOrderMenu;
    QPushButton *BtnSendBackMenu, *BtnModifMenu_Del, *BtnModifMenu_Modif, *BtnModifMenu_OK;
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
    QPushButton *SpeedButton2;              // 查看会员资料
    QFrame *PanelBalance;
    QPushButton *BtnBalance, *SpeedButton1; // 打印帐单, 结算
    // ---- bottom bar
    QLineEdit *EditRoomName, *EditRoomState;
    QLabel *LabelAccountNo, *LabelOpenTime;

    // ---- the window's data
    QString AccountNo, RoomCode, RoomName;
    RoomState CurState = RoomState::Free;
    int LowestAgioRate = 0;                 // the discounting manager's
    QString AgioManCode;                    // the discounting manager, by code
    bool Changing() const { return m_changing; }
    // The settings on the panel that differ from the stored bill.
    QVariantMap PanelChanges() const;

public slots:
    void FormCreate();
    void BtnRefreshClick();
    void BtnOpenRoomClick();
    void BtnSecondOpenRoomClick();
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton13Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void BtnChangeAccountUnitClick();
    void ToolButton10Click();
    void ToolButton4Click();
    void BtnBalanceClick();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void BtnCancelMenuQueryClick();
    void ActionInputRoomNameExecute();
    void DBCBox_CurrencyTypeChange();
    void DEdit_AgioManClickBtn();
    void DEdit_AgioManChange();
    void DBEditAgio_RateChange();
    void DBEditAgio_RateExit();
    // The line panel.
    void BtnModifOrderMenuClick();
    void BtnModifMenu_OKClick();
    void BtnModifMenu_ModifClick();
    void BtnModifMenu_DelClick();
    void BtnSendBackMenuClick();

public:
    void reject() override { ToolButton4Click(); }

protected:
    void keyPressEvent(QKeyEvent *e) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void loadPanel();
    void setToolbar();
    // Saves the changed settings (released "改单F9"); false when refused.
    bool saveChange();
    void setChanging(bool on);
    void runAccountTotal();
    // The line of the grid's current row; false (said) when there is none.
    bool lineGroupSize(int *size);

    TDMod *m_dm;
    DatasetModel *m_lines = nullptr;
    bool m_changing = false;
    bool m_loading = false;
};

} // namespace ktv::cashier
