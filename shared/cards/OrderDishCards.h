#pragma once
// The manager-card confirmation of a gift giver on the ordering screen, for
// programs that link the card routines (ktvcards): the giver's own manager
// card must be on the reader.
#include "platform/Dialogs.h"
#include "shared/cards/FormInsertICCardWait.h"

namespace ktv::shared {

inline bool confirmGiverByManagerCard(QWidget *owner, const QString &giverCode, const QString &)
{
    TfrmInsertICWait wait(owner, ickManager);
    if (dlg::showModal(&wait) != mrOk) return false;
    return !giverCode.trimmed().isEmpty() && wait.CardNo.trimmed() == giverCode.trimmed();
}

} // namespace ktv::shared
