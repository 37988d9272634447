#pragma once
// The manager-card confirmation of a gift giver on the ordering screen, for
// programs that link the card routines (ktvcards): the giver's own manager
// card must be on the reader.
#include "platform/Dialogs.h"
#include "shared/FormLogon.h"
#include "shared/cards/CardRoutines.h"
#include "shared/cards/FormInsertICCardWait.h"

namespace ktv::shared {

inline bool confirmGiverByManagerCard(QWidget *owner, const QString &giverCode, const QString &)
{
    TfrmInsertICWait wait(owner, ickManager);
    if (dlg::showModal(&wait) != mrOk) return false;
    return !giverCode.trimmed().isEmpty() && wait.CardNo.trimmed() == giverCode.trimmed();
}

// The stored-liquor witness confirms himself: with his own manager card on
// a station with a reader, with his password in the logon dialog limited to
// him on a station without one.
inline bool confirmWitness(QWidget *owner, const QString &code, const QString &name)
{
    if (CardReaderSettings::load().UseICCardDrv) return confirmGiverByManagerCard(owner, code, name);
    TfrmConfirmLogon logon(owner, QStringLiteral("T_高级经营权限人"), code, name);
    return dlg::showModal(&logon) == mrOk;
}

} // namespace ktv::shared
