#pragma once
// TfrmGetMenuFromLib: a member takes stored liquor onto the room's bill.
// 取酒 takes a count of a stored item out of the card's store as a pending
// line (usp_MC_GetMenuFromLib), 删除 gives one back (usp_MC_CancelGetMenu),
// 落单 places every pending line with a senior manager as witness, who
// confirms himself (usp_MC_CommitGetMenu); 取消 gives them all back. Leaving
// the window otherwise keeps the pending lines for the next time it is
// opened on that bill, by any operator; settling or voiding the bill gives
// them back.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include "platform/Outcome.h"
#include <QLabel>
#include <QToolButton>
#include <functional>

namespace ktv::shared {

class TDModCore;

class TfrmGetMenuFromLib : public KDialog {
    Q_OBJECT
public:
    // The room's name and bill are read by GetRoomState; `dm` defaults to
    // the program's data module.
    TfrmGetMenuFromLib(QWidget *owner, const QString &roomCode, const QString &cardNo, TDModCore *dm = nullptr);

    // Confirms the chosen witness himself (set by the programs that link the
    // card routines: confirmWitness, his card or his password); answers
    // whether he did. Unset, no withdrawal can be placed.
    static std::function<bool(QWidget *owner, const QString &code, const QString &name)> ConfirmWitnessCard;

    QString CurRoomCode, CurRoomName, CurAccountNo, MemberCardNo;

    Dataset *ADOQueryMC_MenuLib;   // the card's stored items
    Dataset *ADOQueryConsume;      // the pending stored-liquor lines of the card on the bill, any operator's
    DBGrid *DBAdvStringGrid4;
    DBGrid *DBAdvStringGrid;
    QToolButton *BtnAdd, *ToolBtnDelete, *ToolButton1, *ToolBtnCancel;
    QLabel *LabelUser;

    void BtnAddClick();
    void ToolBtnDeleteClick();
    void ToolButton1Click();
    void ToolBtnCancelClick();
    // Reloads the stored items and the pending lines.
    void Reload();

protected:
    void mousePressEvent(QMouseEvent *e) override;

private:
    // Runs `step` on each pending line's order number in turn. At the first
    // refusal or error it tells the operator, reloads and returns false.
    bool eachPendingOrder(const std::function<Outcome(qint64 orderNo)> &step);

    TDModCore *m_dm;
};

} // namespace ktv::shared
