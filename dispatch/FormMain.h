#pragma once
// TfrmMain: the production station's work screen. Polls the department's
// just-placed lines every 2000 ms (a ticket per group, or with print option
// 1 straight to the pending list), keeps the pending list with its chosen
// marks and the per-item totals, confirms output by button or by a food
// runner's card, and offers the queries, the daily summary, the room-state
// summary, the pause lock, reprints and the station settings.
#include "dispatch/DataModule.h"
#include <QHash>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QMenu>
#include <QSet>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <optional>

namespace ktv::dispatch {

// Columns of the pending list.
enum PendingColumn {
    colOrderNo = 0, colRoom, colOrderTime, colItem, colQuantity, colUnit, colDemand, colGiver, colOrderer, colRunner,
    colAmount, colId, kPendingColumns
};

class TfrmMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmMain(QWidget *parent = nullptr);
    ~TfrmMain() override;

    // The creation handler: version text, the card timer, the pending lines
    // already waiting, and this station's tickets left unprinted.
    void FormCreate();

    // ---- the poll and the lists
    void RefreshNewOrders();
    void PrintNewOrderGroup(const NewGroup &group);
    void LoadPendingItems();
    bool IsItemListed(qint64 id) const { return m_listed.contains(id); }
    void LoadPendingSummary();

    // ---- chosen entries
    bool isChosen(int row) const;
    void setChosen(int row, bool chosen);
    QList<qint64> chosenIds() const;
    int chosenCount() const { return int(chosenIds().size()); }
    qint64 idAt(int row) const;
    // The entries of the list, as the rows of the pending list.
    int entryCount() const { return ListView->topLevelItemCount(); }

    // Confirms the chosen entries with the current runner (tickets printed
    // with them when asked) and removes them from the list.
    void ConfirmChosenLines(bool withTickets = false);
    // Output tickets of the chosen entries (normal or reprint).
    void BuildOutputTicket(OutputKind kind, const QString &runnerName);
    void PrintTicket(const StoredTicket &ticket);

    // Components by name.
    QLabel *LabelVersion;
    QToolBar *ToolBar2;
    QToolButton *ToolBtnRefresh, *ToolBtnQuery, *ToolBtnSummary, *ToolBtnRoomState, *ToolBtnPause, *ToolBtnReprint,
        *ToolBtnOption, *ToolBtnExit;
    QToolButton *SpeedButton1;
    QWidget *PanelClock;
    QLabel *LabelClock, *LabelDate;
    QLabel *LabelTree;
    QToolButton *BtnExpand, *BtnCollapse;
    QTreeWidget *TreeView;
    QTreeWidget *ListViewMenuGroup;
    QTreeWidget *ListView;
    QLabel *LabelICUser;
    // This station's tickets left unprinted and why; hidden when none.
    QLabel *LabelPrintFault;
    QMenu *PopupMenu1, *PopupMenuQuery;
    QAction *MenuSelectGroup, *MenuSelectRoom, *MenuSelectAll, *MenuSelectNone, *MenuCancelQuery, *MenuOutputQuery;
    QTimer *Timer, *Timer1, *TimerClock;

    // The current food runner.
    QString RunnerCode, RunnerName;

    // Whether the pause lock is up: nothing restarts the poll meanwhile.
    bool isPaused() const { return m_paused; }

public slots:
    void TimerTimer();
    void Timer1Timer();
    void TimerClockTimer();
    void SpeedButton1Click();
    void ListViewClick();
    void ChooseByRoomAndTime();
    void ChooseByRoom();
    void ChooseAll(int tag);
    void BtnExpandClick();
    void BtnCollapseClick();
    void ToolBtnRefreshClick();
    void MenuCancelQueryClick();
    void MenuOutputQueryClick();
    void ToolBtnSummaryClick();
    void ToolBtnRoomStateClick();
    void ToolBtnPauseClick();
    void ToolBtnReprintClick();
    void ToolBtnOptionClick();
    void ToolBtnExitClick();

protected:
    void changeEvent(QEvent *e) override;

private:
    // Switches the poll on again, unless the pause lock is up.
    void resumePoll();
    // Prints this station's unprinted tickets; a failure is shown beside
    // the list (no message box) and the next poll tries again.
    void printUnprinted();
    void showPrintFault(const QString &reason);
    // Says which tickets were not printed because their lines were gone.
    void sayDroppedTickets();
    // After a confirmation or reprint met lines no longer among the day's
    // lines: every entry whose line is gone leaves the list, the pending
    // lines not listed come in, and the message (`what`, then the entries
    // that left) says so.
    void reloadAfterGoneLines(const QString &what);
    // Appends the pending lines not listed yet; with moveNew the
    // department's just-placed lines are made pending first (print option 1).
    void listPendingLines(bool moveNew);
    void addEntry(const Dataset &row);
    // Alternate row colours, from row `from` on.
    void recolour(int from = 0);
    void rebuildTree(const QList<NewGroup> &groups);
    void chooseTopGroup();
    // Confirms the chosen entries as `t` says; when done, removes them from
    // the list and prints the tickets stored with them.
    Confirmation takeOutChosen(const TakeOut &t);
    // The lists' pictures, drawn once.
    const QIcon &kindIcon(int ulType);
    const QIcon &chosenIcon(bool chosen) const { return chosen ? m_chosenIcon : m_notChosenIcon; }
    TDMod *m_dm;
    QIcon m_chosenIcon, m_notChosenIcon, m_groupIcon, m_lineIcon, m_itemIcon;
    QHash<int, QIcon> m_kindIcons;
    QSet<qint64> m_listed;
    bool m_polling = false;
    bool m_paused = false;
};

// The administrator check of the station settings: true when an enabled
// system administrator gave his password (the refusal is shown).
bool CheckAdministrator(QWidget *owner, TDMod &dm);

} // namespace ktv::dispatch
