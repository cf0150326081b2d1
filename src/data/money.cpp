#include "data/money.h"

#include <cmath>

namespace kw {

namespace {
// Divides with rounding half to even.
qint64 divHalfEven(qint64 num, qint64 den) {
    qint64 q = num / den;
    qint64 r = num % den;
    if (r == 0) return q;
    const qint64 twice = 2 * (r < 0 ? -r : r);
    const bool negative = (num < 0) != (den < 0);
    if (twice > den || (twice == den && (q % 2 != 0)))
        q += negative ? -1 : 1;
    return q;
}
} // namespace

Money Money::fromDouble(double yuan) {
    const double scaled = yuan * kScale;
    return fromRaw(qint64(std::nearbyint(scaled)));
}

Money Money::fromDb(const QVariant& v) {
    if (v.isNull()) return {};
    bool ok = false;
    const qint64 raw = v.toLongLong(&ok);
    if (ok && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::QString) return fromRaw(raw);
    // A real number or text where an integer was expected: still ten-thousandths.
    return fromRaw(qint64(std::llround(v.toDouble())));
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
            if (!c.isDigit() || c.unicode() > 127) { good = false; break; }
            ++digits;
            if (!dot) { whole = whole * 10 + (c.unicode() - '0'); if (whole > 100000000000LL) good = false; }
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

Money Money::parseLeading(const QString& text) {
    const QString t = text.trimmed();
    int end = 0;
    if (end < t.size() && (t[end] == u'-' || t[end] == u'+')) ++end;
    bool dot = false;
    while (end < t.size() && ((t[end].isDigit() && t[end].unicode() < 128) || (t[end] == u'.' && !dot))) {
        if (t[end] == u'.') dot = true;
        ++end;
    }
    bool ok = false;
    const Money m = parse(t.left(end), &ok);
    return ok ? m : Money();
}

Money Money::roundedToYuan(Rounding r) const {
    if (r == Rounding::Truncate) return fromRaw((m_raw / kScale) * kScale);
    return fromRaw(divHalfEven(m_raw, kScale) * kScale);
}

Money Money::roundedToFen() const { return fromRaw(divHalfEven(m_raw, 100) * 100); }

Money Money::times(double factor) const {
    const long double v = (long double)m_raw * factor;
    return fromRaw(qint64(std::nearbyint((double)v)));
}

QString Money::toString() const {
    const qint64 fen = divHalfEven(m_raw, 100);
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
