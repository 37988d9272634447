#pragma once
// TfrmMemCardMgr: the cashier's member card manager. Lists the cards with
// their members by class, state, number or a set of conditions, shows a
// class's rights, sets a card's state, tops a card up (with its receipt and,
// on card printer stations, the card check and the print on the card) and
// opens the card editor and the member card report.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include "platform/DataControls.h"
#include "platform/Db.h"
#include "shared/MemberCards.h"
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

namespace ktv::cashier {

class TDMod;

class TfrmMemCardMgr : public KDialog {
    Q_OBJECT
public:
    explicit TfrmMemCardMgr(QWidget *owner = nullptr);
    ~TfrmMemCardMgr() override;

    // The card manager that is open (the card editor tops up through it).
    static TfrmMemCardMgr *current();

    // Tops up one card: rights, state, the card in the printer, the amounts,
    // usp_MC_PlusMoney, the print on the card and the receipt.
    void TopUpMemberCard(const QString &cardNo);
    // The receipt of the top-up whose history row is `recordId`.
    QString BuildTopUpSlip(qint64 recordId) const;

    // The list's condition (empty: every card).
    shared::CardFilter CardFilter;
    Dataset *ADOQueryCardList;

    // Components by name.
    QLabel *LabelVersion;
    QToolButton *BtnRefresh, *ToolBtn_OpenRoom, *ToolButton3, *BtnDJ, *BtnGS, *BtnZX, *ToolButton8,
        *ToolBtnInstantOrder, *ToolButton10, *ToolButton5;
    QTreeWidget *TreeViewCardType;
    QFrame *PanelCardTypeInfo;
    QLabel *LabelTypeDes, *LabelOverdrf, *LabelParvalue;
    QCheckBox *CheckBox4, *CheckBox5, *CheckBox6, *CheckBox7, *CheckBox8;
    QCheckBox *CheckBox0, *CheckBox1, *CheckBox2, *CheckBox3;
    QLineEdit *EditSearchByNo;
    QFrame *PanelSearch;
    QLineEdit *EditName, *EditSPoint, *EditEPoint, *EditSTotalMoney, *EditETotalMoney, *EditSSendDate, *EditESendDate,
        *EditSAuditDate, *EditEAuditDate, *EditBirthday;
    QComboBox *EditSex, *EditAuditName;
    QDateEdit *DateTimePicker1, *DateTimePicker2, *DateTimePicker5, *DateTimePicker6, *DateTimePicker3;
    QToolButton *BtnPrintBill, *SpeedButton1;
    DBGrid *DBAdvStringGrid;
    QLabel *lblPageCount, *lblDisplayCount;

    // The current row's card number ("" when the list is empty).
    QString currentCardNo() const;

public slots:
    void LoadCardClassTree();
    void BtnRefreshClick();
    void CheckBox0Click();
    void EditSearchByNoChange(const QString &text);
    void BtnPrintBillClick();
    void SpeedButton1Click();
    void DateTimePicker1CloseUp(int tag);
    void TreeViewCardTypeChange();
    void DBAdvStringGridClick();
    void DBAdvStringGridDblClick();
    void BtnDJClick(QToolButton *button);
    void ToolButton8Click();
    void ToolBtnInstantOrderClick();
    void ToolButton10Click();
    void ToolBtn_OpenRoomClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void FormCreate();
    void writeStatus();
    QList<QToolButton *> stateButtons() const { return {BtnDJ, BtnGS, BtnZX}; }
    TDMod *m_dm;
    OperationKey m_topUpKey;
};

} // namespace ktv::cashier
