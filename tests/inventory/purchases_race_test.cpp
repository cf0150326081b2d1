// Two stations at the same moment, round after round, on both engines: first purchases of one
// product make one stock row and share one number sequence; deleting one document from both
// reverses it once.
#include "support/store_fixture.h"

#include <barrier>
#include <functional>
#include <thread>
#include "data/database.h"
#include "inventory/purchases.h"

using namespace kw;

namespace {

// Eight rounds give the race several chances to interleave; in the first test each round names a
// new product, so every round is again a first purchase that must create the stock rows.
constexpr int kRounds = 8;

class PurchasesRaceTest : public kwtest::StoreTest {
protected:
    // Runs work on two stations at once (Qt SQL connections belong to their thread); the
    // answers are "ok", a refusal's message or "error: …".
    std::pair<QString, QString> race(const std::function<QString(Database&)>& work) {
        // Both threads block here after opening their own stores, so the two pieces of work start
        // together instead of one finishing while the other is still connecting.
        std::barrier start(2);
        QString answers[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                // Opened inside the thread, since the connection must belong to the thread that
                // uses it.
                Stores s = openAgain();
                start.arrive_and_wait();
                try {
                    answers[i] = work(*s.main);
                } catch (const DbError& e) {
                    answers[i] = QStringLiteral("error: ") + e.message();
                }
            });
        for (auto& t : threads) t.join();
        return {answers[0], answers[1]};
    }
    static DocumentLine line(const QString& product) {
        return {QStringLiteral("酒水"), product, product, product, QStringLiteral("瓶"), Money::fromYuan(5), 10};
    }
    static PurchaseHeader header() {
        return {QStringLiteral("G1"), QStringLiteral("供货商甲"), {}, QDate(2026, 12, 14), {}, QStringLiteral("总仓库"),
                QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("管理员"), {}};
    }
    double number(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toDouble(); }
};

TEST_P(PurchasesRaceTest, FirstPurchasesMakeOneRowAndDistinctNumbers) {
    for (int round = 0; round < kRounds; ++round) {
        const QString product = QStringLiteral("P%1").arg(round);
        const auto [a, b] = race([&](Database& on) {
            const Result<QString> r = Purchases(on).save(header(), {line(product)});
            return r ? QStringLiteral("ok") : r.message();
        });
        EXPECT_EQ(a, QStringLiteral("ok")) << "round " << round;
        EXPECT_EQ(b, QStringLiteral("ok")) << "round " << round;
        // Two saves of 10 must meet in one kcb row and one kcbxx row holding 20; a second row
        // would mean both stations inserted the product's first row.
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM kcb WHERE 商品编号 = ?"), {product}), 1) << round;
        EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM kcbxx WHERE 商品编号 = ?"), {product}), 1) << round;
        EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = ?"), {product}), 20) << round;
        EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = ?"), {product}), 20) << round;
    }
    // Two documents per round, all numbered apart; with eight rounds the largest number on that
    // date is CG202612140016.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(DISTINCT 采购单号) FROM cgjl")), 2 * kRounds);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT MAX(采购单号) FROM cgjl")).toString(),
              QStringLiteral("CG20261214%1").arg(2 * kRounds, 4, 10, QLatin1Char('0')));
}

TEST_P(PurchasesRaceTest, ADocumentDeletedOnTwoStationsIsReversedOnce) {
    // This purchase is never deleted, so each round must end with the quantity back at its 10.
    ASSERT_FALSE(Purchases(db()).save(header(), {line(QStringLiteral("P"))}).refused());   // stays: 10
    for (int round = 0; round < kRounds; ++round) {
        const Result<QString> doc = Purchases(db()).save(header(), {line(QStringLiteral("P"))});
        ASSERT_FALSE(doc.refused());
        const auto [a, b] = race([&](Database& on) {
            // A Refusal converts to true when the delete was refused; only a clean delete answers
            // ok.
            const Refusal r = Purchases(on).remove(*doc);
            return r ? r.message() : QStringLiteral("ok");
        });
        // Exactly one station may succeed; the stock checks below show the 10 was taken off only
        // once.
        EXPECT_EQ(int(a == QStringLiteral("ok")) + int(b == QStringLiteral("ok")), 1) << a.toStdString() << " / " << b.toStdString();
        EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = 'P'")), 10) << "round " << round;
        EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = 'P'")), 10) << "round " << round;
    }
}

} // namespace

KW_BOTH_ENGINES(PurchasesRaceTest);
