#include "platform/Clock.h"

namespace ktv::Clock {

namespace {
QDateTime g_fixed;
}

QDateTime now() { return g_fixed.isValid() ? g_fixed : QDateTime::currentDateTime(); }
void setFixed(const QDateTime &t) { g_fixed = t; }
void advance(qint64 seconds) { if (g_fixed.isValid()) g_fixed = g_fixed.addSecs(seconds); }
void useSystem() { g_fixed = QDateTime(); }
bool isFixed() { return g_fixed.isValid(); }

} // namespace ktv::Clock
