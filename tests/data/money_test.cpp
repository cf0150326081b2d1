/*
 * Checks Money, an amount kept as a 64-bit count of ten-thousandths of a yuan (fromYuan(1) is raw
 * 10000), and the input limits built on it. The tests go from text to amount and back through
 * parse, parseLeading, toString, toStringTrim and exactAmountText. Arithmetic, times, the from*
 * factories and the roundings are driven to the int64 edges, where each overflow must throw
 * DbError with 金额超出范围 instead of wrapping. The rounding tests pin which mode each operation uses,
 * and the last test pins the refusal texts for quantities and amounts.
 */
#include <gtest/gtest.h>
#include <cmath>
#include <functional>
#include <limits>
#include "data/database.h"
#include "data/formats.h"
#include "data/limits.h"
#include "data/money.h"

using kw::Money;

// Parses text the test expects to be valid and fails the test when it is not, so expected amounts
// can be written as yuan text.
static Money m(const char* s) { bool ok = false; Money v = Money::parse(QString::fromUtf8(s), &ok); EXPECT_TRUE(ok) << s; return v; }

// Cheap enough to stay constexpr.
static_assert(Money::fromYuan(2) + Money::fromYuan(3) - Money::fromRaw(1) == Money::fromRaw(49999));
static_assert(-Money::fromYuan(1) == Money::fromRaw(-10000));

TEST(Money, ParseAndFormat) {
    struct Case { const char* in; bool ok; const char* shown; const char* trimmed; };
    const Case cases[] = {
        {"0", true, "0.00", "0"},       {"12.5", true, "12.50", "12.5"}, {" -3 ", true, "-3.00", "-3"},
        {"0.004", true, "0.00", "0"},   {"0.015", true, "0.02", "0.02"}, {"1.2.3", false, "0.00", "0"},
        {"abc", false, "0.00", "0"},    {"", false, "0.00", "0"},        {"12a", false, "0.00", "0"},
        {"１２", false, "0.00", "0"},   {"99999999999999", false, "0.00", "0"},
        {".5", true, "0.50", "0.5"},    {"5.", true, "5.00", "5"},       {"+7", true, "7.00", "7"},
        {"1e3", false, "0.00", "0"},    {".", false, "0.00", "0"},       {"-", false, "0.00", "0"},
        {"1.00009", true, "1.00", "1"}, {"- 5", false, "0.00", "0"},
        // The cap: 100,000,000,000 yuan is the last amount a text may name.
        {"100000000000", true, "100000000000.00", "100000000000"}, {"100000000001", false, "0.00", "0"},
        {"12345678901234567890", false, "0.00", "0"}, {"-12345678901234567890", false, "0.00", "0"},
        {"00000000000000000000012", true, "12.00", "12"},
    };
    // ok starts at the opposite of the expected flag, so a parse that never sets it cannot pass;
    // every refused text must also read as zero.
    for (const Case& c : cases) {
        bool ok = !c.ok;
        const Money v = Money::parse(QString::fromUtf8(c.in), &ok);
        EXPECT_EQ(ok, c.ok) << c.in;
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.shown)) << c.in;
        EXPECT_EQ(v.toStringTrim(), QString::fromUtf8(c.trimmed)) << c.in;
    }
}

