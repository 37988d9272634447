#pragma once
// TfrmSelectGroupMenu: the members of a set meal, ticked and counted by the
// operator before the set meal is ordered. The chosen members are written to
// T_备落单套餐成员明细 for the order that follows.
#include "platform/Dialogs.h"
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QToolButton>
#include <QTreeWidget>
#include <functional>

namespace ktv::shared {

class TDModCore;

class TfrmSelectGroupMenu : public KDialog {
    Q_OBJECT
public:
    TfrmSelectGroupMenu(QWidget *owner, const QString &accountNo, const QString &planCode, const QString &planName,
                        int memberLimit, TDModCore *dm = nullptr);

    QFrame *Shape5;
    QLabel *Label12;
    QLabel *Label1, *Label2, *Label3, *Label4;
    QTreeWidget *AdvListView;
    QToolButton *SpeedButton1;        // 全选
    QToolButton *SpeedButton3;        // 修改数量
    QToolButton *SpeedButtonOK;
    QToolButton *SpeedButtonCancel;

    // The order of the set meal, run in the transaction that writes its
    // members, so that the members are used by this order alone. A non-zero
    // answer (the order refused) takes the written members back; the answer
    // is kept in OrderResult.
    std::function<int()> OrderWithMembers;
    int OrderResult = 0;

    // Entry columns and the data that travels with an entry.
    enum { ColCode, ColName, ColCount };
    bool isTicked(int row) const;
    bool isRequired(int row) const;
    QString countText(int row) const;

public slots:
    void LoadGroupMembers();
    void AdvListViewClick();
    void SpeedButton1Click();
    void SpeedButton3Click();
    void SpeedButtonOKClick();
    void SpeedButtonCancelClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setTicked(QTreeWidgetItem *item, bool ticked);
    TDModCore *m_dm;
    QString m_accountNo, m_planCode;
    QIcon m_tick, m_blank;
};

} // namespace ktv::shared
