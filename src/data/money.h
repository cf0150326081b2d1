#pragma once
// Money: fixed point in ten-thousandths of a yuan. Stored the same way (an integer column)
// on both engines so sums and "SET x = x + ?" are exact.
// Arithmetic is checked: a result outside the int64 range throws DbError("金额超出范围") (see
// money.cpp), so a bill can never wrap round to a negative or zero total.
#include <QString>
#include <QVariant>
#include <cstdint>
#include <ostream>

namespace kw {

class Money {
public:
    static constexpr qint64 kScale = 10000;
    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 raw) { Money m; m.m_raw = raw; return m; }
    static constexpr Money fromYuan(qint64 yuan) {
        Money m;
        if (__builtin_mul_overflow(yuan, kScale, &m.m_raw)) outOfRange();
        return m;
    }
    static Money fromDouble(double yuan);              // nearest ten-thousandth; NaN, ±inf, too large: error
    static Money fromDb(const QVariant& v);            // NULL reads as 0
    // Strict parse for input boxes: "12.5", " -3 ", ".5", "0.00"; digits past the fourth decimal
    // are dropped. ok=false (and 0) for anything else, and for more than 100,000,000,000 yuan.
    static Money parse(const QString& text, bool* ok);
    // The leading number of the text, as the cash box reads it: "12abc" -> 12, no number -> 0.
    // A leading number out of parse's range sets ok=false (and gives 0); without ok it throws.
    static Money parseLeading(const QString& text, bool* ok = nullptr);

    constexpr qint64 raw() const { return m_raw; }
    QVariant toDb() const { return QVariant::fromValue<qint64>(m_raw); }
    double toDouble() const { return double(m_raw) / kScale; }

    enum class Rounding { HalfEven, Truncate, HalfAwayFromZero };
    Money roundedToYuan(Rounding r) const;
    Money roundedToFen() const;                         // half to even at 0.01 (stored amounts)
    Money roundedToFenForDisplay() const;               // half away from zero at 0.01 (shown, printed)
    Money times(double factor) const;                   // nearest ten-thousandth, half to even
    Money timesWhole(qint64 n) const;                   // exact
    Money timesFraction(qint64 num, qint64 den) const;  // × num / den, nearest ten-thousandth, half to even

    QString toString() const;                           // "0.00", halves away from zero
    QString toStringTrim() const;                       // "0.##", halves away from zero

    constexpr Money operator+(Money o) const {
        Money m;
        if (__builtin_add_overflow(m_raw, o.m_raw, &m.m_raw)) outOfRange();
        return m;
    }
    constexpr Money operator-(Money o) const {
        Money m;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &m.m_raw)) outOfRange();
        return m;
    }
    constexpr Money operator-() const {
        Money m;
        if (__builtin_sub_overflow(qint64(0), m_raw, &m.m_raw)) outOfRange();
        return m;
    }
    constexpr Money& operator+=(Money o) { return *this = *this + o; }
    constexpr Money& operator-=(Money o) { return *this = *this - o; }
    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return m_raw == 0; }

private:
    [[noreturn]] static void outOfRange();             // throws DbError("金额超出范围")
    qint64 m_raw = 0;
};

// Readable values in test failure messages.
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString() << " (raw " << m.raw() << ")"; }

} // namespace kw
