#pragma once
// TfrmSelectUser: the person picker "从人事库选择操作员" over the personnel
// files. A tree of departments and their posts narrows the list, the search
// edit finds persons by the beginning of the name or its pinyin; 确定 or a
// double click returns 1 with the chosen person the current row of the data
// module's ADOQueryPersonnelLib.
#include "config/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace ktv::config {

class TfrmSelectUser : public KDialog {
    Q_OBJECT
public:
    explicit TfrmSelectUser(QWidget *owner);
    QTreeWidget *TreeView;
    DBGrid *DBAdvStringGrid;
    QLineEdit *EditNamePY;
    QPushButton *BtnOK, *BtnCancel;
    // The chosen person (valid after 1).
    QString code() const;
    QString name() const;

public slots:
    void FormCreate();
    void TreeViewChange();
    void EditNamePYChange(const QString &text);
    void DBAdvStringGridDblClick();

private:
    TDMod *m_dm;
};

} // namespace ktv::config
