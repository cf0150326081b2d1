#pragma once
// How numbers read on screen and paper, in one place: quantities and stock "0.##" between
// -1 and 1 (not 0) and as stored otherwise, ratios "0.00". Money formats itself (money.h),
// except for an input box's text of a stored amount.
#include <QString>

namespace kw {
class Money;

QString formatQuantity(double q);
QString ratioText(double r);
// Every stored decimal ("2.4625", "5", "-0.1"): reading the box back gives the same amount.
QString exactAmountText(const Money& m);
} // namespace kw
