// Stocktaking on both engines: the difference of a count, applying the difference as recorded
// (what moved between counting and applying stays moved) and the lock order of applying, the
// refusals, one open count per warehouse and product across two stations, the lists, and the
// guard's migration.
#include "support/store_fixture.h"

#include <barrier>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include "data/database.h"
#include "data/schema.h"
#include "inventory/documents.h"
#include "service/stock_ledger.h"
#include "inventory/stocktaking.h"

using namespace kw;

namespace {

const QString kCold = QStringLiteral("冷库");

class StocktakingTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        // P1: 10 at 2.50 in 冷库 and overall; P2 and P3 for the lists.
        db().exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) VALUES "
                                 "('酒水', 'P1', '青岛啤酒', 'QDPJ', '瓶', 25000, 10, 250000)"));
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) VALUES "
                                 "('酒水', 'P1', '青岛啤酒', 'QDPJ', '瓶', 25000, 10, '冷库'), "
                                 "('酒水', 'P2', '可口可乐', 'KKKL', '听', 30000, 5, '冷库'), "
                                 "('酒水', 'P1', '青岛啤酒', 'QDPJ', '瓶', 25000, 4, '总仓库'), "
                                 "('干货', 'P3', '木耳', 'ME', '斤', 80000, 2, '冷库')"));
    }
    Stocktaking st() { return Stocktaking(db()); }
    CountableRow stockRow(const QString& product, const QString& warehouse = kCold) {
        for (const CountableRow& r : st().stockPage(st().stockQuery(warehouse, {}), 0))
            if (r.productNo == product) return r;
        ADD_FAILURE() << "no stock row " << product.toStdString();
        return {};
    }
    rec::StocktakeLine counted(const QString& product, double quantity, const QString& warehouse = kCold) {
        rec::StocktakeLine l = Stocktaking::countOf(stockRow(product, warehouse));
        EXPECT_FALSE(Stocktaking::recount(l, quantity).refused());
        return l;
    }
    double number(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toDouble(); }
    double warehouseQty(const QString& product = QStringLiteral("P1")) {
        return number(QStringLiteral("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = ? AND 仓库名称 = '冷库'"), {product});
    }
    double kcbQty() { return number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = 'P1'")); }
    Money kcbValue() { return Money::fromDb(db().scalar(QStringLiteral("SELECT 库存金额 FROM kcb WHERE 商品编号 = 'P1'"))); }
    int openCounts() { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pdb")).toInt(); }
};

TEST(StocktakingCount, DifferenceAndAmountInFixedPoint) {
    struct Case { double stock; Money price; double counted; double difference; Money total; };
    const Case cases[] = {
        {10, Money::fromRaw(25000), 8, -2, Money::fromRaw(-50000)},        // shortage
        {10, Money::fromRaw(25000), 12.5, 2.5, Money::fromRaw(62500)},     // surplus
        {10, Money::fromRaw(25000), 9.9, -0.1, Money::fromRaw(-2500)},     // not 0.0999999…
        {0.3, Money::fromRaw(33333), 0.1, -0.2, Money::fromRaw(-6667)},
        {-3, Money::fromRaw(10000), 0, 3, Money::fromRaw(30000)},          // stock had gone negative
    };
    for (const Case& c : cases) {
        rec::StocktakeLine l;
        l.stockQty = c.stock;
        l.averagePrice = c.price;
        ASSERT_FALSE(Stocktaking::recount(l, c.counted).refused());
        EXPECT_EQ(l.differenceQty, c.difference) << c.stock << " → " << c.counted;
        EXPECT_EQ(l.total, c.total) << c.stock << " → " << c.counted;
    }
    rec::StocktakeLine l;
    EXPECT_EQ(Stocktaking::recount(l, -1).message(), QStringLiteral("数量不能为负数！"));
    EXPECT_EQ(Stocktaking::recount(l, 100000).message(), QStringLiteral("数量过大！"));
}

// 修正库存 moves kcb by the recorded 盈亏数量 and 合计金额 and the warehouse row by the same
// quantity, so whatever moved between counting and applying stays moved. Each case: a purchase
// into 冷库, a count, something in between, the apply. Hand-computed.
TEST_P(StocktakingTest, ApplyMovesTheRecordedDifferenceWhateverMovedSince) {
    db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 是否计算) VALUES "
                             "('B1', '青岛啤酒', 'QDPJ', '酒水', '瓶', '是'), ('B2', '雪花啤酒', 'XHPJ', '酒水', '瓶', '是')"));
    auto document = [&](DocKind kind, const char* product, double price, double quantity, const QString& to = {}) {
        const DocumentHeader h{QStringLiteral("G1"), QStringLiteral("供货商甲"), {}, QDate(2026, 12, 14), {}, kCold, to,
                               QStringLiteral("001"), QStringLiteral("张三"), QStringLiteral("管理员"), {}};
        const QString no = QString::fromUtf8(product);
        const Result<QString> r = Documents(db(), kind).save(h, {{QStringLiteral("酒水"), no, no, {}, QStringLiteral("瓶"), Money::fromDouble(price), quantity}});
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
    };
    auto sell = [&](const char* product, double n) { stock::sellProduct(db(), QString::fromUtf8(product), n, kCold); };
    struct Case {
        const char* what; const char* product; double price, bought, counted; std::function<void()> since;
        bool applied; double kcb; qint64 valueRaw; double cold, main;
    };
    const Case cases[] = {
        // 10 at 2.50, counted 8 (−2, −5.00), 1 sold at a table: 9 worth 22.50.
        {"a sale", "B1", 2.5, 10, 8, [&] { sell("B1", 1); }, true, 7, 175000, 7, 0},
        // Another 10 at 3.10 since: 20 worth 56.00.
        {"a purchase", "B1", 2.5, 10, 8, [&] { document(DocKind::Purchase, "B1", 3.1, 10); }, true, 18, 510000, 18, 0},
        // 3 moved to 总仓库 since: kcb as bought, 冷库 7.
        {"a transfer", "B1", 2.5, 10, 8, [&] { document(DocKind::Transfer, "B1", 2.5, 3, QStringLiteral("总仓库")); }, true, 8, 200000, 5, 3},
        {"sold down to the count", "B1", 2.5, 10, 8, [&] { sell("B1", 2); }, true, 6, 150000, 6, 0},
        // 240 at 4.00, counted 242 (+2, +8.00), 2 sold: 238 worth 952.00.
        {"a surplus, 2 sold", "B2", 4, 240, 242, [&] { sell("B2", 2); }, true, 240, 9600000, 240, 0},
        // 10 at 5.12, counted 5 (−5, −25.60); 8 at 5.10 since: 18 worth 92.00 at 5.1111.
        {"a shortage at a price kcb no longer has", "B1", 5.12, 10, 5, [&] { document(DocKind::Purchase, "B1", 5.1, 8); },
         true, 13, 664000, 13, 0},
        {"no difference", "B1", 2.5, 10, 10, [] {}, false, 10, 250000, 10, 0},
        {"no difference, 1 sold since", "B1", 2.5, 10, 10, [&] { sell("B1", 1); }, false, 9, 225000, 9, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const char* table : {"kcb", "kcbxx", "pdb", "cgjl", "cgxx", "dbb", "dbxx"}) db().exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
        const QString product = QString::fromUtf8(c.product);
        document(DocKind::Purchase, c.product, c.price, c.bought);
        const rec::StocktakeLine line = counted(product, c.counted);
        ASSERT_FALSE(st().save({line}).refused());
        c.since();

        const Result<ApplyOutcome> r = st().apply(kCold, product);
        ASSERT_FALSE(r.refused()) << r.message().toStdString();
        EXPECT_EQ(*r, c.applied ? ApplyOutcome::Applied : ApplyOutcome::Unchanged);
        EXPECT_EQ(openCounts(), c.applied ? 0 : 1);
        EXPECT_EQ(number(QStringLiteral("SELECT 库存数量 FROM kcb WHERE 商品编号 = ?"), {product}), c.kcb);
        EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 库存金额 FROM kcb WHERE 商品编号 = ?"), {product})), Money::fromRaw(c.valueRaw));
        EXPECT_EQ(warehouseQty(product), c.cold);
        EXPECT_EQ(number(QStringLiteral("SELECT COALESCE(SUM(库存数量), 0) FROM kcbxx WHERE 商品编号 = ? AND 仓库名称 = '总仓库'"), {product}), c.main);
    }
}

