// The receipt's unit price after discount is printed, so its half fen rounds away from zero
// while the line's stored amount keeps half to even.
#include <gtest/gtest.h>
#include "data/consumption_line.h"
#include "service/receipt.h"

using namespace kw;

TEST(ReceiptItems, DiscountedUnitPriceRoundsHalvesAwayFromZero) {
    struct Case { qint64 priceRaw; double ratio; const char* shown; const char* stored; };
    const Case cases[] = {{222500, 0.5, "11.13", "11.12"}, {222700, 0.5, "11.14", "11.14"}, {10000, 0.995, "1.00", "1.00"},
                          {200000, 0.85, "17.00", "17.00"}};
    for (const Case& c : cases) {
        ConsumptionLine l;
        l.name = QStringLiteral("清蒸鲈鱼");
        l.price = Money::fromRaw(c.priceRaw);
        l.priceFor(1, c.ratio);
        const QList<ReceiptItem> items = ReceiptItems({l});
        ASSERT_EQ(items.size(), 1);
        EXPECT_EQ(items.first().unitPrice.toString(), QString::fromUtf8(c.shown)) << c.priceRaw << " × " << c.ratio;
        EXPECT_EQ(l.amount.toString(), QString::fromUtf8(c.stored)) << c.priceRaw << " × " << c.ratio;
    }
}
