#pragma once
// TfrmInstantPayMoney: collects instant-pay money from one person (the
// order clerk, or the food runner in flow mode 1): the tables he owes for,
// the lines of the chosen table ticked for collection, the money taken
// through the payment dialog and the lines marked paid in the same
// transaction, then the receipt.
#include "cashier/InstantPay.h"
#include "platform/Dialogs.h"

class QLabel;
class QMenu;
class QPushButton;
class QTreeWidget;

namespace ktv::cashier {

class TDMod;

class TfrmInstantPayMoney : public KDialog {
    Q_OBJECT
public:
    // From the instant-pay desk.
    TfrmInstantPayMoney(QWidget *owner, const QString &debtorCode, const QString &debtorName);
    // From the bar ordering screen: with `autoFlag` 1 the confirmation runs
    // once by itself, at the first mouse movement over the list.
    TfrmInstantPayMoney(QWidget *owner, const QString &debtorCode, int autoFlag, const QString &debtorName);

    QString DebtorCode, DebtorName, DebtorKind, BillNo;
    bool AutoConfirm = false, AutoConfirmArmed = false;

    QTreeWidget *TreeViewRoom, *ListView;
    QMenu *PopupMenu1;
    QLabel *LabelSetUser, *LabelGetUser, *LabelCount, *LabelMoney, *LabelShouldPayMoney, *LabelShouldPayMoney2,
        *LabelCurrRoomSum, *LabelCurrRoomSum1, *LabelAgioMoney;
    QPushButton *BtnConfirmPay, *SpeedButton7;

    // The lines of the chosen table, in list order.
    const QList<InstantLine> &lines() const { return m_lines; }

    int LoadOwedRooms();
    Money UpdateSelectionTotals();
    Money SumOutsideMinimum() const;
    bool GetInstantPayMoney(const QString &billNo, Money counted, Money *shouldPay);
    bool CollectByPayType(const QString &billNo, Money amount, const procs::CollectionWrites &writes);

public slots:
    void TreeViewRoomChange();
    void ListViewClick(int row);
    void ListViewKeyPress();
    void ListViewMouseMove();
    void C1Click(int tag);
    void BtnConfirmPayClick();
    void SpeedButton7Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void start();
    QString ownerCondition(QVariantMap &params) const;

    TDMod *m_dm;
    int m_flowMode = 0;
    QList<InstantLine> m_lines;
};

} // namespace ktv::cashier
