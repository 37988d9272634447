/*
 * Shows a frameless red notice that output is paused, with one button that closes the dialog with
 * mrOk.
 */
#include "dispatch/FormStopLock.h"
#include "platform/Application.h"
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace ktv::dispatch {

TfrmStopLock::TfrmStopLock(QWidget *owner) : KDialog(owner, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("TfrmStopLock"));
    setFixedSize(460, 160);
    // Centres the dialog on its owner. The size must be fixed first, since rect() supplies the
    // half width and height to subtract; without an owner no position is set.
    if (owner) move(owner->geometry().center() - rect().center());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    // The selector uses the object name set just above, which keeps the red background off the
    // label and button inside.
    Panel1->setStyleSheet(QStringLiteral("QFrame#Panel1 { background: #d32f2f; }"));
    layout->addWidget(Panel1);
    auto *inner = new QVBoxLayout(Panel1);
    Label1 = new QLabel(QStringLiteral("系统已设置为暂停出品状态！"), Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont f = uiFont(12, true);
    // A pixel size replaces the size given to uiFont, so the 12 has no effect on the text.
    f.setPixelSize(21);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: white;"));
    Label1->setAlignment(Qt::AlignCenter);
    BtnUnlock = new QPushButton(QStringLiteral("点击此处解除暂停出品状态(ESC)"), Panel1);
    BtnUnlock->setObjectName(QStringLiteral("BtnUnlock"));
    inner->addWidget(Label1, 1);
    inner->addWidget(BtnUnlock, 0, Qt::AlignHCenter);
    connect(BtnUnlock, &QPushButton::clicked, this, [this] { done(mrOk); });
}

} // namespace ktv::dispatch
