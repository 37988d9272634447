#pragma once
// The swipe dialog: asks for a card on the ID-card reader and closes with
// 1 when the reader sent a card number, 2 when cancelled (Esc or a click on
// the cancel text) or when the time is up.
#include "platform/Dialogs.h"

class QAction;
class QLabel;
class QSerialPort;
class QTimer;

namespace vantrel {

class TFrmReadAndWriteCard : public ktv::KDialog {
public:
    TFrmReadAndWriteCard(unsigned char kind, const QString &device, int timeoutMs);
    ~TFrmReadAndWriteCard() override;

    unsigned char Kind;
    QString Text;     // what the reader sent (characters 6 to 11)

    QLabel *lbl1;
    QLabel *lbl2;
    QTimer *Timer;
    QAction *Action1;
    QSerialPort *MSComm;

    void done(int r) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void MSCommComm();
    void closePort();
    QTimer *m_settle;
};

} // namespace vantrel
