#pragma once
// Money: fixed point in ten-thousandths of a yuan. Stored the same way (an integer column)
// on both engines so sums and "SET x = x + ?" are exact.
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
    static constexpr Money fromYuan(qint64 yuan) { return fromRaw(yuan * kScale); }
    static Money fromDouble(double yuan);              // nearest ten-thousandth
    static Money fromDb(const QVariant& v);            // NULL reads as 0
    // Parses "12.5", " -3 ", "0.00". Leading number of the text like the cash box: "12abc" -> 12.
    static Money parseLeading(const QString& text);
    // Strict parse for input boxes: nullopt-like via ok flag.
    static Money parse(const QString& text, bool* ok);

    constexpr qint64 raw() const { return m_raw; }
    QVariant toDb() const { return QVariant::fromValue<qint64>(m_raw); }
    double toDouble() const { return double(m_raw) / kScale; }

    enum class Rounding { HalfEven, Truncate };
    Money roundedToYuan(Rounding r) const;
    Money roundedToFen() const;                         // half to even at 0.01
    Money times(double factor) const;                   // nearest ten-thousandth, half to even

    QString toString() const;                           // "0.00"
    QString toStringTrim() const;                       // "0.##"

    constexpr Money operator+(Money o) const { return fromRaw(m_raw + o.m_raw); }
    constexpr Money operator-(Money o) const { return fromRaw(m_raw - o.m_raw); }
    constexpr Money operator-() const { return fromRaw(-m_raw); }
    Money& operator+=(Money o) { m_raw += o.m_raw; return *this; }
    Money& operator-=(Money o) { m_raw -= o.m_raw; return *this; }
    constexpr auto operator<=>(const Money&) const = default;
    constexpr bool isZero() const { return m_raw == 0; }

private:
    qint64 m_raw = 0;
};

// Readable values in test failure messages.
inline void PrintTo(const Money& m, std::ostream* os) { *os << m.toString().toStdString() << " (raw " << m.raw() << ")"; }

} // namespace kw
