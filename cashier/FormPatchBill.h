#pragma once
// TfrmPatchBill: the supplementary bill. One free-text line (something not
// on the menu, or a forgotten charge) with its own price, unit and count,
// written into the data module's line dataset and placed at once like an
// ordered line.
#include "cashier/DataModule.h"
#include "platform/DataControls.h"
#include "platform/Dialogs.h"
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

namespace ktv::cashier {

class TfrmPatchBill : public KDialog {
    Q_OBJECT
public:
    TfrmPatchBill(QObject *owner, const QString &accountNo, const QString &roomCode, const QString &roomName,
                  TDMod *dm = nullptr);
    ~TfrmPatchBill() override;

    QComboBox *CBox_MenuType;
    DBEdit *DBEditName;
    DBEdit *DBEditPrice;
    DBComboBox *DBCBox_Unite;
    DBEdit *DBEditCount;
    DBEdit *DBEditMoney;
    DBCheckBox *DBCheckBox1, *DBCheckBox2, *DBCheckBox3;
    QPushButton *BtnOK;
    QPushButton *BtnCancel;

    QString AccountNo, RoomCode, RoomName;

    // The units offered, in sorted order.
    static QStringList units();

    void done(int r) override;

public slots:
    void DBEditCountExit();
    void BtnOKClick();

protected:
    bool eventFilter(QObject *watched, QEvent *e) override;

private:
    TDMod *m_dm;
    Dataset *m_lines;
};

} // namespace ktv::cashier
