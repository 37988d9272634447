#pragma once
// The reception windows the board and the main window open, each
// implemented by the unit of its window.
#include <QString>

class QWidget;

namespace ktv::reception {

// Cancels a reservation (TfrmCancelSchedule); returns the modal result.
int showCancelScheduleScreen(QWidget *owner, const QString &reserveNo);
// A new reservation on a room, the room fixed (TfrmScheduleEdit).
int showScheduleEditScreen(const QString &roomCode, const QString &roomName);
// The reservation loaded into the data module's ADOQuerySchedule, read only.
int showScheduleViewScreen();
// The current reservation of ADOQuerySchedule to change; with `roomFixed`
// its room box is disabled, without `canSave` it is only viewed.
int showScheduleModifyScreen(QWidget *owner, bool roomFixed, bool canSave);
// The bill view of a room (TfrmAccountMagr) or of an instant-pay table
// (TfrmInstandAccountMagr).
int showAccountMagrScreen(QWidget *owner, const QString &accountNo, const QString &roomCode, const QString &roomName);
int showInstandAccountMagrScreen(QWidget *owner, const QString &accountNo, const QString &roomCode,
                                 const QString &roomName);
// The reservation manager (TfrmSchedule), the walk-out register (TfrmEscape)
// and the reservation summary report (TfrmReport_Collect).
int showScheduleScreen();
int showEscapeScreen(QWidget *owner);
void showReportCollect(QWidget *owner);

} // namespace ktv::reception
