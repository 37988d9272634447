#pragma once
// TfrmMemberInfo: the member window. Shows one member and the state of his
// card from the data module's ADOQueryMemberInfo and ADOQueryMemberCard,
// sets the state (reported lost, frozen, cancelled, back in use), finds
// another member and asks for the card to be written. It edits nothing
// else: the card editor of the card manager does.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QLabel>
#include <QToolButton>

namespace ktv::cashier {

class TDMod;

class TfrmMemberInfo : public KDialog {
    Q_OBJECT
public:
    // Without a card: both datasets empty; the state buttons and "制卡" disabled.
    explicit TfrmMemberInfo(QWidget *owner);
    // For a card whose datasets the opener has loaded.
    TfrmMemberInfo(QWidget *owner, const QString &cardNo);

    QString CardNo;

    QLabel *PanelTitleState, *PanelStateDesc;
    QToolButton *ToolBtn_CardStateSet_Losted, *ToolBtn_CardStateSet_Fize, *ToolBtn_CardStateSet_Logoff;
    QToolButton *ToolButton5, *ToolBtnMarkCard, *ToolBtnSave, *BtnClose;
    DBEdit *DBEditMemberID;

    void ShowCardState();
    bool CheckMemberRight();
    bool ConfirmUnsavedChanges();

public slots:
    void ToolBtn_CardStateSet_LostedClick(QToolButton *button);
    void ToolButton5Click();
    void ToolBtnMarkCardClick();

    void done(int r) override;

private:
    void build();
    QList<QToolButton *> stateButtons() const
    {
        return {ToolBtn_CardStateSet_Losted, ToolBtn_CardStateSet_Fize, ToolBtn_CardStateSet_Logoff};
    }
    void enableCardActions();
    TDMod *m_dm;
};

// The member window for a card, as the bill windows open it: both datasets
// loaded for the card; without a card row or a member file "没有找到符合条件的
// 会员！". Returns the modal result (0 when nothing was opened).
int showMemberInfoForCard(QWidget *owner, const QString &cardNo);

} // namespace ktv::cashier
