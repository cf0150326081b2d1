#include "data/limits.h"

#include <QRegularExpression>
#include <cmath>

namespace kw {

static_assert(kMaxQuantity * double(kMaxAmount.raw()) < 9.3e18 / 90, "one line at both limits must leave room for a bill");

namespace {
const QString kQuantityTooLarge = QStringLiteral("数量过大！");
const QString kQuantityNegative = QStringLiteral("数量不能为负数！");
const QString kQuantityNotNumber = QStringLiteral("数量只能输入数字！");
const QString kAmountTooLarge = QStringLiteral("金额过大！");
const QString kAmountNegative = QStringLiteral("金额不能为负数！");
const QString kAmountNotNumber = QStringLiteral("金额只能输入数字！");
} // namespace

QString quantityRefusal(double quantity) {
    if (std::isnan(quantity)) return kQuantityNotNumber;
    if (quantity < 0) return kQuantityNegative;
    if (quantity > kMaxQuantity) return kQuantityTooLarge;
    return {};
}

QString amountRefusal(Money amount) {
    if (amount < Money()) return kAmountNegative;
    if (amount > kMaxAmount) return kAmountTooLarge;
    return {};
}

QString amountRefusal(double yuan) {
    if (std::isnan(yuan)) return kAmountNotNumber;
    if (yuan < 0) return kAmountNegative;
    if (yuan > kMaxAmount.toDouble()) return kAmountTooLarge;
    return {};
}

QString amountTextRefusal(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty() || t == u".") return {};
    static const QRegularExpression number(QStringLiteral("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)$"));
    if (!number.match(t).hasMatch()) return kAmountNotNumber;
    bool ok = false;
    const Money m = Money::parse(t, &ok);
    if (!ok) return t.startsWith(u'-') ? kAmountNegative : kAmountTooLarge;
    return amountRefusal(m);
}

} // namespace kw
