/*
 * Waits for a runner's staff card and gives the caller the runner's name and number. A 500 ms
 * timer drives it: a tick reads the card with DMod's reader settings and asks RunnerOfCard who
 * holds it, then either ends the dialog with mrOk or shows an error. The cancel button and Esc end
 * it with mrCancel through the same done().
 */
#include "dispatch/FormInsertICWait.h"
#include "dispatch/DataModule.h"
#include "platform/Application.h"
#include "platform/Db.h"
#include "shared/cards/FormInsertICCardWait.h"
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace ktv::dispatch {

TfrmInsertICWait::TfrmInsertICWait(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    Panel = shared::cardPromptPanel(this, QSize(420, 130));
    auto *inner = new QVBoxLayout(Panel);
    auto *caption = new QLabel(QStringLiteral("请插入管理IC卡"), Panel);
    caption->setObjectName(QStringLiteral("LabelCaption"));
    caption->setFont(uiFont(10, true));
    Label1 = new QLabel(QStringLiteral("请插入您的传菜员识别卡..."), Panel);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setFont(uiFont(12, true));
    BtnCancel = new QPushButton(QStringLiteral("取消操作"), Panel);
    BtnCancel->setObjectName(QStringLiteral("BtnCancel"));
    BtnCancel->setStyleSheet(QStringLiteral("QPushButton { color: white; background: #c62828; border: none; padding: 4px 16px; }"));
    inner->addWidget(caption);
    inner->addWidget(Label1);
    inner->addWidget(BtnCancel, 0, Qt::AlignRight);
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });

    ActionCancel = new QAction(this);
    ActionCancel->setObjectName(QStringLiteral("ActionCancel"));
    ActionCancel->setShortcut(Qt::Key_Escape);
    connect(ActionCancel, &QAction::triggered, this, [this] { done(mrCancel); });
    // A QAction's shortcut only works once the action is added to a widget.
    addAction(ActionCancel);

    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer"));
    Timer->setInterval(500);
    connect(Timer, &QTimer::timeout, this, &TfrmInsertICWait::TimerTimer);
    // The first read comes from the event loop half a second later, not from the constructor.
    Timer->start();
}

void TfrmInsertICWait::TimerTimer()
{
    // Stopped for the whole tick, so that no second read starts while a message box is open.
    Timer->stop();
    TDMod *dm = DMod;
    QString cardNo;
    quint32 serial = 0;
    const QString title = QStringLiteral("Travok娱乐管理");
    // A null DMod, a non-zero read result and a card without a runner all lead to the same message
    // below.
    if (dm && shared::ReadCardNoByType(dm->CardType, quint16(dm->ICDrvPort), quint32(dm->ICDrvBaud), true, cardNo, serial) == 0) {
        QString name;
        try {
            name = dm->RunnerOfCard(cardNo, serial);
        } catch (const DbError &e) {
            // The look-up failed: say so and wait for Esc rather than repeat it.
            dlg::showMessage(this, e.message(), title, MsgIcon::Error);
            return;
        }
        if (!name.isEmpty()) {
            // Both fields are filled before done(), so they are ready when the caller sees mrOk.
            RunnerName = name;
            RunnerCode = cardNo;
            done(mrOk);
            return;
        }
    }
    dlg::showMessage(this, QStringLiteral("此卡无效！请核对。"), title, MsgIcon::Error);
    // Polling resumes only if the dialog was not ended while the message was up.
    if (result() == mrNone) Timer->start();
}

// Stops the timer whichever way the dialog ends, so no card is read after it closes.
void TfrmInsertICWait::done(int r)
{
    Timer->stop();
    KDialog::done(r);
}

} // namespace ktv::dispatch
