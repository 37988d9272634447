#pragma once
// TfrmProperties: the read-only room properties sheet of one room, read
// from V_RoomStateDisplay into the data module's ADOQueryRoomProperties.
#include "platform/Dataset.h"
#include "platform/Dialogs.h"
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

namespace ktv::shared {


class TDModCore;

class TfrmProperties : public KDialog {
    Q_OBJECT
public:
    TfrmProperties(QWidget *owner, const QString &roomCode, TDModCore *dm = nullptr);

    // The data module's ADOQueryRoomProperties (a dataset of the sheet's own
    // when the program's data module has none).
    Dataset *ADOQueryRoomProperties;
    QLabel *ImageTop;
    QTabWidget *PageControl1;
    QPushButton *BtnClose;
    // Data-bound values by column name.
    QHash<QString, QLabel *> fields;
    QCheckBox *CheckBoxInstantPay, *CheckBoxHourly, *CheckBoxMinConsume;

    QString valueOf(const QString &column) const;

protected:
    void done(int r) override;

private:
    void fill();
};

} // namespace ktv::shared
