#include "platform/Clock.h"
#include <QCoreApplication>
#include <QThread>
#include <QVariant>

namespace ktv::Clock {

namespace {
// The fixed time. A library that links the platform has its own copy of
// this file, so the time is also kept on the application object: a library
// that the host loads reads the host's clock.
QDateTime g_fixed;
const char kFixedProperty[] = "_ktv_clock_fixed";

QDateTime fixed()
{
    if (g_fixed.isValid()) return g_fixed;
    if (const QCoreApplication *app = QCoreApplication::instance()) return app->property(kFixedProperty).toDateTime();
    return QDateTime();
}

void setFixedTime(const QDateTime &t)
{
    g_fixed = t;
    if (QCoreApplication *app = QCoreApplication::instance()) app->setProperty(kFixedProperty, t);
}
} // namespace

QDateTime now()
{
    const QDateTime f = fixed();
    return f.isValid() ? f : QDateTime::currentDateTime();
}
void setFixed(const QDateTime &t) { setFixedTime(t); }
void advance(qint64 seconds)
{
    const QDateTime f = fixed();
    if (f.isValid()) setFixedTime(f.addSecs(seconds));
}
void useSystem() { setFixedTime(QDateTime()); }
void wait(qint64 ms)
{
    const QDateTime f = fixed();
    if (f.isValid()) setFixedTime(f.addMSecs(ms));
    else if (ms > 0) QThread::msleep(static_cast<unsigned long>(ms));
}
bool isFixed() { return fixed().isValid(); }

} // namespace ktv::Clock
