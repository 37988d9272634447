#pragma once
// TfrmEscapeEdit: one walk-out of the register's dataset (ADOQueryEscape),
// the current row or a new one. The room box lists every room as
// "code | name"; a walk-out may have no room.
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QComboBox>
#include <QPushButton>

namespace ktv::reception {

class TfrmEscapeEdit : public KDialog {
    Q_OBJECT
public:
    // The register's current row.
    explicit TfrmEscapeEdit(QWidget *owner);
    // A new row.
    enum NewRow { New };
    TfrmEscapeEdit(QWidget *owner, NewRow);

    DBEdit *DBEditRegDate, *DBEditEscapeDateTime, *DBEditCustomer, *DBEditCount, *DBEditReason, *DBEditNeed;
    QComboBox *CBox_Room;
    QPushButton *BtnSelectRoom;
    QPushButton *BtnOK, *BtnCancel;

public slots:
    void BtnSelectRoomClick();
    void CBox_RoomExit();
    // False when the time is neither blank nor a date and time (said).
    bool DBEditEscapeDateTimeExit();
    void BtnOKClick();

public:
    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    // Whether the close question lets the dialog close.
    bool FormCloseQuery();
    Dataset *m_ds;
    bool m_leaving = false;
};

// The time text of the walk-out as a date and time: the mask's blank gives
// a null one with `blank` set; anything else unreadable is invalid.
QDateTime escapeTime(const QString &text, bool *blank = nullptr);

} // namespace ktv::reception
