// The page setup's lengths: shown in each unit and read back, digit groups included.
#include <gtest/gtest.h>
#include "report_engine/page_layout.h"
#include "report_engine/page_setup.h"

using namespace kw;

TEST(PageSetupLengths, ShownInEachUnit) {
    struct Case { int twips; LengthUnit unit; double twipsPerPixel; const char* shown; };
    // Centimetres and inches show two decimals, pixels and twips whole numbers, and every unit
    // groups thousands with commas. twipsPerPixel only counts for pixels: 16840 / 15 = 1122.67
    // shows as 1,123, while 16840 / 10 shows as 1,684.
    const Case cases[] = {
        {11907, LengthUnit::Centimetre, 15, "21.00 cm"},
        {16863, LengthUnit::Centimetre, 15, "29.74 cm"},
        {567000, LengthUnit::Centimetre, 15, "1,000.00 cm"},
        {567, LengthUnit::Inch, 15, "0.39 in"},
        {1440, LengthUnit::Inch, 15, "1.00 in"},
        {1500, LengthUnit::Pixel, 15, "100 Pix"},
        {16840, LengthUnit::Pixel, 15, "1,123 Pix"},        // 1122.67 rounds up
        {16840, LengthUnit::Pixel, 10, "1,684 Pix"},
        {567, LengthUnit::Twip, 15, "567 Twip"},
        {1134, LengthUnit::Twip, 15, "1,134 Twip"},
        {0, LengthUnit::Centimetre, 15, "0.00 cm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(formatLength(c.twips, c.unit, c.twipsPerPixel), QString::fromUtf8(c.shown));
    }
}

TEST(PageSetupLengths, ReadBackFromTheNumberAtTheStart) {
    struct Case { const char* text; LengthUnit unit; double twipsPerPixel; int twips; };
    // Only the leading number counts, and the unit text is ignored. Centimetres use 567 twips each
    // (29.74 × 567 = 16862.58 → 16863) and inches 1440 (0.39 × 1440 = 561.6 → 562). Pixels
    // multiply back, so 1,123 Pix is 16845, not the 16840 it came from.
    const Case cases[] = {
        {"21.00 cm", LengthUnit::Centimetre, 15, 11907},
        {"29.74 cm", LengthUnit::Centimetre, 15, 16863},
        {"1", LengthUnit::Centimetre, 15, 567},
        {"1,000.00 cm", LengthUnit::Centimetre, 15, 567000},
        {"0.39 in", LengthUnit::Inch, 15, 562},              // the shown figure, not the 567 behind it
        {"1.5", LengthUnit::Inch, 15, 2160},
        {"100 Pix", LengthUnit::Pixel, 15, 1500},
        {"1,123 Pix", LengthUnit::Pixel, 15, 16845},
        {"1,134 Twip", LengthUnit::Twip, 15, 1134},          // digit groups read as written
        {"11,907", LengthUnit::Twip, 15, 11907},
        {"6000", LengthUnit::Twip, 15, 6000},
        {"1.23456", LengthUnit::Twip, 15, 1},                // four decimals, then whole twips
        {"0.00005", LengthUnit::Centimetre, 15, 0},
        {"2.5.1", LengthUnit::Centimetre, 15, 1418},          // one "." only: 2.5
        {"", LengthUnit::Centimetre, 15, 0},
        {" cm", LengthUnit::Centimetre, 15, 0},
        {"0", LengthUnit::Twip, 15, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseLength(QString::fromUtf8(c.text), c.unit, c.twipsPerPixel), c.twips);
    }
}

TEST(PageSetupLengths, WholeFiguresRoundTripInEveryUnit) {
    // A figure the unit shows exactly reads back as the same length, groups and all.
    for (int twips : {0, 567, 1134, 11907, 16840, 567000}) {
        SCOPED_TRACE(twips);
        EXPECT_EQ(parseLength(formatLength(twips, LengthUnit::Twip, 15), LengthUnit::Twip, 15), twips);
        EXPECT_EQ(parseLength(formatLength(twips, LengthUnit::Centimetre, 15), LengthUnit::Centimetre, 15), twips);
    }
    for (int twips : {1500, 15000, 150000}) {
        SCOPED_TRACE(twips);
        EXPECT_EQ(parseLength(formatLength(twips, LengthUnit::Pixel, 15), LengthUnit::Pixel, 15), twips);
    }
}

TEST(PageSetupPapers, CustomEntryAndSizesFromTenthsOfAMillimetre) {
    const PaperEntry custom = customPaperEntry();
    EXPECT_EQ(custom.name, QStringLiteral("自定义..."));
    EXPECT_EQ(custom.code, kCustomPaperSize);
    EXPECT_EQ(custom.width, 11907);
    EXPECT_EQ(custom.height, 16863);
    // Tenths of a millimetre use 5.67 twips each: 2100 × 5.67 = 11907, and 2159 × 5.67 = 12241.53
    // → 12242, two above testPrinter's Letter of 12240.
    EXPECT_EQ(twipsFromTenthsMm(2100), 11907);               // A4
    EXPECT_EQ(twipsFromTenthsMm(2970), 16840);
    EXPECT_EQ(twipsFromTenthsMm(2159.0), 12242);             // Letter, 215.9 mm
    // Both 255 and 256 count as custom codes; the standard code 9 does not.
    EXPECT_TRUE(isCustomPaperCode(255));
    EXPECT_TRUE(isCustomPaperCode(256));
    EXPECT_FALSE(isCustomPaperCode(9));
}
