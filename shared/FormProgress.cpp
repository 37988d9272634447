/*
 * Draws a small frameless progress window that stays on top while a long job runs; the job calls
 * showNow() once and then setPosition() as it advances.
 */
#include "shared/FormProgress.h"
#include "platform/Dialogs.h"
#include <QVBoxLayout>

namespace ktv::shared {

TfrmProgress::TfrmProgress(QWidget *owner, const QString &text)
    : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("TfrmProgress"));
    setFixedSize(479, 86);
    Label1 = new QLabel(text, this);
    Label1->setObjectName(QStringLiteral("Label1"));
    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setRange(0, 100);
    ProgressBar->setValue(0);
    auto *l = new QVBoxLayout(this);
    l->addWidget(Label1);
    l->addWidget(ProgressBar);
    setStyleSheet(QStringLiteral("TfrmProgress { border: 1px solid #666; background: #f4f4f4; }"));
}

void TfrmProgress::showNow()
{
    dlg::showModeless(this);
    repaint();
}

void TfrmProgress::setPosition(int p)
{
    ProgressBar->setValue(p);
    // repaint() draws at once instead of queuing a paint event, so the bar moves even while the
    // caller's work holds up the event loop.
    repaint();
}

} // namespace ktv::shared
