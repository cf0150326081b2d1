#pragma once
// The ranges of what an operator may enter, in one place for the input boxes and the logic.
// One line at the largest quantity and unit price is under 10^17 ten-thousandths, a
// ninety-second of Money's int64, and any sum past that is still caught by Money's checks.
#include <QString>
#include "data/money.h"

namespace kw {

inline constexpr double kMaxQuantity = 99999;                             // of one line or document row
inline constexpr Money kMaxAmount = Money::fromRaw(999'999'999'900);      // 99,999,999.99 yuan: a price or a box's amount
inline constexpr int kMaxGuests = 9999;

// "" when the value may be used, else the refusal for the operator:
// "数量过大！" (above kMaxQuantity or +infinity), "数量不能为负数！", NaN "数量只能输入数字！".
QString quantityRefusal(double quantity);
// "" or "金额过大！" (above kMaxAmount), "金额不能为负数！".
QString amountRefusal(Money amount);
// The same for yuan given as a double; NaN "金额只能输入数字！", infinities as too large or negative.
QString amountRefusal(double yuan);
// The text of an amount box: "" and "." read 0; not a number "金额只能输入数字！"; then as above,
// a number too long for Money included.
QString amountTextRefusal(const QString& text);

} // namespace kw
