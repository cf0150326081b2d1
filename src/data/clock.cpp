/*
 * Returns the current moment from a clock function that can be swapped in, or from the system
 * clock when none is set, and formats it as date, time or timestamp text.
 */
#include "data/clock.h"

namespace kw {
namespace { std::function<QDateTime()> g_clock; }

QDateTime now() { return g_clock ? g_clock() : QDateTime::currentDateTime(); }
QString todayText() { return now().date().toString(QStringLiteral("yyyy-MM-dd")); }
QString timeText() { return now().time().toString(QStringLiteral("HH:mm:ss")); }
QString timestampText() { return now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")); }
void setClock(std::function<QDateTime()> clock) { g_clock = std::move(clock); }
} // namespace kw
