#pragma once
// TfrmEscape: the walk-out register, guests who came and left unserved. A
// tree of the months and business dates with walk-outs, the walk-outs of
// the chosen day or month in a grid over the data module's ADOQueryEscape,
// and add, change and delete through TfrmEscapeEdit.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QToolBar>
#include <QTreeWidget>

namespace ktv::reception {

class TfrmEscape : public KDialog {
    Q_OBJECT
public:
    explicit TfrmEscape(QWidget *owner);

    QLabel *LabelTitle, *LabelVersion;
    QToolBar *ToolBar1;
    QAction *ToolBtnRefresh, *ToolButton1, *ToolBtnModified, *ToolButton11, *ToolButton12, *ToolButton3;
    QTreeWidget *TreeView;
    DBGrid *DBGridEscape;

public slots:
    void ToolBtnRefreshClick();
    void TreeViewDblClick(QTreeWidgetItem *node);
    void ToolButton1Click();
    void ToolBtnModifiedClick();
    void ToolButton11Click();

private:
    // The list holds the walk-outs whose business date begins with `filter`.
    void openList(const QString &filter);
};

} // namespace ktv::reception
