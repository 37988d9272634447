#pragma once
// TfrmMemberInfo: the reception's read-only look at a member: the member
// file, the card with its rights and state, its top-ups and its bills, over
// the data module's member datasets that the opener has opened on the card.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QListWidget>
#include <QStackedWidget>
#include <QToolBar>

namespace ktv::reception {

class TfrmMemberInfo : public KDialog {
    Q_OBJECT
public:
    TfrmMemberInfo(QWidget *owner, const QString &cardNo);

    // The card shown; follows the member row's 会员卡编号.
    QString CardNo;

    QToolBar *ToolBar1;
    QAction *ToolButton5, *ToolButton2, *ToolButton3;     // 查找, 打印, 关闭
    QLabel *LabelCardNo, *LabelCaption;
    QListWidget *ListView;
    QStackedWidget *PageControl;
    DBGrid *DBGridPlusMoney, *DBGridConsume;
    // The data-bound controls of the pages, none of which takes input.
    QList<QWidget *> dataControls() const { return m_controls; }

public slots:
    void ListViewSelectItem(int index);
    void ToolButton5Click();

private:
    QWidget *memberPage();
    QWidget *cardPage();
    QWidget *historyPage(DBGrid *grid);
    QList<QWidget *> m_controls;
};

} // namespace ktv::reception
