#pragma once
// The insert-card prompt: asks for a staff, manager or member card and
// closes with 1 when one of that kind is on the reader (CardNo holds its
// number), or writes a card number onto the card on the reader (Enter).
// Esc closes it with 2.
#include "shared/cards/CardRoutines.h"
#include "platform/Dataset.h"
#include "platform/Dialogs.h"

class QAction;
class QFrame;
class QLabel;
class QTimer;

namespace ktv::shared {

// The frame of a card prompt ("TfrmInsertICWait"): a borderless window of
// that size in the middle of the screen filled by a boxed panel ("Panel"),
// which is returned.
QFrame *cardPromptPanel(QDialog *prompt, const QSize &size);

class TfrmInsertICWait : public KDialog {
    Q_OBJECT
public:
    // Read prompt for a card of `kind`.
    TfrmInsertICWait(QWidget *owner, TICCardKind kind, const CardReaderSettings &reader = CardReaderSettings::load());
    // Write prompt for `cardNo`.
    TfrmInsertICWait(QWidget *owner, const QString &cardNo, const CardReaderSettings &reader = CardReaderSettings::load());

    // The lobby terminal's build shows the manager-card prompt whatever the
    // kind asked for; the kind still decides which cards are taken.
    static bool ManagerPromptOnly;

    QString CardNo;             // the accepted card's number (read prompt, after 1)
    quint32 CardSerial = 0;     // serial of the card accepted or written

    QFrame *Panel;
    QLabel *Label;
    QLabel *Label1;
    QAction *ActionCancel;
    QAction *ActionWriteCard;
    QTimer *Timer;

    void TimerTimer();
    void ActionCancelExecute();
    void ActionWriteCardExecute();
    void done(int r) override;

private:
    void build();
    void FormCreate();
    // True when the card read is one of the prompt's kind.
    bool cardAccepted(const QString &number, quint32 serial);

    bool m_writeMode = false;
    TICCardKind m_kind = ickManager;
    QString m_cardNoToWrite;
    CardReaderSettings m_reader;
};

} // namespace ktv::shared
