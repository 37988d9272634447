#pragma once
// TfrmOrderDish: the ordering screen of the cashier and the lobby terminal.
// Items of the menu become pending lines of the operator on a room's bill
// (usp_OrderDish); " 落单 " places them all as one order
// (usp_CommitOrderDish); leaving the screen otherwise drops them.
#include "platform/Dataset.h"
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include "platform/StoredProc.h"
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace ktv::shared {

class TDModCore;

// The mode the screen is opened with.
enum TOrderDishMode { odmCashier = 0, odmOrderClerk = 1, odmManager = 2 };
// 提赠方式代码 of a line.
enum TULType { ultNone = 0, ultGift = 1, ultCommission = 2, ultLiquor = 3 };

// The menu categories under their statistic classes: a top node per class
// (role 0), under it "code | name" of each of its categories (role 1).
void FillMenuTypeTree(QTreeWidget *tree, TDModCore *dm);

class TfrmOrderDish : public KDialog {
    Q_OBJECT
public:
    // `bar`: the bar variant, whose "落单交款" takes the place of "现卖"
    // (TfrmOrderDish_Bar of the cashier).
    TfrmOrderDish(QWidget *owner, int mode, const QString &roomName, const QString &roomCode,
                  const QString &accountNo, TDModCore *dm = nullptr, bool bar = false);

    // ---- controls
    QLabel *LabelRoomName1, *LabelRoomName2, *LabelUser;
    QTreeWidget *TreeViewMenuType;
    QTableView *DBGridMenu;
    QLineEdit *EditMenuID;       // 品码
    QLineEdit *EditMenuName;     // 品名/拼音
    QLineEdit *EditULType;       // 赠提
    QLineEdit *EditCount;        // 数量
    QToolButton *UpDownUp, *UpDownDown;
    QToolButton *BtnAdd;         // 点单
    QToolButton *ToolButton3;    // 赠送
    QToolButton *ToolButton4;    // 提成
    QToolButton *BtnInstantSell; // 现卖 (落单交款 on the bar screen)
    QToolButton *ToolButton5;    // 删除
    QToolButton *ToolBtnModif;   // 修改
    QToolButton *ToolButton2;    // 出品要求
    QToolButton *ToolButton1;    //  落单
    QToolButton *ToolBtnCancel;  //  取消
    QMenu *PopupMenuMarkNeed;
    QTableView *DBAdvStringGrid;
    QLabel *LabelOrderedCount;
    QLineEdit *EditSumMoney;
    QLabel *LabelCanOrderMoney;
    QLabel *StatusBar1;
    QTimer *Timer;

    // ---- data
    Dataset *ADOQueryMenu;       // the item list; its current row is the current item
    Dataset *ADOQueryConsume;    // the operator's pending lines
    StoredProc *ADOStoredProcRoomPrice, *ADOStoredProcOrderDish, *ADOStoredProcCommitOrderDish,
        *ADOStoredProcCancelMenu;

    // ---- screen state
    int Mode;
    QString AccountNo, RoomCode, RoomName;
    int CurULType = ultNone;
    QString GiveManID, GiveManName;
    QString PriceField;
    QLineEdit *LastEntryBox = nullptr;
    // The count box's spin value (1 to 100): a typed number outside the
    // range leaves the previous value in force.
    int countPosition();

    // Confirms a gift giver by the giver's manager card (used when
    // 启用收银赠送需权限卡 is set); answers whether the card was the giver's.
    static std::function<bool(QWidget *owner, const QString &giverCode, const QString &giverName)> ConfirmGiverCard;

public slots:
    void FormCreate();
    void TreeViewMenuTypeChange();
    void EditMenuIDKeyUp();
    void EditMenuIDKeyDown();
    void EditMenuNameKeyDown(bool enter);
    void DBGridMenuClick();
    void DBGridMenuDblClick();
    void EditULTypeKeyDown();
    void EditCountKeyDown();
    void BtnAddClick();
    void ToolButton3Click();
    void ToolButton4Click();
    void N6Click();
    void T2Click();
    virtual void BtnInstantSellClick();   // the bar screen puts its own action here
    void ToolBtnModifClick();
    void DBAdvStringGridDblClickCell(int row, int column);
    void ToolButton5Click();
    void ToolButton1Click();
    void ToolBtnCancelClick();
    void TimerTimer();

public:
    bool SelectGiveMan(int kind);
    // Adds a pending line; answers whether it was added.
    bool AddOrderItem(const QString &menuId, int count);
    void UpdateOrderedTotals();
    void LoadPendingLines();
    QString CurrentMenuID() const;
    void done(int r) override;
    // Esc and the close key: pending lines are dropped only when the
    // operator confirms it; otherwise the screen stays open.
    void reject() override;
    TDModCore *dataModule() const { return m_dm; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    // F12 places the order as " 落单F12 " does.
    void keyPressEvent(QKeyEvent *e) override;
    // The screen opens with the focus in the code box.
    void showEvent(QShowEvent *e) override;

private:
    void showItems(const QString &where, const QVariantMap &params);
    void syncMenuGrid();
    void syncPendingGrid();
    // Asks the count of the current item for a line of the given kind, with
    // no giver yet; 0 when there is no item or the operator cancelled.
    int startLine(int kind);
    int runOrderDish(const QString &menuId, int count);
    // Drops every pending line of the operator on this bill.
    void dropPendingLines();
    // Drops the pending lines of one order (usp_CancelMenu).
    void dropOrder(qint64 orderNo);
    bool giftNeedsCard();
    void setProductionRequest(const QString &text);

    TDModCore *m_dm;
    QString m_orderReason;      // why the last usp_OrderDish was refused
    DatasetModel *m_menuModel = nullptr;
    DatasetModel *m_pendingModel = nullptr;
    int m_countPos = 1;
    bool m_dropped = false;
};

} // namespace ktv::shared
