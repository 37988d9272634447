#pragma once
// TfrmScheduleRoomList: the day list of the reservation editor.
#include "platform/Dialogs.h"
#include <QLabel>
#include <QPushButton>

namespace ktv::reception {

// The day list: today's open reservations as cards, from the data module's
// ADOQueryV_ScheduleRoomList.
class TfrmScheduleRoomList : public KDialog {
    Q_OBJECT
public:
    explicit TfrmScheduleRoomList(QWidget *owner);
    QWidget *Cards;
    QLabel *LabelCount;
    QPushButton *BtnDetail, *BtnClose;
};

// Opens ADOQueryV_ScheduleRoomList on today's open reservations by their
// reserved time and returns the count.
int openTodaysScheduleList();

} // namespace ktv::reception
