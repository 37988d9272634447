#pragma once
// A short note in a window's status line ("已保存" after a save): shown
// for a few seconds, then cleared. The time comes from the clock, so a
// test moves the clock on and calls expire() instead of waiting.
#include <QDateTime>
#include <QLabel>
#include <QTimer>

namespace ktv {

class StatusNote : public QLabel {
    Q_OBJECT
public:
    explicit StatusNote(QWidget *parent);
    void showNote(const QString &text, int seconds = 3);
    // Clears the note once its time is over; the note's timer calls it.
    void expire();

private:
    QTimer m_timer;
    QDateTime m_until;
};

// Says in the window's status line that its changes were saved. A window
// without a status note gets one at the foot of its layout.
void noteSaved(QWidget *window);

} // namespace ktv
