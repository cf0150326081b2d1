#pragma once
// How numbers read on screen and paper, in one place: quantities and stock "0.##" between
// -1 and 1 (not 0) and as stored otherwise, ratios "0.00". Money formats itself (money.h).
#include <QString>

namespace kw {
QString formatQuantity(double q);
QString ratioText(double r);
} // namespace kw
