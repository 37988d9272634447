#pragma once
// TfrmInstantPay: the instant-pay desk. Lists everybody who owes money for
// instant-pay tables (the order clerks, or the food runners in flow mode 1),
// shows the instant-pay lines unpaid, paid or cancelled, and starts a
// collection for a debtor chosen in the list or identified by his staff card
// on the reader; prints the line grid and reprints receipts.
#include "platform/Dialogs.h"
#include "platform/Money.h"
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariantMap>
#include <optional>

class QFrame;
class QLabel;
class QTimer;
class QToolButton;
class QTreeWidget;

namespace ktv {
class DBGrid;
}

namespace ktv::cashier {

class TDMod;

// One person who still owes: the unpaid sales of his lines (gifts and
// cancelled lines left out), nothing when none of his unpaid lines counts.
struct InstantDebtor {
    QString name, code;
    std::optional<Money> owed;
};
// The debtors with unpaid lines, by code, with their amounts, in one
// grouped statement. In flow mode 1 (the runner owes) only runners with a
// produced unpaid line are listed; their amount still counts every unpaid line.
QList<InstantDebtor> loadInstantDebtors(const QSqlDatabase &db, int flowMode);

// The enabled staff member whose card this is (员工代码 the card number and
// cardserial its serial); an empty name when there is none.
QString staffNameByCard(const QSqlDatabase &db, const QString &cardNo, quint32 serial);

class TfrmInstantPay : public KDialog {
    Q_OBJECT
public:
    explicit TfrmInstantPay(QWidget *owner);

    enum View { UnPaid, Paid, Cancelled };

    // "传菜" in flow mode 1, else "点菜": with "人代码"/"人姓名" the debtor columns.
    QString DebtorKind;
    // The base condition of the line grid (with its bound values): produced
    // lines in flow mode 1, nothing else; one debtor's lines once chosen.
    QString DetailFilter;
    QVariantMap DetailParams;

    QTreeWidget *ListView;
    QLabel *LabelManTotal, *LabelTotal, *LabelSumUnPay, *LabelSumPayed, *LabelMsgInfo, *Label2, *LabelVersion;
    DBGrid *DBAdvStringGrid;
    QToolButton *ToolBtnRefresh, *ToolButton4, *ToolBtn_DaiWei, *ToolButton2, *BtnListenICDrv, *ToolButton3;
    QToolButton *BtnUnPayQuery, *SpeedButton5, *SpeedButton1;
    QFrame *Shape1, *Shape2, *Shape3;
    QTimer *tmr1;

    View currentView() const { return m_view; }

public slots:
    void FormCreate();
    void ToolBtnRefreshClick();
    void BtnUnPayQueryClick();
    void SpeedButton5Click();
    void SpeedButton1Click();
    void ListViewSelectItem();
    void ToolButton4Click();
    void BtnListenICDrvClick();
    void tmr1Timer();
    void ToolButton2Click();
    void ToolBtn_DaiWeiClick();
    void ToolButton3Click();

private:
    void build();
    void showView(View view);
    void collectFrom(const QString &code, const QString &name);
    void setListening(bool on);

    TDMod *m_dm;
    int m_flowMode = 0;
    View m_view = UnPaid;
};

} // namespace ktv::cashier
