#pragma once
// The current moment for all logic; tests replace it to stand at any date and time.
#include <QDateTime>
#include <functional>

namespace kw {
QDateTime now();
QString todayText();        // "yyyy-MM-dd"
QString timeText();         // "HH:mm:ss"
QString timestampText();    // "yyyy-MM-dd HH:mm:ss"
// Replace the clock (nullptr restores the system clock).
void setClock(std::function<QDateTime()> clock);
} // namespace kw