// The text an input box is given for a stored amount: every decimal, so reading the box back
// gives the same amount.
TEST(Money, ExactTextKeepsEveryStoredDecimal) {
    struct Case { qint64 raw; const char* text; };
    // Trailing zeros go (125000 is 12.5) but all four stored decimals stay (24625 is 2.4625), and
    // parsing the text gives the raw value back.
    const Case cases[] = {
        {24625, "2.4625"}, {897857, "89.7857"}, {3333, "0.3333"}, {50000, "5"}, {125000, "12.5"},
        {-1000, "-0.1"}, {-1, "-0.0001"}, {0, "0"}, {1000000000000000, "100000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exactAmountText(Money::fromRaw(c.raw)), QString::fromUtf8(c.text)) << c.raw;
        bool ok = false;
        EXPECT_EQ(Money::parse(QString::fromUtf8(c.text), &ok), Money::fromRaw(c.raw)) << c.text;
        EXPECT_TRUE(ok) << c.text;
    }
    // The int64 minimum, whose negation does not fit, still prints all its digits.
    EXPECT_EQ(exactAmountText(Money::fromRaw(std::numeric_limits<qint64>::min())), QStringLiteral("-922337203685477.5808"));
}

TEST(Money, LeadingNumberNeverReadsAnOverflowAsZero) {
    struct Case { const char* in; bool ok; const char* value; };
    // Only the leading number is read: "12.5元" is 12.5, and text with no number is 0 with ok left
    // true, while an overflowing number gives 0 and clears ok.
    const Case cases[] = {
        {"12.5元", true, "12.5"}, {"元", true, "0"}, {"", true, "0"}, {" -3.25x", true, "-3.25"},
        {"-.", true, "0"}, {"12345678901234567890", false, "0"}, {"12345678901234567890元", false, "0"},
    };
    for (const Case& c : cases) {
        bool ok = !c.ok;
        EXPECT_EQ(Money::parseLeading(QString::fromUtf8(c.in), &ok), m(c.value)) << c.in;
        EXPECT_EQ(ok, c.ok) << c.in;
    }
    // Without the flag an overflow cannot pass unnoticed.
    EXPECT_THROW(Money::parseLeading(QStringLiteral("12345678901234567890")), kw::DbError);
    EXPECT_EQ(Money::parseLeading(QStringLiteral("abc")), Money());
}

TEST(Money, CheckedArithmeticThrowsAtTheInt64Edges) {
    constexpr qint64 kMax = std::numeric_limits<qint64>::max();
    constexpr qint64 kMin = std::numeric_limits<qint64>::min();
    const Money max = Money::fromRaw(kMax), min = Money::fromRaw(kMin), one = Money::fromRaw(1);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case { const char* what; std::function<Money()> op; bool overflows; };
    // Raw min is one further from zero than max, so -max fits and -min does not; fromDouble of
    // 1e15 yuan is raw 1e19, past about 9.22e18, while 9e14 is raw 9e18 and fits; rounding max to
    // whole yuan half-even goes up and overflows, while truncating goes down and fits.
    const Case cases[] = {
        {"max + 1", [&] { return max + one; }, true},
        {"max + 0", [&] { return max + Money(); }, false},
        {"min + -1", [&] { return min + -one; }, true},
        {"min - 1", [&] { return min - one; }, true},
        {"max - -1", [&] { return max - -one; }, true},
        {"min - 0", [&] { return min - Money(); }, false},
        {"-min", [&] { return -min; }, true},
        {"-max", [&] { return -max; }, false},
        {"max += 1", [&] { Money x = max; x += one; return x; }, true},
        {"min -= 1", [&] { Money x = min; x -= one; return x; }, true},
        {"(max/2+1) times 2", [&] { return Money::fromRaw(kMax / 2 + 1).times(2.0); }, true},
        {"(max/2) times 2", [&] { return Money::fromRaw(kMax / 2).times(2.0); }, false},
        {"min times -1", [&] { return min.times(-1.0); }, true},
        {"1 times NaN", [&] { return one.times(nan); }, true},
        {"1 times inf", [&] { return one.times(inf); }, true},
        {"max timesWhole 2", [&] { return max.timesWhole(2); }, true},
        {"min timesWhole -1", [&] { return min.timesWhole(-1); }, true},
        {"fromDouble NaN", [&] { return Money::fromDouble(nan); }, true},
        {"fromDouble inf", [&] { return Money::fromDouble(inf); }, true},
        {"fromDouble -inf", [&] { return Money::fromDouble(-inf); }, true},
        {"fromDouble 1e15", [&] { return Money::fromDouble(1e15); }, true},
        {"fromDouble -1e15", [&] { return Money::fromDouble(-1e15); }, true},
        {"fromDouble 9e14", [&] { return Money::fromDouble(9e14); }, false},
        {"fromYuan max/10000 + 1", [&] { return Money::fromYuan(kMax / Money::kScale + 1); }, true},
        {"fromYuan max/10000", [&] { return Money::fromYuan(kMax / Money::kScale); }, false},
        {"fromYuan min/10000 - 1", [&] { return Money::fromYuan(kMin / Money::kScale - 1); }, true},
        {"max to whole yuan", [&] { return max.roundedToYuan(Money::Rounding::HalfEven); }, true},
        {"max to whole yuan, truncated", [&] { return max.roundedToYuan(Money::Rounding::Truncate); }, false},
        {"max to fen", [&] { return max.roundedToFen(); }, false},   // the last fen of int64 rounds down
        {"min to fen for display", [&] { return min.roundedToFenForDisplay(); }, false},
        {"fromDb real 1e300", [&] { return Money::fromDb(QVariant(1e300)); }, true},
    };
    // A case that fits must not throw; one that overflows must throw DbError with the range
    // message, and any value it returns instead is reported by its raw count.
    for (const Case& c : cases) {
        if (!c.overflows) {
            EXPECT_NO_THROW(c.op()) << c.what;
            continue;
        }
        try {
            const Money wrong = c.op();
            ADD_FAILURE() << c.what << " gave " << wrong.raw();
        } catch (const kw::DbError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("金额超出范围")) << c.what;
        }
    }
    // A failed += leaves the sum as it was.
    Money total = max;
    // A failed += must leave total at max.
    EXPECT_THROW(total += one, kw::DbError);
    EXPECT_EQ(total, max);
    // Three lines of a 13-digit quantity of a real dish: an error, never a total of -9.2e18 or 0.
    const Money line = m("38").times(9999999999999.0);
    EXPECT_THROW(line + line + line, kw::DbError);
    // The edges themselves still print.
    EXPECT_EQ(max.toString(), QStringLiteral("922337203685477.58"));
    EXPECT_EQ(min.toString(), QStringLiteral("-922337203685477.58"));
}

