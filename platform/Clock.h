#pragma once
// The one source of "now", so business dates, timers and stamps can be
// tested at fixed instants.
#include <QDateTime>

namespace ktv::Clock {

QDateTime now();
void setFixed(const QDateTime &t);   // tests: time stands still at t
void advance(qint64 seconds);        // tests: move the fixed time on
void useSystem();
bool isFixed();
// Waits `ms` milliseconds without handling events; with a fixed time the
// time moves on by as much instead, at once.
void wait(qint64 ms);

// Texts in the stored formats.
inline QString stamp(const QDateTime &t) { return t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
inline QString nowStamp() { return stamp(now()); }
inline QString today() { return now().date().toString(QStringLiteral("yyyy-MM-dd")); }
inline QString timeText() { return now().time().toString(QStringLiteral("HH:mm:ss")); }

// The business day runs from noon to noon: a stamp after 12:00:00 belongs
// to its own date, any other (noon itself included) to the day before.
inline QDate businessDate(const QDateTime &t)
{
    return t.time().toString(QStringLiteral("HH:mm:ss")) > QLatin1String("12:00:00") ? t.date() : t.date().addDays(-1);
}

} // namespace ktv::Clock
