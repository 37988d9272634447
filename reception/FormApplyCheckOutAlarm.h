#pragma once
// TfrmApplyCheckOutAlarm: the room-change alarm. One window per room, on
// top, not modal: the guests of a room ask to change rooms.
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QSqlDatabase>

namespace ktv::reception {

class TfrmApplyCheckOutAlarm : public QDialog {
    Q_OBJECT
public:
    // Reads the room's name (an unknown room leaves it empty) and the time.
    TfrmApplyCheckOutAlarm(QWidget *owner, const QSqlDatabase &db, const QString &roomCode);

    QString roomCode() const { return m_roomCode; }
    // Shows the window with the time of the latest request, in front.
    void renew();

    QLabel *LabelRoomName;
    QLabel *LabelTime;
    QPushButton *BtnClose;

private:
    QString m_roomCode;
};

} // namespace ktv::reception