TEST(Money, RoundingToWholeYuan) {
    struct Case { const char* in; const char* even; const char* truncated; const char* away; };
    const Case cases[] = {
        {"12.5", "12", "12", "13"}, {"13.5", "14", "13", "14"}, {"12.51", "13", "12", "13"},
        {"-12.5", "-12", "-12", "-13"}, {"-13.7", "-14", "-13", "-14"}, {"0.4999", "0", "0", "0"},
    };
    for (const Case& c : cases) {
        // Half-even sends 12.5 to 12 and 13.5 to 14, truncation goes toward zero (-13.7 to -13),
        // and half-away sends -12.5 to -13.
        EXPECT_EQ(m(c.in).roundedToYuan(Money::Rounding::HalfEven), m(c.even)) << c.in;
        EXPECT_EQ(m(c.in).roundedToYuan(Money::Rounding::Truncate), m(c.truncated)) << c.in;
        EXPECT_EQ(m(c.in).roundedToYuan(Money::Rounding::HalfAwayFromZero), m(c.away)) << c.in;
    }
    // roundedToFen keeps half-even: 0.125 goes down to 0.12 and 0.135 goes up to 0.14.
    EXPECT_EQ(m("0.125").roundedToFen(), m("0.12"));
    EXPECT_EQ(m("0.135").roundedToFen(), m("0.14"));
    // 10 times 0.85 must give exactly 8.5.
    EXPECT_EQ(m("10").times(0.85), m("8.5"));
}

