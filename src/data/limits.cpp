/*
 * Checks typed or computed quantities, amounts, counts and text against the program's limits. Each
 * check returns an empty Refusal when the value is accepted, or one carrying the message to show.
 * Number checks go from sign to size. Text checks first require every character to survive a GBK
 * round trip, then check the length.
 */
#include "data/limits.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringEncoder>
#include <cmath>

namespace kw {

// One line at the maximum quantity and maximum raw amount, taken ninety times, must stay below
// 9.3e18.
static_assert(kMaxQuantity * double(kMaxAmount.raw()) < 9.3e18 / 90, "one line at both limits must leave room for a bill");

namespace {
const QString kQuantityTooLarge = QStringLiteral("数量过大！");
const QString kQuantityNegative = QStringLiteral("数量不能为负数！");
const QString kQuantityNotNumber = QStringLiteral("数量只能输入数字！");
const QString kAmountTooLarge = QStringLiteral("金额过大！");
const QString kAmountNegative = QStringLiteral("金额不能为负数！");
const QString kAmountNotNumber = QStringLiteral("金额只能输入数字！");
} // namespace

Refusal quantityRefusal(double quantity) {
    // NaN fails every comparison, so without this check it would pass every other test.
    if (std::isnan(quantity)) return Refusal::because(kQuantityNotNumber);
    if (quantity < 0) return Refusal::because(kQuantityNegative);
    if (quantity > kMaxQuantity) return Refusal::because(kQuantityTooLarge);
    return {};
}

Refusal amountRefusal(Money amount) {
    if (amount < Money()) return Refusal::because(kAmountNegative);
    if (amount > kMaxAmount) return Refusal::because(kAmountTooLarge);
    return {};
}

Refusal amountRefusal(double yuan) {
    if (std::isnan(yuan)) return Refusal::because(kAmountNotNumber);
    if (yuan < 0) return Refusal::because(kAmountNegative);
    // An infinite input is refused here as too large.
    if (yuan > kMaxAmount.toDouble()) return Refusal::because(kAmountTooLarge);
    return {};
}

Refusal amountTextRefusal(const QString& text) {
    const QString t = text.trimmed();
    // An empty box, or one holding only a dot, is accepted.
    if (t.isEmpty() || t == u".") return {};
    // Accepts forms such as "5", "5.", ".5" and "+3.25". It refuses exponents, separators and
    // inner spaces.
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!number.match(t).hasMatch()) return Refusal::because(kAmountNotNumber);
    bool ok = false;
    const Money m = Money::parse(t, &ok);
    // The pattern has already matched, so a parse failure is reported by sign: negative for text
    // starting with '-', too large otherwise.
    if (!ok) return Refusal::because(t.startsWith(u'-') ? kAmountNegative : kAmountTooLarge);
    return amountRefusal(m);
}

QString firstNonGbkCharacter(const QString& text) {
    QStringEncoder encode("GBK", QStringConverter::Flag::Stateless);
    QStringDecoder decode("GBK", QStringConverter::Flag::Stateless);
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is tested as one character. A lone high surrogate at the end is tested
        // alone.
        const qsizetype width = text.at(i).isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView c = QStringView(text).mid(i, width);
        i += width;
        // ASCII characters are skipped without encoding.
        if (c.size() == 1 && c.at(0).unicode() < 0x80) continue;
        // A character GBK lacks comes back as a substitute (or not at all): it would print as "?".
        const QByteArray bytes = encode.encode(c);
        if (encode.hasError() || QString(decode.decode(bytes)) != c) {
            // Both converters are reset before returning, which leaves their error state clear.
            encode.resetState();
            decode.resetState();
            return c.toString();
        }
    }
    return {};
}

Refusal textRefusal(const QString& label, const QString& text, int maxLength) {
    if (const QString c = firstNonGbkCharacter(text); !c.isEmpty())
        return Refusal::because(QStringLiteral("%1中有无法打印的字符“%2”，请删除或换用其他字符！").arg(label, c));
    // Length is counted in UTF-16 units, so a character outside the BMP counts as two.
    if (text.size() > maxLength) return Refusal::because(QStringLiteral("%1过长！（最多 %2 个字符）").arg(label).arg(maxLength));
    return {};
}

Refusal textRefusal(std::initializer_list<TextField> fields) {
    // Fields are checked in order, and only the first refusal is returned.
    for (const TextField& f : fields)
        if (Refusal r = textRefusal(f.label, f.text, f.maxLength); r.refused()) return r;
    return {};
}

Refusal countTextRefusal(const QString& label, const QString& text, qint64 max) {
    const QString t = text.trimmed();
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    // Empty text, a sign or a decimal point all fail here and get the "digits only" message.
    // Leading zeros pass, so "007" reads as 7.
    if (!digits.match(t).hasMatch()) return Refusal::because(label + QStringLiteral("只能输入数字！"));
    bool ok = false;
    const qint64 n = t.toLongLong(&ok);
    // toLongLong fails on values beyond qint64, which is reported as too large, the same as
    // exceeding max.
    if (!ok || n > max) return Refusal::because(label + QStringLiteral("过大！"));
    return {};
}

} // namespace kw
