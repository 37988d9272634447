#pragma once
// TfrmScheduleEdit: takes and changes a reservation, the current row of the
// data module's ADOQuerySchedule. Guest, times and contact fields bound to
// the row, the room box with its picker and the wanted type and area, the
// booker with his automatic plan, the member booking, the automatic
// opening or cancellation, a notice strip, the save and the day list.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QCheckBox>
#include <QColor>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace ktv::reception {

// The notice strip of an existing reservation: the first that applies of
// arrived, cancelled, past its reserved time; no text when none does.
struct ScheduleNotice {
    QString text;
    QColor colour;
};
ScheduleNotice scheduleNotice(bool arrived, bool cancelled, const QString &cancelTime, const QString &reservedTime,
                              const QDateTime &now);

// A date-and-time box's text is acceptable: nothing typed, or a date and
// time "yyyy-MM-dd HH:mm:ss".
bool dateTimeTextAcceptable(const QString &text);

class TfrmScheduleEdit : public KDialog {
    Q_OBJECT
public:
    // Edits (or shows) the current row of ADOQuerySchedule.
    explicit TfrmScheduleEdit(QWidget *owner);
    // A new reservation inserted into ADOQuerySchedule; with a room, that
    // room is in the room box. `ok` is false when no reservation number
    // could be drawn (the host was told; nothing is inserted).
    TfrmScheduleEdit(QWidget *owner, const QString &roomCode, const QString &roomName);

    bool ready() const { return m_ready; }

    // What callers set after construction.
    void setRoomFixed();    // the room box and its picker disabled
    void setViewOnly();     // the fields disabled, no save, no day list

    QWidget *PanelMain;
    DBEdit *DBEditScheduleNo, *DBEditTakenTime, *DBEditScheduleDateTime, *DBEditGuest, *DBEditCount, *DBEditDeposit,
        *DBEditPhone, *DBEditMobile, *DBEditFax, *DBEditCarNo, *DBEditParking, *DBEditRemark, *DBEditBooker,
        *DBEditCardNo;
    DBComboBox *DBCBoxTitle, *DBCBoxSource, *DBCBox_RoomType, *DBCBox_RoomPlace;
    QComboBox *CBox_SchedRoom;
    QPushButton *BtnSelectRoom, *BtnSelectMan;
    DBCheckBox *DBChkBoxMember;
    QGroupBox *GroupBoxAuto;
    QCheckBox *ChkBoxAutoOpen, *ChkBoxAutoCancel;
    QLineEdit *EditAutoOpenTime, *EditAutoCancelTime;
    QLabel *PanelMemo;
    QPushButton *BtnAdd, *BtnSave, *BitBtn1, *BtnViewScheduleRoomByDate;

    void done(int r) override;

public slots:
    void BtnAddClick();
    void BtnSaveClick();
    void CBox_SchedRoomExit();
    void DBCBox_RoomTypeChange();
    void BtnSelectRoomClick();
    void BtnSelectManClick();
    void DBChkBoxMemberClick();
    void ChkBoxAutoOpenClick();
    void ChkBoxAutoCancelClick();
    // The time checks on leaving a box; false after the message.
    bool DBEditScheduleDateTimeExit();
    bool EditAutoOpenTimeExit(QLineEdit *edit);
    void BtnViewScheduleRoomByDateClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void FormCreate();
    void showNotice();
    // The reservation's automatic plan into the check boxes.
    void loadPlan();
    // After another station changed the reservation: its row read again,
    // the room box and plan showing what is stored.
    void showStoredRow();
    // A change of the plan alone is a change of the reservation.
    void planEdited();
    void fillRoomBox(const QStringList &entries);
    // The room box names a listed room (or the one the reservation holds),
    // or is empty; else the box's refusal was shown.
    bool roomBoxNamesRoom();
    Dataset *m_ds;
    bool m_ready = true;
    bool m_saving = false;
    bool m_closed = false;
};

} // namespace ktv::reception
