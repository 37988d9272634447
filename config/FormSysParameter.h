#pragma once
// TfrmSysParameter: the one row of business parameters, in eight pages
// chosen from a tree. Fields write into the row as they are changed; 确定
// posts it (only the columns changed), 取消 drops the changes.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

namespace ktv::config {

class TfrmSysParameter : public KDialog {
    Q_OBJECT
public:
    explicit TfrmSysParameter(QWidget *owner);
    QTreeWidget *TreeView1;
    QStackedWidget *Notebook;
    QLabel *PanelTitle;
    QPushButton *BtnOK, *BitBtn2;
    DBLookupComboBox *LookupRoomState;
    // The fourteen choice groups, in the order they are listed.
    QList<DBRadioGroup *> RadioGroups;
    DBRadioGroup *group(const char *objectName) const;
    DBEdit *field(const QString &column) const;
    DBCheckBox *checkBox(const QString &column) const;

    void done(int r) override;

public slots:
    void FormCreate();
    void TreeView1Change();
    void BtnOKClick();
    void BitBtn2Click();
    bool FormCloseQuery();

private:
    QWidget *page(const QString &caption);
    TDMod *m_dm;
    Dataset *m_ds;
};

} // namespace ktv::config