// PostgreSQL: 修正库存 takes kcb before kcbxx, as a sale does, so the two never wait on each
// other crosswise (a deadlock, one of them failing). While a station holds the product row the
// apply waits for it holding no stock row: the warehouse row is still free.
TEST_P(StocktakingTest, ApplyTakesTheProductRowBeforeTheWarehouseRow) {
    if (!db().isPostgres()) GTEST_SKIP() << "SQLite has one writer at a time";
    ASSERT_FALSE(st().save({counted(QStringLiteral("P1"), 8)}).refused());
    Stores seller = openAgain();
    auto sale = std::make_unique<Transaction>(*seller.main);
    seller.main->query(QStringLiteral("SELECT ID FROM kcb WHERE 商品编号 = 'P1' FOR UPDATE"));
    QString answer;
    std::thread applying([&] {
        Stores s = openAgain();
        try {
            const Result<ApplyOutcome> r = Stocktaking(*s.main).apply(kCold, QStringLiteral("P1"));
            answer = !r.refused() ? QStringLiteral("ok") : r.message();
        } catch (const DbError& e) {
            answer = QStringLiteral("error: ") + e.message();
        }
    });
    bool waits = false;
    for (int i = 0; i < 500 && !waits; ++i) {
        waits = number(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND datname = current_database()")) >= 1;
        if (!waits) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(waits);
    EXPECT_NO_THROW(seller.main->query(QStringLiteral("SELECT ID FROM kcbxx WHERE 商品编号 = 'P1' AND 仓库名称 = '冷库' FOR UPDATE NOWAIT")))
        << "the apply holds the warehouse row while it waits for the product row";
    if (!HasFailure()) stock::sellProduct(*seller.main, QStringLiteral("P1"), 1, kCold);
    if (!HasFailure()) sale->commit();
    sale.reset();
    applying.join();
    EXPECT_EQ(answer, QStringLiteral("ok"));
    // 10 at 2.50; counted 8 (−2, −5.00); 1 sold meanwhile, or not when the sale failed.
    const double sold = HasFailure() ? 0 : 1;
    EXPECT_EQ(kcbQty(), 8 - sold);
    EXPECT_EQ(warehouseQty(), 8 - sold);
}

// A store failure at any statement of saving or applying leaves counts and stock as they were.
TEST_P(StocktakingTest, AFaultAnywhereLeavesCountsAndStockAsTheyWere) {
    const QList<rec::StocktakeLine> lines{counted(QStringLiteral("P2"), 4), counted(QStringLiteral("P1"), 8)};
    for (int after = 0; after < 2; ++after) {   // two inserts
        db().injectFailures(1, after);
        EXPECT_THROW((void)st().save(lines), DbError) << "save, statement " << after;
        db().injectFailures(0);
        EXPECT_EQ(openCounts(), 0) << "save, statement " << after;
    }
    ASSERT_FALSE(st().save(lines).refused());
    stock::sellProduct(db(), QStringLiteral("P1"), 1, kCold);   // 9 now, value 22.50
    for (int after = 0; after < 4; ++after) {   // the read, the record, kcb, the warehouse
        db().injectFailures(1, after);
        EXPECT_THROW((void)st().apply(kCold, QStringLiteral("P1")), DbError) << "apply, statement " << after;
        db().injectFailures(0);
        EXPECT_EQ(openCounts(), 2) << "apply, statement " << after;
        EXPECT_EQ(warehouseQty(), 9) << "apply, statement " << after;
        EXPECT_EQ(kcbQty(), 9) << "apply, statement " << after;
        EXPECT_EQ(kcbValue(), Money::fromRaw(225000)) << "apply, statement " << after;
    }
    ASSERT_FALSE(st().apply(kCold, QStringLiteral("P1")).refused());
    EXPECT_EQ(warehouseQty(), 7);   // −2 as counted, after the sale
    EXPECT_EQ(kcbValue(), Money::fromRaw(175000));
}

TEST_P(StocktakingTest, RefusalsLeaveEverythingAsItWas) {
    EXPECT_EQ(st().save({}).message(), QStringLiteral("请添加盘点商品！"));
    ASSERT_FALSE(st().save({counted(QStringLiteral("P2"), 4)}).refused());

    // P1 and P2 together: P2 is counted already, so P1 is not stored either.
    int conflict = -1;
    EXPECT_EQ(st().save({counted(QStringLiteral("P1"), 8), counted(QStringLiteral("P2"), 3)}, &conflict).message(),
              QStringLiteral("此商品已经盘点！"));
    EXPECT_EQ(conflict, 1);
    EXPECT_EQ(openCounts(), 1);
    // The same product in another warehouse is another count.
    EXPECT_FALSE(st().save({counted(QStringLiteral("P1"), 3, QStringLiteral("总仓库"))}).refused());

    const QString gone = QStringLiteral("此盘点记录已经不存在！");
    EXPECT_EQ(st().apply(kCold, QStringLiteral("P1")).message(), gone);
    EXPECT_EQ(st().updateCount(kCold, QStringLiteral("P1"), 5).message(), gone);
    EXPECT_EQ(st().remove(kCold, QStringLiteral("P1")).message(), gone);
    EXPECT_EQ(st().updateCount(kCold, QStringLiteral("P2"), -1).message(), QStringLiteral("数量不能为负数！"));
    EXPECT_EQ(warehouseQty(), 10);
    EXPECT_EQ(kcbQty(), 10);

    // 编辑 rewrites the count, the difference and the amount; 删除 removes the record only.
    rec::StocktakeLine updated;
    ASSERT_FALSE(st().updateCount(kCold, QStringLiteral("P2"), 6, &updated).refused());
    EXPECT_EQ(updated.differenceQty, 1);
    EXPECT_EQ(updated.total, Money::fromYuan(3));
    const rec::StocktakeLine stored = st().countPage(st().countQuery({kCold, {}, QStringLiteral("P2")}), 0).value(0);
    EXPECT_EQ(stored.countedQty, 6);
    EXPECT_EQ(stored.total, Money::fromYuan(3));
    EXPECT_FALSE(st().remove(kCold, QStringLiteral("P2")).refused());
    EXPECT_EQ(warehouseQty(QStringLiteral("P2")), 5);
    EXPECT_EQ(openCounts(), 1);
}

// The counting list marks products by number; the count list filters by warehouse and
// category and finds a text by number, else name, else pinyin initials; both read in pages.
TEST_P(StocktakingTest, ListsMarkByNumberFilterAndPage) {
    rec::StocktakeLine p1 = counted(QStringLiteral("P1"), 8);
    p1.productName = QStringLiteral("旧名称");   // renamed since: the mark still follows the number
    ASSERT_FALSE(st().save({p1, counted(QStringLiteral("P3"), 2)}).refused());

    auto stockNumbers = [&](const QString& warehouse, const QString& text) {
        QStringList out;
        for (const CountableRow& r : st().stockPage(st().stockQuery(warehouse, text), 0))
            out << r.productNo + (r.counted ? QStringLiteral("*") : QString());
        return out;
    };
    EXPECT_EQ(stockNumbers(kCold, {}), (QStringList{QStringLiteral("P1*"), QStringLiteral("P2"), QStringLiteral("P3*")}));
    EXPECT_EQ(stockNumbers(QStringLiteral("总仓库"), {}), QStringList{QStringLiteral("P1")}) << "counted in 冷库 only";
    EXPECT_EQ(stockNumbers(kCold, QStringLiteral("2")), QStringList{QStringLiteral("P2")}) << "number contains";
    EXPECT_EQ(stockNumbers(kCold, QStringLiteral("可乐")), QStringList{QStringLiteral("P2")}) << "name";
    EXPECT_EQ(stockNumbers(kCold, QStringLiteral("kk")), QStringList{QStringLiteral("P2")}) << "pinyin, any case";
    EXPECT_EQ(stockNumbers(kCold, QStringLiteral("%")), QStringList()) << "a wildcard is a character";
    EXPECT_EQ(stockNumbers(kCold, QStringLiteral("' OR '1'='1")), QStringList()) << "a quote is a character";

    const QList<CountableRow> first = st().stockPage(st().stockQuery(kCold, {}), 0, 2);
    ASSERT_EQ(first.size(), 2);
    const QList<CountableRow> rest = st().stockPage(st().stockQuery(kCold, {}), first.last().id, 2);
    ASSERT_EQ(rest.size(), 1);
    EXPECT_EQ(rest.first().productNo, QStringLiteral("P3"));

    auto counts = [&](const CountFilter& f) {
        QStringList out;
        const Stocktaking::Query q = st().countQuery(f);
        for (const rec::StocktakeLine& l : st().countPage(q, 0)) out << l.productNo;
        EXPECT_EQ(st().countTotal(q), out.size());
        return out;
    };
    const QString all = QStringLiteral("全部仓库"), any = QStringLiteral("所有类别");
    EXPECT_EQ(counts({all, any, {}}), (QStringList{QStringLiteral("P1"), QStringLiteral("P3")}));
    EXPECT_EQ(counts({kCold, QStringLiteral("干货"), {}}), QStringList{QStringLiteral("P3")});
    EXPECT_EQ(counts({QStringLiteral("总仓库"), any, {}}), QStringList());
    EXPECT_EQ(counts({all, any, QStringLiteral("旧名称")}), QStringList{QStringLiteral("P1")});
    EXPECT_EQ(counts({all, any, QStringLiteral("ME")}), QStringList{QStringLiteral("P3")});
    EXPECT_EQ(counts({all, QStringLiteral("酒水"), QStringLiteral("ME")}), QStringList());
    EXPECT_EQ(counts({all, any, QStringLiteral("P")}), QStringList()) << "the count list matches exactly";
    EXPECT_EQ(counts({all, any, QStringLiteral("' OR '1'='1")}), QStringList());
}

// Two stations at once, round after round: one product counted twice gives one record and the
// second station's refusal; one record applied twice moves the stock once.
TEST_P(StocktakingTest, TwoStationsCountOnceAndApplyOnce) {
    auto race = [&](const std::function<QString(Database&)>& work) {
        std::barrier start(2);
        QString answers[2];
        std::vector<std::thread> threads;
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([&, i] {
                Stores s = openAgain();
                start.arrive_and_wait();
                try {
                    answers[i] = work(*s.main);
                } catch (const DbError& e) {
                    answers[i] = QStringLiteral("error: ") + e.message();
                }
            });
        for (auto& t : threads) t.join();
        return QStringList{answers[0], answers[1]};
    };
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        db().exec(QStringLiteral("DELETE FROM pdb"));
        const rec::StocktakeLine line = counted(QStringLiteral("P1"), 10 - round - 1);
        QStringList answers = race([&](Database& on) {
            const Refusal r = Stocktaking(on).save({line});
            return r.refused() ? r.message() : QStringLiteral("ok");
        });
        answers.sort();
        EXPECT_EQ(answers, (QStringList{QStringLiteral("ok"), QStringLiteral("此商品已经盘点！")}));
        EXPECT_EQ(openCounts(), 1);

        const double before = kcbQty();
        answers = race([&](Database& on) {
            const Result<ApplyOutcome> r = Stocktaking(on).apply(kCold, QStringLiteral("P1"));
            return !r.refused() ? QStringLiteral("ok") : r.message();
        });
        answers.sort();
        EXPECT_EQ(answers, (QStringList{QStringLiteral("ok"), QStringLiteral("此盘点记录已经不存在！")}));
        EXPECT_EQ(warehouseQty(), 10 - round - 1);
        EXPECT_EQ(kcbQty(), before - (round + 1)) << "moved once: 10 → " << 9 - round;
        db().exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 10 WHERE 商品编号 = 'P1' AND 仓库名称 = '冷库'"));
    }
}

// A store from before the guard may hold one product counted twice for a warehouse: the later
// twin goes, the first stays, and from then on the store refuses a second count.
TEST_P(StocktakingTest, MigrationKeepsTheFirstOfTwinCountsAndAddsTheGuard) {
    db().exec(QStringLiteral("DROP INDEX ux_pdb_count"));
    db().exec(QStringLiteral("UPDATE kw_schema SET version = 5"));
    db().exec(QStringLiteral("INSERT INTO pdb (商品编号, 盘点数量, 盘点仓库) VALUES ('P1', 8, '冷库'), ('P1', 7, '冷库'), "
                             "('P1', 6, '总仓库'), ('P2', 1, '冷库')"));
    schema::migrate(db());
    EXPECT_EQ(schema::version(db()), schema::kCurrentVersion);
    EXPECT_EQ(number(QStringLiteral("SELECT SUM(盘点数量) FROM pdb")), 8 + 6 + 1);
    EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO pdb (商品编号, 盘点仓库) VALUES ('P2', '冷库')")), DbError);
}

} // namespace

KW_BOTH_ENGINES(StocktakingTest);
