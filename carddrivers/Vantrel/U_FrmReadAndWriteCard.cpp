/*
 * Runs one swipe as a modal dialog that owns the serial port for its lifetime. The constructor
 * builds the window, opens the port and starts the time limit, so the clock runs before the dialog
 * is shown. Arriving bytes start a short settling timer, after which MSCommComm extracts the
 * number into Text and closes with OK or cancel. Esc, the cancel label, a port error and the time
 * limit end in done as well, which stops the timers and releases the port.
 */
#include "carddrivers/Vantrel/U_FrmReadAndWriteCard.h"
#include "carddrivers/Vantrel/u_FrmIDCardComm.h"
#include <QAction>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <QSerialPort>
#include <QTimer>
#include <QVBoxLayout>

namespace vantrel {

// Texts are heap copies: this library is unloaded after the call.
static QString text(const char *utf8) { return QString::fromUtf8(utf8); }

TFrmReadAndWriteCard::TFrmReadAndWriteCard(unsigned char kind, const QString &device, int timeoutMs)
    : KDialog(nullptr, Qt::Dialog | Qt::FramelessWindowHint), Kind(kind)
{
    setObjectName(text("FrmReadAndWriteCard"));
    setFixedSize(369, 155);
    if (const QScreen *s = QGuiApplication::primaryScreen()) move(s->geometry().center() - rect().center());

    auto *outer = new QVBoxLayout(this);
    auto *shape = new QFrame(this);
    shape->setObjectName(text("Shape1"));
    shape->setFrameShape(QFrame::Box);
    shape->setLineWidth(2);
    outer->addWidget(shape);
    auto *inner = new QVBoxLayout(shape);
    lbl1 = new QLabel(text("请刷IC卡..."), shape);
    lbl1->setObjectName(text("lbl1"));
    lbl1->setAlignment(Qt::AlignCenter);
    QFont big = lbl1->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    lbl1->setFont(big);
    lbl2 = new QLabel(text("点击此处或按ESC键取消操作"), shape);
    lbl2->setObjectName(text("lbl2"));
    lbl2->setAlignment(Qt::AlignCenter);
    lbl2->setCursor(Qt::PointingHandCursor);
    // A QLabel has no click signal, so eventFilter watches for the mouse release instead.
    lbl2->installEventFilter(this);
    inner->addWidget(lbl1, 1);
    inner->addWidget(lbl2);

    Action1 = new QAction(this);
    Action1->setObjectName(text("Action1"));
    Action1->setShortcut(QKeySequence(Qt::Key_Escape));
    connect(Action1, &QAction::triggered, this, [this] { done(ktv::mrCancel); });
    addAction(Action1);

    m_settle = new QTimer(this);
    m_settle->setSingleShot(true);
    connect(m_settle, &QTimer::timeout, this, [this] { MSCommComm(); });

    MSComm = openIDCardPort(device, this, nullptr);
    // Without a port the dialog is still built, and ReadDataFromCard checks MSComm before showing
    // it.
    if (MSComm) {
        connect(MSComm, &QSerialPort::readyRead, this, [this] {
            // A number can arrive in several pieces. The first one starts a 20 ms wait that later
            // pieces do not prolong, and then everything received is read at once.
            if (!m_settle->isActive()) m_settle->start(20);
        });
        connect(MSComm, &QSerialPort::errorOccurred, this, [this](QSerialPort::SerialPortError e) {
            // The signal can also report NoError, which must not cancel the dialog.
            if (e != QSerialPort::NoError) done(ktv::mrCancel);
        });
    }

    Timer = new QTimer(this);
    Timer->setObjectName(text("Timer"));
    Timer->setSingleShot(true);
    connect(Timer, &QTimer::timeout, this, [this] { done(ktv::mrCancel); });
    Timer->start(timeoutMs);
}

TFrmReadAndWriteCard::~TFrmReadAndWriteCard() { closePort(); }

void TFrmReadAndWriteCard::MSCommComm()
{
    if (!MSComm || !MSComm->isOpen()) return;
    const QByteArray received = MSComm->readAll();
    Text = idCardNumber(received);
    MSComm->clear(QSerialPort::Input);
    // Bytes that yield no number close the dialog as cancelled; it does not wait for a second
    // swipe.
    done(Text.isEmpty() ? ktv::mrCancel : ktv::mrOk);
}

void TFrmReadAndWriteCard::closePort()
{
    if (MSComm && MSComm->isOpen()) MSComm->close();
}

void TFrmReadAndWriteCard::done(int r)
{
    // Both timers stop before the dialog closes, so neither can fire afterwards and call done
    // again with another result.
    Timer->stop();
    m_settle->stop();
    closePort();
    KDialog::done(r);
}

bool TFrmReadAndWriteCard::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lbl2 && event->type() == QEvent::MouseButtonRelease) {
        done(ktv::mrCancel);
        // The release is consumed here and does not travel on to the label.
        return true;
    }
    return KDialog::eventFilter(watched, event);
}

} // namespace vantrel
