/*
 * Shows a short text in a window and clears it once a deadline read from Clock has passed.
 * showNote sets the deadline and starts a repeating timer, whose ticks call expire until the note
 * is over.
 */
#include "platform/StatusNote.h"
#include "platform/Clock.h"
#include <QBoxLayout>

namespace ktv {

StatusNote::StatusNote(QWidget *parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("StatusNote"));
    setStyleSheet(QStringLiteral("color: #1b5e20;"));
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &StatusNote::expire);
}

void StatusNote::showNote(const QString &text, int seconds)
{
    setText(text);
    // A new note during an old one replaces its deadline too.
    m_until = Clock::now().addSecs(seconds);
    m_timer.start();
}

void StatusNote::expire()
{
    if (Clock::now() < m_until) return;
    m_timer.stop();
    clear();
}

void noteSaved(QWidget *window)
{
    if (!window) return;
    // A note inside a nested widget is not taken for the window's own.
    auto *note = window->findChild<StatusNote *>(QString(), Qt::FindDirectChildrenOnly);
    if (!note) {
        note = new StatusNote(window);
        if (auto *box = qobject_cast<QBoxLayout *>(window->layout())) box->addWidget(note);
    }
    note->showNote(QStringLiteral("已保存"));
}

} // namespace ktv
