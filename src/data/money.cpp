#include "data/money.h"

#include <cmath>
#include "data/database.h"

namespace kw {

namespace {
// Whole yuan a text may name; beyond it a box's text is taken for a typing error, not an amount.
constexpr qint64 kParseLimitYuan = 100000000000LL;

// Divides with rounding half to even.
qint64 divHalfEven(qint64 num, qint64 den) {
    qint64 q = num / den;
    const qint64 r = num % den;
    if (r == 0) return q;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    const bool negative = (num < 0) != (den < 0);
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}

// Divides with rounding half away from zero (den > 0).
qint64 divHalfAway(qint64 num, qint64 den) {
    qint64 q = num / den;
    const qint64 r = num % den;
    if (2 * (r < 0 ? -r : r) >= den) q += num < 0 ? -1 : 1;
    return q;
}

// The nearest integer, halves to even; NaN, infinities and values outside int64 are errors.
qint64 rawFromDouble(double v) {
    const double r = std::nearbyint(v);
    // 2^63 is exact in a double; the negated comparison also catches NaN.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0))
        throw DbError(QStringLiteral("金额超出范围"));
    return qint64(r);
}

qint64 scaled(qint64 units, qint64 scale) {
    qint64 r = 0;
    if (__builtin_mul_overflow(units, scale, &r)) throw DbError(QStringLiteral("金额超出范围"));
    return r;
}
} // namespace

void Money::outOfRange() { throw DbError(QStringLiteral("金额超出范围")); }

Money Money::fromDouble(double yuan) { return fromRaw(rawFromDouble(yuan * kScale)); }

Money Money::fromDb(const QVariant& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const qint64 raw = v.toLongLong(&ok);
    if (ok && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::QString) return fromRaw(raw);
    // A real number or text where an integer was expected: still ten-thousandths.
    return fromRaw(rawFromDouble(std::round(v.toDouble())));
}

Money Money::parse(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    bool good = !t.isEmpty();
    qint64 raw = 0;
    if (good) {
        int i = 0;
        bool neg = false;
        if (t[0] == u'-' || t[0] == u'+') { neg = t[0] == u'-'; ++i; }
        qint64 whole = 0; qint64 frac = 0; int fracDigits = 0; bool dot = false; int digits = 0;
        for (; i < t.size() && good; ++i) {
            const QChar c = t[i];
            if (c == u'.') { if (dot) good = false; dot = true; continue; }
            if (c.unicode() < '0' || c.unicode() > '9') { good = false; break; }
            ++digits;
            // Stops before the cap, so whole never overflows however many digits follow.
            if (!dot) { whole = whole * 10 + (c.unicode() - '0'); if (whole > kParseLimitYuan) good = false; }
            else if (fracDigits < 4) { frac = frac * 10 + (c.unicode() - '0'); ++fracDigits; }
        }
        if (digits == 0) good = false;
        while (fracDigits < 4) { frac *= 10; ++fracDigits; }
        raw = whole * kScale + frac;
        if (neg) raw = -raw;
    }
    if (ok) *ok = good;
    return good ? fromRaw(raw) : Money();
}

Money Money::parseLeading(const QString& text, bool* ok) {
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
    bool dot = false, digit = false;
    while (end < t.size() && ((t[end].unicode() >= '0' && t[end].unicode() <= '9') || (t[end] == u'.' && !dot))) {
        if (t[end] == u'.') dot = true;
        else digit = true;
        ++end;
    }
    if (ok) *ok = true;
    if (!digit) return {};
    bool good = false;
    const Money m = parse(t.left(end), &good);
    if (good) return m;
    // Digits that do not fit: never silently the 0 of "no number".
    if (!ok) outOfRange();
    *ok = false;
    return {};
}

Money Money::roundedToYuan(Rounding r) const {
    switch (r) {
    case Rounding::Truncate: return fromRaw((m_raw / kScale) * kScale);
    case Rounding::HalfAwayFromZero: return fromRaw(scaled(divHalfAway(m_raw, kScale), kScale));
    case Rounding::HalfEven: break;
    }
    return fromRaw(scaled(divHalfEven(m_raw, kScale), kScale));
}

Money Money::roundedToFen() const { return fromRaw(scaled(divHalfEven(m_raw, 100), 100)); }

Money Money::roundedToFenForDisplay() const { return fromRaw(scaled(divHalfAway(m_raw, 100), 100)); }

Money Money::times(double factor) const {
    const long double v = (long double)m_raw * factor;
    // Inside a double's exact integers the product is rounded as a double, as amounts always were;
    // past them the long double's 64-bit mantissa keeps the edges of int64 exact.
    if (v > -0x1p53L && v < 0x1p53L) return fromRaw(rawFromDouble(double(v)));
    const long double r = std::nearbyint(v);
    if (!(r >= -0x1p63L && r < 0x1p63L)) outOfRange();
    return fromRaw(qint64(r));
}

Money Money::timesWhole(qint64 n) const { return fromRaw(scaled(m_raw, n)); }

Money Money::timesFraction(qint64 num, qint64 den) const {
    if (den <= 0) throw DbError(QStringLiteral("金额超出范围"));
    return fromRaw(divHalfEven(scaled(m_raw, num), den));
}

QString Money::toString() const {
    const qint64 fen = divHalfAway(m_raw, 100);
    const qint64 a = fen < 0 ? -fen : fen;
    return QStringLiteral("%1%2.%3").arg(fen < 0 ? QStringLiteral("-") : QString())
        .arg(a / 100).arg(a % 100, 2, 10, QLatin1Char('0'));
}

QString Money::toStringTrim() const {
    QString s = toString();
    while (s.endsWith(QLatin1Char('0'))) s.chop(1);
    if (s.endsWith(QLatin1Char('.'))) s.chop(1);
    return s;
}

} // namespace kw
