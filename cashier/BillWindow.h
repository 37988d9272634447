#pragma once
// TBillWindow: what the cashier's two bill windows share (the private
// room's and the instant-pay table's): the toolbar with its room
// operations, the lines grid with the line panel's cancel and return, the
// void, the bill print, the cancelled-lines view, the member view and the
// quick room look-up. Each window adds its own bill panel and refresh.
#include "cashier/DataModule.h"
#include "platform/DatasetModel.h"
#include "platform/Outcome.h"
#include "platform/Dialogs.h"
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <optional>

namespace ktv::cashier {

class TBillWindow : public KDialog {
    Q_OBJECT
public:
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
    QPushButton *SpeedButton2;              // 查看会员资料
    QPushButton *BtnBalance;                // 打印帐单
    // ---- bottom bar
    QLineEdit *EditRoomName, *EditRoomState;
    QLabel *LabelAccountNo, *LabelOpenTime;

    // ---- the window's data
    QString AccountNo, RoomCode, RoomName;
    RoomState CurState = RoomState::Free;

public slots:
    virtual void FormCreate() = 0;
    virtual void BtnRefreshClick() = 0;
    void BtnOpenRoomClick();
    void BtnSecondOpenRoomClick();
    void ToolButton1Click();
    void ToolButton3Click();
    void ToolButton13Click();
    void ToolButton6Click();
    void ToolButton7Click();
    void ToolButton10Click();
    void BtnCancelMenuQueryClick();
    void ActionInputRoomNameExecute();
    // The line panel.
    void BtnModifOrderMenuClick();
    void BtnModifMenu_OKClick();
    void BtnModifMenu_DelClick();
    void BtnSendBackMenuClick();

protected:
    TBillWindow(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName, bool instantPay);

    // Creates the shared widgets and connects them; the lines grid shows
    // `columns` (field, title).
    void buildShared(const QList<std::pair<const char *, const char *>> &columns);
    // The layouts of the shared parts, for the window to arrange.
    QWidget *titleBar() const { return m_titleBar; }
    QHBoxLayout *toolbarLayout() const { return m_toolbar; }
    QHBoxLayout *sumsLayout() const { return m_sums; }
    QHBoxLayout *lineActionsLayout() const { return m_lineActions; }
    QHBoxLayout *bottomLayout() const { return m_bottom; }

    // Which toolbar actions the room's state offers (before the rights).
    struct Offered {
        bool open = false, secondOpen = false, move = false, order = false, liquor = false, patch = false,
             resume = false, change = false, voidBill = false, balance = false;
    };
    // Sets the shared toolbar buttons by the state and the rights; returns
    // what the state offers for the window's own buttons.
    Offered setToolbar();

    // usp_AccountTotal for the window's bill and room.
    Outcome runAccountTotal();
    // Previews the bill print when the room may print; false (said) else.
    bool showBillPrint(const QString &paymentText);
    // The grid's current line belongs to a group (set meal or its free items).
    bool lineInGroup();
    // A refused line action or void: the reason shown.
    void showRefusal(const QString &prefix, const Outcome &o);

    // ---- what the windows do differently
    // Refusals of a cancel after the shared ones; true when refused (said).
    virtual bool cancelRefused(const Dataset &line) = 0;
    // The manager who allows the cancel; nothing when refused or given up.
    virtual std::optional<QString> cancellingManager() = 0;
    // Refusals of a return before the shared ones; true when refused (said).
    virtual bool returnRefused(const Dataset &line) = 0;
    // Whether the return may go on once its count is known (a manager's card).
    virtual bool returnAllowed() = 0;
    // Whether the window may take the room the quick look-up found (said
    // when not), and what it drops before it does.
    virtual bool takesRoom(bool instantPay) = 0;
    // After a refused line action: whether the window reloads.
    virtual bool refreshAfterRefusal() const = 0;

    // The keys both windows share; false for another key.
    bool keyAction(int key);
    bool eventFilter(QObject *watched, QEvent *event) override;

    TDMod *m_dm;
    DatasetModel *m_lines = nullptr;
    const bool m_instantPay;

private:
    QWidget *m_titleBar = nullptr;
    QHBoxLayout *m_toolbar = nullptr, *m_sums = nullptr, *m_lineActions = nullptr, *m_bottom = nullptr;
};

// Widgets of the bill windows.
QToolButton *billToolButton(QWidget *parent, const char *name, const QString &text);
QLineEdit *billEdit(QWidget *parent, const char *name, bool readOnly = false);
QPushButton *billButton(QWidget *parent, const char *name, const QString &text);

} // namespace ktv::cashier
