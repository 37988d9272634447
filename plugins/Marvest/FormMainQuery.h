#pragma once
// TfrmMainQuery: the operation-log viewer. The operator picks a staff kind
// in the tree and a person in the icon list; the grid lists that person's
// rows of the live log, or, with the date panel, of the history log between
// the two business dates. The grid prints through a preview.
#include "platform/Dataset.h"
#include "platform/DatasetModel.h"
#include "platform/Dialogs.h"
#include <QDateEdit>
#include <QLabel>
#include <QListWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

namespace ktv::plugins {

class TfrmMainQuery : public KDialog {
    Q_OBJECT
public:
    // byDate: the dated viewer over the history log.
    TfrmMainQuery(const QString &connectionName, bool byDate, QWidget *parent = nullptr);

    QLabel *Image1;
    QToolButton *ToolBtnRefresh, *ToolButton1, *ToolButton2, *ToolButton3;
    QWidget *PanelDateQuery;
    QDateEdit *DatePick1, *DatePick2;
    QTreeWidget *TreeView;
    QListWidget *ListView;
    QTableView *DBAdvStringGrid;
    Dataset *ADOQueryOperUser, *ADOQuerySysOperLog;
    DatasetModel *GridModel;
    QString UserName, UserID;   // the person chosen, empty at first

    void FormCreate();
    void TreeViewChange(QTreeWidgetItem *node);
    void ListViewChange();
    void ToolBtnRefreshClick();
    void ToolButton2Click();
    void ToolButton3Click();
    void Image1MouseDown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Runs a query; a database error is shown and the window stays usable.
    bool openQuery(Dataset *ds);
    bool m_byDate;
};

} // namespace ktv::plugins
