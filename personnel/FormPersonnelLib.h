#pragma once
// TfrmPersonnelLib: the personnel files module ("人事档案"): the files by
// department and post, state, name or custom query; new files, edits,
// prints, post changes, departures, rewards, the chart plug-ins.
#include "personnel/Controls.h"
#include "personnel/QueryPanel.h"
#include <QTreeWidget>

namespace ktv::personnel {

class TfrmPersonnelLib : public TModuleForm {
    Q_OBJECT
public:
    explicit TfrmPersonnelLib(QWidget *owner);

    QPushButton *BtnNew, *BtnDelete, *BtnModify, *BtnPrint, *BtnReward, *BtnChange, *BtnExit, *BtnClose, *BtnBrondel,
        *BtnTessaly, *BtnMakeCard;
    QToolButton *BtnQuery;
    QList<QToolButton *> StateButtons;
    QLineEdit *EditName;
    QTreeWidget *TreeView;
    TDBGrid *DBGrid1;
    TQueryPanel *PanelQuery;

public slots:
    void TreeViewClick();
    void StateButtonClick();
    void EditNameChange();
    void BtnNewClick();
    void BtnModifyClick();
    void BtnDeleteClick();
    void BtnPrintClick();
    void BtnChangeClick();
    void BtnExitClick();
    void BtnRewardClick();
    void RunCustomQuery();

private:
    void load(const QString &sql, const QVariantMap &params = {});
};

// Fills a department and post tree (root "所有部门及职务").
void fillDeptTree(QTreeWidget *tree);

} // namespace ktv::personnel
