#include <gtest/gtest.h>
#include "data/money.h"

using kw::Money;

static Money m(const char* s) { bool ok = false; Money v = Money::parse(QString::fromUtf8(s), &ok); EXPECT_TRUE(ok) << s; return v; }

TEST(Money, ParseAndFormat) {
    struct Case { const char* in; bool ok; const char* shown; const char* trimmed; };
    const Case cases[] = {
        {"0", true, "0.00", "0"},       {"12.5", true, "12.50", "12.5"}, {" -3 ", true, "-3.00", "-3"},
        {"0.005", true, "0.00", "0"},   {"0.015", true, "0.02", "0.02"}, {"1.2.3", false, "0.00", "0"},
        {"abc", false, "0.00", "0"},    {"", false, "0.00", "0"},        {"12a", false, "0.00", "0"},
        {"１２", false, "0.00", "0"},   {"99999999999999", false, "0.00", "0"},
    };
    for (const Case& c : cases) {
        bool ok = false;
        const Money v = Money::parse(QString::fromUtf8(c.in), &ok);
        EXPECT_EQ(ok, c.ok) << c.in;
        EXPECT_EQ(v.toString(), QString::fromUtf8(c.shown)) << c.in;
        EXPECT_EQ(v.toStringTrim(), QString::fromUtf8(c.trimmed)) << c.in;
    }
    EXPECT_EQ(Money::parseLeading(QStringLiteral("12.5元")), m("12.5"));
    EXPECT_EQ(Money::parseLeading(QStringLiteral("元")), Money());
}

TEST(Money, RoundingToWholeYuan) {
    struct Case { const char* in; const char* even; const char* truncated; };
    const Case cases[] = {
        {"12.5", "12", "12"}, {"13.5", "14", "13"}, {"12.51", "13", "12"},
        {"-12.5", "-12", "-12"}, {"-13.7", "-14", "-13"}, {"0.4999", "0", "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(m(c.in).roundedToYuan(Money::Rounding::HalfEven), m(c.even)) << c.in;
        EXPECT_EQ(m(c.in).roundedToYuan(Money::Rounding::Truncate), m(c.truncated)) << c.in;
    }
    EXPECT_EQ(m("0.125").roundedToFen(), m("0.12"));
    EXPECT_EQ(m("0.135").roundedToFen(), m("0.14"));
    EXPECT_EQ(m("10").times(0.85), m("8.5"));
}