// Shown and printed amounts round halves away from zero, as cashiers count; stored line
// amounts keep half to even.
TEST(Money, DisplayRoundsHalvesAwayFromZero) {
    struct Case { const char* in; const char* shown; const char* trimmed; const char* stored; };
    const Case cases[] = {
        {"11.125", "11.13", "11.13", "11.12"}, {"-11.125", "-11.13", "-11.13", "-11.12"},
        {"0.005", "0.01", "0.01", "0"},        {"-0.005", "-0.01", "-0.01", "0"},
        {"0.015", "0.02", "0.02", "0.02"},     {"0.0049", "0.00", "0", "0"},
        {"11.135", "11.14", "11.14", "11.14"}, {"2.995", "3.00", "3", "3"},
        {"-0.0049", "0.00", "0", "0"},         {"0.1", "0.10", "0.1", "0.1"},
    };
    // The same half rounds differently by use: 11.125 shows as 11.13 but is stored as 11.12, and
    // -0.0049 shows as 0.00 with no minus sign.
    for (const Case& c : cases) {
        EXPECT_EQ(m(c.in).toString(), QString::fromUtf8(c.shown)) << c.in;
        EXPECT_EQ(m(c.in).toStringTrim(), QString::fromUtf8(c.trimmed)) << c.in;
        EXPECT_EQ(m(c.in).roundedToFenForDisplay(), m(c.shown)) << c.in;
        EXPECT_EQ(m(c.in).roundedToFen(), m(c.stored)) << c.in;
    }
}

TEST(InputLimits, QuantitiesAndAmountsOutOfRangeAreRefused) {
    const QString tooMany = QStringLiteral("数量过大！"), negativeQ = QStringLiteral("数量不能为负数！");
    const QString tooMuch = QStringLiteral("金额过大！"), negativeA = QStringLiteral("金额不能为负数！");
    const QString notQ = QStringLiteral("数量只能输入数字！"), notA = QStringLiteral("金额只能输入数字！");
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();

    struct Q { double q; QString refusal; };
    // Quantities from 0 to 99999 pass; NaN is refused as not a number, +inf as too many and -inf
    // as negative.
    for (const Q& c : {Q{0, {}}, Q{0.5, {}}, Q{99999, {}}, Q{99999.01, tooMany}, Q{1234567890123.0, tooMany},
                       Q{-0.5, negativeQ}, Q{nan, notQ}, Q{inf, tooMany}, Q{-inf, negativeQ}})
        EXPECT_EQ(kw::quantityRefusal(c.q).message(), c.refusal) << c.q;

    struct A { Money amount; QString refusal; };
    // kMaxAmount itself passes, and one raw unit above it is refused.
    for (const A& c : {A{Money(), {}}, A{kw::kMaxAmount, {}}, A{kw::kMaxAmount + Money::fromRaw(1), tooMuch},
                       A{Money::fromRaw(-1), negativeA}})
        EXPECT_EQ(kw::amountRefusal(c.amount).message(), c.refusal) << c.amount.raw();

    struct D { double yuan; QString refusal; };
    // The double form passes 99999999.99 yuan and refuses 100000000.
    for (const D& c : {D{99999999.99, {}}, D{100000000, tooMuch}, D{-0.01, negativeA}, D{nan, notA}, D{inf, tooMuch},
                       D{-inf, negativeA}})
        EXPECT_EQ(kw::amountRefusal(c.yuan).message(), c.refusal) << c.yuan;

    struct T { const char* text; QString refusal; };
    // Empty text and "." pass and blanks are trimmed; a number too long to parse is refused by its
    // sign, as too much or as negative, not as non-numeric, while exponents, full-width digits and
    // two points count as not numbers.
    for (const T& c : {T{"", {}}, T{".", {}}, T{" 12.5 ", {}}, T{".5", {}}, T{"99999999.99", {}},
                       T{"99999999.991", tooMuch}, T{"100000000", tooMuch}, T{"12345678901234567890", tooMuch},
                       T{"-5", negativeA}, T{"-12345678901234567890", negativeA}, T{"abc", notA}, T{"1e3", notA},
                       T{"１２", notA}, T{"1.2.3", notA}})
        EXPECT_EQ(kw::amountTextRefusal(QString::fromUtf8(c.text)).message(), c.refusal) << c.text;
}
