#pragma once
// TfrmQInputRoomID: the quick room input. The operator types part of a
// room's code or name; OK finds the enabled room and its current bill.
#include "platform/Dialogs.h"
#include <QLineEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <optional>

namespace ktv::shared {

struct QuickRoomMatch {
    QString RoomCode, RoomName, AccountNo;
    bool IsInstantPay = false;
};

// The enabled room whose code or name contains the text as typed (the
// user's % and _ are plain characters; ASCII case is ignored): an exact
// code wins, then an exact name, then the lowest code.
std::optional<QuickRoomMatch> findRoomByText(const QSqlDatabase &db, const QString &typed);

class TfrmQInputRoomID : public KDialog {
    Q_OBJECT
public:
    explicit TfrmQInputRoomID(QWidget *owner = nullptr);

    QLineEdit *EditRoomID;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

    // Valid after modal result 1.
    QString RoomCode, RoomName, AccountNo;
    bool IsInstantPay = false;

public slots:
    void BtnOKClick();
    void BtnCancelClick();

protected:
    void keyPressEvent(QKeyEvent *e) override;
};

} // namespace ktv::shared
