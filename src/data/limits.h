#pragma once
// The ranges of what an operator may enter, in one place for the input boxes and the logic.
// One line at the largest quantity and unit price is under 10^17 ten-thousandths, a
// ninety-second of Money's int64, and any sum past that is still caught by Money's checks.
#include <QString>
#include <initializer_list>
#include "data/money.h"
#include "data/refusal.h"

namespace kw {

inline constexpr double kMaxQuantity = 99999;                             // of one line or document row
inline constexpr Money kMaxAmount = Money::fromRaw(999'999'999'900);      // 99,999,999.99 yuan: a price or a box's amount
inline constexpr int kMaxGuests = 9999;                                   // guests of a table, seats of one
inline constexpr qint64 kMaxPoints = 999'999'999;                         // member points
inline constexpr qint64 kMaxTableRangeNumber = 999'999;                  // 餐台范围 of a batch of tables

// The lengths of what is typed into a text field that is stored, in characters.
inline constexpr int kMaxCodeLength = 20;        // numbers and logins: tables, staff, members, operators
inline constexpr int kMaxProductNoLength = 30;   // product numbers
inline constexpr int kMaxShortNameLength = 30;   // areas, billing modes, member types, phone numbers
inline constexpr int kMaxNameLength = 50;        // products and their short codes, categories, units, positions, warehouses
inline constexpr int kMaxTextLength = 100;       // addresses, remarks, supplier details

// No refusal when the value may be used, else the refusal for the operator:
// "数量过大！" (above kMaxQuantity or +infinity), "数量不能为负数！", NaN "数量只能输入数字！".
Refusal quantityRefusal(double quantity);
// A text typed into a stored field (a name, a number, a short code) that may reach a kitchen
// ticket, a receipt or a GBK file (KW.ini, the .xls export). None when it may be stored as it is,
// else the refusal: a character GBK cannot write ("商品名称中有无法打印的字符“🌶”，请删除或换用其他字符！")
// or more than maxLength characters ("商品名称过长！（最多 50 个字符）"). Nothing is ever cut.
Refusal textRefusal(const QString& label, const QString& text, int maxLength);
// The first refusal among several fields of one form, none when all may be stored.
struct TextField {
    QString label;
    QString text;
    int maxLength;
};
Refusal textRefusal(std::initializer_list<TextField> fields);
// The first character (a whole code point) of text that GBK cannot write, or "" when none.
QString firstNonGbkCharacter(const QString& text);
// A whole number typed into a box with a range: none when 0 ≤ value ≤ max; "<label>过大！" above
// it (a text of any length), "<label>只能输入数字！" for what is not a whole number.
Refusal countTextRefusal(const QString& label, const QString& text, qint64 max);

// None, or "金额过大！" (above kMaxAmount), "金额不能为负数！".
Refusal amountRefusal(Money amount);
// The same for yuan given as a double; NaN "金额只能输入数字！", infinities as too large or negative.
Refusal amountRefusal(double yuan);
// The text of an amount box: "" and "." read 0; not a number "金额只能输入数字！"; then as above,
// a number too long for Money included.
Refusal amountTextRefusal(const QString& text);

} // namespace kw
