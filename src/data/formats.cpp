/*
 * Turns quantities, ratios and stored money amounts into screen or input-box text, each function
 * on its own with no shared state.
 */
#include "data/formats.h"

#include "data/money.h"

namespace kw {

QString formatQuantity(double q) {
    // Nonzero values between -1 and 1 get two decimals, then trailing zeros are dropped: 0.5 gives
    // "0.50", then "0.5"; 0.004 gives "0.00", then "0".
    if (q != 0 && q > -1 && q < 1) {
        QString s = QString::number(q, 'f', 2);
        while (s.endsWith(QLatin1Char('0'))) s.chop(1);
        if (s.endsWith(QLatin1Char('.'))) s.chop(1);
        return s;
    }
    return QString::number(q, 'g', 15);
}

QString ratioText(double r) { return QString::number(r, 'f', 2); }

QString exactAmountText(const Money& m) {
    const qint64 raw = m.raw();
    // The magnitude is taken in unsigned arithmetic, so even the most negative raw value does not
    // overflow.
    const quint64 a = raw < 0 ? 0 - quint64(raw) : quint64(raw);
    QString s = QString::number(a / quint64(Money::kScale));
    if (const quint64 frac = a % quint64(Money::kScale)) {
        QString f = QString::number(frac).rightJustified(4, QLatin1Char('0'));
        while (f.endsWith(QLatin1Char('0'))) f.chop(1);
        s += QLatin1Char('.') + f;
    }
    return raw < 0 ? QLatin1Char('-') + s : s;
}

} // namespace kw
