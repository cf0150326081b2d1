// The four stock documents: the stock rules of saving and deleting each kind, numbering per
// date across stations, all-or-nothing saves and deletes, and the refusals of "保存".
#include "support/store_fixture.h"
#include "data/database.h"
#include "inventory/documents.h"
#include "service/stock_ledger.h"

#include <functional>

using namespace kw;

namespace {

// Default document date. Its day appears in every expected number as 20261214.
const QDate kDay(2026, 12, 14);
// SetUp adds this warehouse to cklb. It is the default source warehouse, and the one header() uses
// unless told otherwise.
const QString kCold = QStringLiteral("冷库");
const QString kMain = QStringLiteral("总仓库");

// Fixture on both engines with two products, '1' and '2', in spb. Any other product number is
// refused by a save, as tested below.
class DocumentsTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Gives 冷库 a row in the warehouse table before any document uses it.
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 是否计算) VALUES "
                                 "('1', '青岛啤酒', 'QDPJ', '酒水', '瓶', '是'), ('2', '可乐', 'KL', '酒水', '听', '是')"));
    }
    // The price goes through Money::fromDouble. The name is chosen from the number so it matches
    // spb for '1'; any other number gets 可乐 unless the caller overwrites it, as ghost does.
    static DocumentLine line(const char* no, double price, double qty) {
        return {QStringLiteral("酒水"), QString::fromUtf8(no), no == std::string_view("1") ? QStringLiteral("青岛啤酒") : QStringLiteral("可乐"),
                QStringLiteral("X"), QStringLiteral("瓶"), Money::fromDouble(price), qty};
    }
    // from: the document's warehouse (a transfer's source); to: a transfer's destination.
    static DocumentHeader header(const QString& from = kCold, const QString& to = kMain, QDate date = kDay) {
        // Positional fields in DocumentHeader's order; SaveRefusals overwrites the supplier and
        // handledBy afterwards.
        return {QStringLiteral("G1"), QStringLiteral("供货商甲"), {}, date, {}, from, to, QStringLiteral("001"), QStringLiteral("张三"),
                QStringLiteral("管理员"), {}};
    }
    // Returns the new document number, or an empty string after recording a failure when refused,
    // so later steps still run.
    QString save(Database& on, DocKind kind, const QList<DocumentLine>& lines, const QString& from = kCold, const QString& to = kMain,
                 QDate date = kDay) {
        Result<QString> r = Documents(on, kind).save(header(from, to, date), lines);
        // Logs the refusal message, so a refused save shows why it failed.
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
        return r.refused() ? QString() : *r;
    }
    // kcb: price, quantity, value; each warehouse row: price and quantity; spb's cost.
    std::string ledger(const char* no) {
        const QString p = QString::fromUtf8(no);
        const RowSet k = db().query(QStringLiteral("SELECT 商品单价, 库存数量, 库存金额 FROM kcb WHERE 商品编号 = ?"), {p});
        QStringList out;
        out << (k.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 %2 %3").arg(Money::fromDb(k.first().value(u"商品单价")).toString())
                                                           .arg(k.first().number(u"库存数量")).arg(Money::fromDb(k.first().value(u"库存金额")).toString()));
        QStringList rows;
        // Ordered by warehouse name, so the text is stable across engines.
        for (const Row w : db().query(QStringLiteral("SELECT 仓库名称, 商品单价, 库存数量 FROM kcbxx WHERE 商品编号 = ? ORDER BY 仓库名称"), {p}))
            rows << QStringLiteral("%1 %2 %3").arg(w.text(u"仓库名称"), Money::fromDb(w.value(u"商品单价")).toString()).arg(w.number(u"库存数量"));
        out << (rows.isEmpty() ? QStringLiteral("-") : rows.join(QStringLiteral(", ")));
        // The product's cost from spb, which may differ from the price in the stock rows.
        out << Money::fromDb(db().scalar(QStringLiteral("SELECT 成本单价 FROM spb WHERE 商品编号 = ?"), {p})).toString();
        return out.join(QStringLiteral(" | ")).toStdString();
    }
    // Everything a save or delete may touch, as text.
    QString snapshot() {
        QStringList out;
        for (const char* sql : {"SELECT 商品编号, 商品单价, 库存数量, 库存金额 FROM kcb ORDER BY 商品编号",
                                "SELECT 商品编号, 仓库名称, 商品单价, 库存数量 FROM kcbxx ORDER BY 商品编号, 仓库名称",
                                "SELECT 采购单号, 应付金额 FROM cgjl ORDER BY 采购单号", "SELECT 采购单号, 商品编号, 采购数量 FROM cgxx ORDER BY ID",
                                "SELECT 退货单号, 应退金额 FROM thd ORDER BY 退货单号", "SELECT 退货单号, 商品编号, 退货数量 FROM thxx ORDER BY ID",
                                "SELECT 调拨单号, 调拨金额 FROM dbb ORDER BY 调拨单号", "SELECT 调拨单号, 商品编号, 调拨数量 FROM dbxx ORDER BY ID",
                                "SELECT 出库单号, 出库金额 FROM xhb ORDER BY 出库单号", "SELECT 出库单号, 商品编号, 出库数量 FROM xhck ORDER BY ID",
                                "SELECT 商品编号, 成本单价 FROM spb ORDER BY 商品编号"})
            for (const Row r : db().query(QString::fromUtf8(sql))) {
                QStringList cells;
                for (const QString& column : r.columns()) cells << r.text(column);
                out << cells.join(u',');
            }
        return out.join(u';');
    }
};

// One product through every kind of document, a sale and deletes, step by step.
TEST_P(DocumentsTest, StockRulesOfEveryKind) {
    QString purchase2, transfer, issue, goodsReturn;
    auto remove = [&](DocKind kind, const QString& n) {
        if (const Refusal r = Documents(db(), kind).remove(n); r.refused()) ADD_FAILURE() << r.message().toStdString();
    };
    struct Step { const char* what; std::function<void()> act; const char* ledger; const char* product = "1"; };
    // Each step acts on the state the previous one left. For example, after a second purchase the
    // stock is 10 @ 5.00 + 10 @ 7.00 = 120.00 over 20 = 6.00. Returning 16 from 15 leaves -1 at
    // the line's 4.00. Deleting purchase2 after the sale gives 2 − 10 = −8 and 8.00 − 70.00 =
    // −62.00, which is 7.75.
    const Step steps[] = {
        {"purchase 10 @ 5.00", [&] { save(db(), DocKind::Purchase, {line("1", 5, 10)}); },
         "5.00 10 50.00 | 冷库 5.00 10 | 5.00"},
        {"purchase 10 @ 7.00 averages", [&] { purchase2 = save(db(), DocKind::Purchase, {line("1", 7, 10)}); },
         "6.00 20 120.00 | 冷库 6.00 20 | 6.00"},
        {"transfer 5 into a warehouse without a row: seeded with the line's price, kcb untouched",
         [&] { transfer = save(db(), DocKind::Transfer, {line("1", 6.5, 5)}, kCold, kMain); },
         "6.00 20 120.00 | 冷库 6.00 15, 总仓库 6.50 5 | 6.00"},
        {"issue 5 @ 6.00: stock and value out, every warehouse takes the price",
         [&] { issue = save(db(), DocKind::Issue, {line("1", 6, 5)}); },
         "6.00 15 90.00 | 冷库 6.00 10, 总仓库 6.00 5 | 6.00"},
        {"transfer deleted", [&] { remove(DocKind::Transfer, transfer); },
         "6.00 15 90.00 | 冷库 6.00 15, 总仓库 6.00 0 | 6.00"},
        {"return 16 @ 4.00 below zero: the line's price, the value follows it",
         [&] { goodsReturn = save(db(), DocKind::Return, {line("1", 4, 16)}); },
         "4.00 -1 -4.00 | 冷库 4.00 -1, 总仓库 6.00 0 | 4.00"},
        {"return deleted", [&] { remove(DocKind::Return, goodsReturn); },
         "4.00 15 60.00 | 冷库 4.00 15, 总仓库 4.00 0 | 4.00"},
        {"13 sold", [&] { stock::sellProduct(db(), QStringLiteral("1"), 13, kCold); },
         "4.00 2 8.00 | 冷库 4.00 2, 总仓库 4.00 0 | 4.00"},
        // Value and quantity both below zero average: -62.00 over -8 is 7.75.
        {"purchase of 10 @ 7.00 deleted after the sale", [&] { remove(DocKind::Purchase, purchase2); },
         "7.75 -8 -62.00 | 冷库 7.75 -8, 总仓库 7.75 0 | 4.00"},
        {"issue deleted: -32.00 over -3", [&] { remove(DocKind::Issue, issue); },
         "10.67 -3 -32.00 | 冷库 10.67 -3, 总仓库 10.67 0 | 4.00"},
        // 2 worth -7.00 would cost -3.50: the line's price is the cost, the value follows it.
        {"purchase 5 @ 5.00 into the other warehouse: only its row takes the price",
         [&] { save(db(), DocKind::Purchase, {line("1", 5, 5)}, kMain); },
         "5.00 2 10.00 | 冷库 10.67 -3, 总仓库 5.00 5 | 5.00"},
        {"another product: 2 @ 5.00", [&] { save(db(), DocKind::Purchase, {line("2", 5, 2)}); }, "5.00 2 10.00 | 冷库 5.00 2 | 5.00", "2"},
        // One product on two lines: each line averages in turn (-1 at 4.00, then -2 at 6.00);
        // the two together would leave -8.00.
        {"a return of one product on two lines", [&] { save(db(), DocKind::Return, {line("2", 4, 3), line("2", 6, 1)}, kCold, kMain, kDay.addDays(1)); },
         "6.00 -2 -12.00 | 冷库 6.00 -2 | 6.00", "2"},
    };
    // Steps must run in array order, because every expected ledger depends on all the steps before
    // it.
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(ledger(s.product), s.ledger) << s.what;
    }
    // Deleted documents are gone with their lines (the last purchase took the deleted one's
    // number again: it follows the largest number that exists).
    for (const auto& [kind, number] : {std::pair{DocKind::Transfer, transfer},
                                       std::pair{DocKind::Issue, issue}, std::pair{DocKind::Return, goodsReturn}}) {
        const DocKindInfo& k = docKind(kind);
        // Both the header table and the line table must have lost the number.
        for (const QString& table : {k.headerTable, k.lineTable})
            EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, k.numberColumn), {number}).toInt(), 0) << number.toStdString();
    }
    // Three purchase lines remain: step 1, the 5 @ 5.00 into 总仓库, and product 2's purchase;
    // purchase2's line was deleted.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM cgxx")).toInt(), 3);
    // The headers and lines carry what the screens show.
    const Row h = db().query(QStringLiteral("SELECT * FROM cgjl WHERE 采购单号 <> ? ORDER BY ID"), {purchase2}).first();
    EXPECT_EQ(h.text(u"原始单号") + h.text(u"采购备注") + h.text(u"供货单位") + h.text(u"员工编号"), QStringLiteral("**供货商甲001"));
    EXPECT_EQ(Money::fromDb(h.value(u"应付金额")).toString(), QStringLiteral("50.00"));
}

// Taking a document back averages like the rest: value ÷ quantity when both have one sign,
// negative ones included; an empty stock takes the deleted line's price; only a value and a
// quantity of opposite signs keep the price they had. Hand-computed, kcb as price, quantity, value.
TEST_P(DocumentsTest, TakingADocumentBackAverages) {
    // price and value are raw ten-thousandths of kcb's price and value; quantity is kcb's
    // quantity.
    struct Case { const char* what; std::function<void()> steps; qint64 price; double quantity; qint64 value; };
    QString first, second;
    auto remove = [&](DocKind kind, const QString& n) {
        if (const Refusal r = Documents(db(), kind).remove(n); r.refused()) ADD_FAILURE() << r.message().toStdString();
    };
    auto sell = [&](double n) { stock::sellProduct(db(), QStringLiteral("1"), n, kCold); };
    const Case cases[] = {
        // 20 at 6.00, 25 sold: -5 worth -30.00; without the 7.00 purchase -15 worth -100.00.
        {"both below zero", [&] { save(db(), DocKind::Purchase, {line("1", 5, 10)}); second = save(db(), DocKind::Purchase, {line("1", 7, 10)});
                                  // 10 @ 5 + 10 @ 7 = 120.00 over 20. Selling 25 leaves −5 worth
                                  // −30.00, and taking back 10 worth 70.00 gives −15 worth
                                  // −100.00, so the price is 6.6667 (raw 66667).
                                  sell(25); remove(DocKind::Purchase, second); },
         66667, -15, -1000000},
        // 10 at 6.00 left; taking 10 back empties the stock.
        {"empty: the deleted line's price", [&] { save(db(), DocKind::Purchase, {line("1", 5, 10)}); second = save(db(), DocKind::Purchase, {line("1", 7, 10)});
                                                  // After selling 10, 10 worth 60.00 remain; taking
                                                  // back 10 reaches 0, so the price becomes the
                                                  // deleted line's 7.00 and the value 0.
                                                  sell(10); remove(DocKind::Purchase, second); },
         70000, 0, 0},
        // 20 at 3.00, 5 sold: 15 worth 45.00; without the 5.00 purchase 5 worth -5.00.
        {"positive quantity, negative value", [&] { first = save(db(), DocKind::Purchase, {line("1", 5, 10)}); save(db(), DocKind::Purchase, {line("1", 1, 10)});
                                                    // 10 @ 5 + 10 @ 1 = 60.00 over 20 = 3.00. Selling 5
                                                    // leaves 15 worth 45.00; taking back 50.00 leaves 5
                                                    // worth −5.00. Opposite signs keep 3.00, and the
                                                    // value becomes 5 × 3.00 = 15.00.
                                                    sell(5); remove(DocKind::Purchase, first); },
         30000, 5, 150000},
        // 10 at 7.00, 1 returned at 20.00: 9 at 5.5556; 12 sold: -3 worth -16.6668; the return
        // taken back: -2 worth 3.3332.
        {"negative quantity, positive value", [&] { save(db(), DocKind::Purchase, {line("1", 7, 10)}); first = save(db(), DocKind::Return, {line("1", 20, 1)});
                                                    // With −2 units and a positive value, 5.5556 is kept
                                                    // and the value follows it: −2 × 5.5556 = −11.1112.
                                                    sell(12); remove(DocKind::Return, first); },
         55556, -2, -111112},
        {"both positive", [&] { first = save(db(), DocKind::Purchase, {line("1", 5, 10)}); save(db(), DocKind::Purchase, {line("1", 7, 10)});
                                // 10 @ 5 + 10 @ 7 = 120.00; selling 5 leaves 90.00; taking back
                                // 50.00 leaves 5 worth 40.00, which is 8.00 each.
                                sell(5); remove(DocKind::Purchase, first); },
         80000, 5, 400000},
    };
    for (const Case& c : cases) {
        // Clears the stock and document tables so no case inherits stock from the one before; spb
        // and cklb stay.
        for (const char* table : {"kcb", "kcbxx", "cgjl", "cgxx", "thd", "thxx"}) db().exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
        c.steps();
        const Row k = db().query(QStringLiteral("SELECT 商品单价, 库存数量, 库存金额 FROM kcb WHERE 商品编号 = '1'")).first();
        EXPECT_EQ(Money::fromDb(k.value(u"商品单价")), Money::fromRaw(c.price)) << c.what;
        EXPECT_EQ(k.number(u"库存数量"), c.quantity) << c.what;
        EXPECT_EQ(Money::fromDb(k.value(u"库存金额")), Money::fromRaw(c.value)) << c.what;
        // The 冷库 row must carry the same price as kcb after every case.
        EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 商品单价 FROM kcbxx WHERE 商品编号 = '1' AND 仓库名称 = '冷库'"))),
                  Money::fromRaw(c.price)) << c.what << ": the warehouse takes the price";
    }
}

// An average, and a value that follows a price, are rounded to the ten-thousandth half to even
// on both engines, saved set-wise or line by line, taken back, or sold: 1.0001 over 2 is 0.5000
// (not 0.5001), 1.0003 over 2 is 0.5002; ±0.5 at 0.0005 is worth ±0.0002 (not ±0.0003).
TEST_P(DocumentsTest, AveragesRoundHalfToEvenOnBothEngines) {
    struct Case { const char* what; std::function<void()> steps; qint64 price; double quantity; qint64 value; };
    // 0.3333 + 0.6668 = 1.0001 and 0.3333 + 0.667 = 1.0003; halved, these fall exactly on a half
    // ten-thousandth.
    const DocumentLine a = line("1", 0.3333, 1), b = line("1", 0.6668, 1), c3 = line("1", 0.667, 1);
    const Case cases[] = {
        {"two purchases", [&] { save(db(), DocKind::Purchase, {a}); save(db(), DocKind::Purchase, {b}); }, 5000, 2, 10001},
        {"two lines of one purchase", [&] { save(db(), DocKind::Purchase, {a, b}); }, 5000, 2, 10001},
        {"a half up to the even neighbour", [&] { save(db(), DocKind::Purchase, {a}); save(db(), DocKind::Purchase, {c3}); }, 5002, 2, 10003},
        {"three purchases, the third taken back", [&] {
             save(db(), DocKind::Purchase, {a});
             save(db(), DocKind::Purchase, {b});
             const QString third = save(db(), DocKind::Purchase, {c3});
             // 0.3333 + 0.6668 + 0.667 = 1.6671, and 1.6671 / 3 = 0.5557. Taking the third back
             // leaves 1.0001 over 2, which rounds to 0.5000 again.
             EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 商品单价 FROM kcb WHERE 商品编号 = '1'"))), Money::fromRaw(5557));
             EXPECT_FALSE(Documents(db(), DocKind::Purchase).remove(third).refused());
         }, 5000, 2, 10001},
        {"an issue below zero", [&] { save(db(), DocKind::Purchase, {line("1", 0.0005, 1)}); save(db(), DocKind::Issue, {line("1", 0.0005, 1.5)}); },
         5, -0.5, -2},
        {"half a unit sold", [&] { save(db(), DocKind::Purchase, {line("1", 0.0005, 1)}); stock::sellProduct(db(), QStringLiteral("1"), 0.5, kCold); },
         5, 0.5, 2},
        {"an issue below zero on two lines", [&] { save(db(), DocKind::Purchase, {line("1", 0.0005, 1)});
                                                   // Issuing 1.5 from 1 leaves −0.5 at 0.0005, and
                                                   // −0.00025 rounds to even as −0.0002, whether issued
                                                   // on one line or two.
                                                   save(db(), DocKind::Issue, {line("1", 0.0005, 1), line("1", 0.0005, 0.5)}); },
         5, -0.5, -2},
    };
    for (const Case& c : cases) {
        // The issue tables are cleared too, because three of the cases save issues.
        for (const char* table : {"kcb", "kcbxx", "cgjl", "cgxx", "xhb", "xhck"}) db().exec(QStringLiteral("DELETE FROM ") + QString::fromUtf8(table));
        c.steps();
        const Row k = db().query(QStringLiteral("SELECT 商品单价, 库存数量, 库存金额 FROM kcb WHERE 商品编号 = '1'")).first();
        EXPECT_EQ(Money::fromDb(k.value(u"商品单价")), Money::fromRaw(c.price)) << c.what;
        EXPECT_EQ(k.number(u"库存数量"), c.quantity) << c.what;
        EXPECT_EQ(Money::fromDb(k.value(u"库存金额")), Money::fromRaw(c.value)) << c.what;
        EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 商品单价 FROM kcbxx WHERE 商品编号 = '1' AND 仓库名称 = '冷库'"))),
                  Money::fromRaw(c.price)) << c.what;
    }
    // After the last case the cost in spb is 0.0005 as well (raw 5).
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 成本单价 FROM spb WHERE 商品编号 = '1'"))), Money::fromRaw(5)) << "the cost too";
}

// A line whose product is not in the product list (never there, or deleted since it was
// picked) refuses the whole document and changes nothing.
TEST_P(DocumentsTest, ALineForAProductNotInTheListIsRefused) {
    // Gives both listed products stock rows, so the refused saves below would have had rows to
    // change.
    save(db(), DocKind::Purchase, {line("1", 5, 10), line("2", 3, 4)});
    DocumentLine ghost = line("1", 5, 1);
    // Product 9 is not in spb; the refusal message names the line's product name, not its number.
    ghost.productNo = QStringLiteral("9");
    ghost.productName = QStringLiteral("鬼椒");
    // The snapshot also shows that the valid first line, ordered before the bad one, left no
    // trace.
    const QString before = snapshot();
    for (DocKind kind : {DocKind::Purchase, DocKind::Return, DocKind::Transfer, DocKind::Issue}) {
        EXPECT_EQ(Documents(db(), kind).save(header(), {line("1", 5, 1), ghost}).message(), QStringLiteral("商品表中不存在此商品：鬼椒"))
            << docKind(kind).prefix.toStdString();
        EXPECT_EQ(snapshot(), before) << docKind(kind).prefix.toStdString();
    }
    // Deleted from the list after it was bought (its stock back at zero): no new rows for it.
    save(db(), DocKind::Issue, {line("2", 3, 4)});
    db().exec(QStringLiteral("DELETE FROM spb WHERE 商品编号 = '2'"));
    db().exec(QStringLiteral("DELETE FROM kcb WHERE 商品编号 = '2'"));
    db().exec(QStringLiteral("DELETE FROM kcbxx WHERE 商品编号 = '2'"));
    const QString afterDelete = snapshot();
    for (DocKind kind : {DocKind::Purchase, DocKind::Return, DocKind::Transfer, DocKind::Issue}) {
        // A product that has gone from spb is refused like one that never existed, and its stock
        // rows are not recreated.
        EXPECT_EQ(Documents(db(), kind).save(header(), {line("2", 3, 1)}).message(), QStringLiteral("商品表中不存在此商品：可乐"))
            << docKind(kind).prefix.toStdString();
        EXPECT_EQ(snapshot(), afterDelete) << docKind(kind).prefix.toStdString();
    }
}

TEST_P(DocumentsTest, NumbersFollowTheLargestOfTheDateOnEveryStation) {
    // A second connection, the other station, working on the same store.
    Stores other = openAgain();
    for (DocKind kind : {DocKind::Purchase, DocKind::Return, DocKind::Transfer, DocKind::Issue}) {
        const DocKindInfo& k = docKind(kind);
        const QString day = k.prefix + QStringLiteral("20261214"), next = k.prefix + QStringLiteral("20261215");
        // With no number yet on the date, the sequence starts at 0001.
        EXPECT_EQ(Documents(db(), kind).nextNumber(kDay), day + QStringLiteral("0001"));
        EXPECT_EQ(save(db(), kind, {line("1", 1, 1)}), day + QStringLiteral("0001"));
        // The other station continues the same date's sequence, so numbering is read from the
        // stored numbers, not kept per connection.
        EXPECT_EQ(save(*other.main, kind, {line("1", 1, 1)}), day + QStringLiteral("0002"));
        // A new date starts again at 0001.
        EXPECT_EQ(save(db(), kind, {line("1", 1, 1)}, kCold, kMain, kDay.addDays(1)), next + QStringLiteral("0001"));
        // A number written by hand further on: the next one follows it, not the count.
        db().exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, '2026-12-14')").arg(k.headerTable, k.numberColumn, k.dateColumn),
                  {day + QStringLiteral("0007")});
        // A hand-written 0007 on the date makes the next number 0008; the count of rows would have
        // given 0004.
        EXPECT_EQ(Documents(*other.main, kind).nextNumber(kDay), day + QStringLiteral("0008"));
        EXPECT_EQ(save(*other.main, kind, {line("1", 1, 1)}), day + QStringLiteral("0008"));
        // Four distinct line numbers: 0001, 0002, the next day's 0001 and 0008. The hand-written
        // header has no lines.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT %2) FROM %1").arg(k.lineTable, k.numberColumn)).toInt(), 4) << k.prefix.toStdString();
    }
}

// Runs op with a fault at its first, second, … statement until it goes through; every
// faulted run must leave the store exactly as it was. Gives the number of faulted runs.
template <class Op>
int faultEveryStatement(Database& db, const std::function<QString()>& snapshot, Op op) {
    // Taken once, with no fault armed; every faulted run must reproduce it exactly.
    const QString before = snapshot();
    for (int after = 0; after < 200; ++after) {
        // Arms one failure at the statement counted by after, so successive runs fail at each
        // statement in turn.
        db.injectFailures(1, after);
        bool failed = false;
        try {
            op();
        } catch (const DbError&) {
            failed = true;
        }
        // Disarmed before the snapshot, so the snapshot's own queries are never faulted.
        db.injectFailures(0);
        // The first run that goes through returns after, which counts the faulted runs before it.
        if (!failed) return after;
        EXPECT_EQ(snapshot(), before) << "a fault at statement " << after;
    }
    // 200 runs without success means the operation never completed.
    ADD_FAILURE() << "never went through";
    return 0;
}

TEST_P(DocumentsTest, AFaultAnywhereLeavesStockAndDocumentsAsTheyWere) {
    // Products 1 and 2 get rows in 冷库 first, so each case moves one product that has rows and one
    // that has none.
    save(db(), DocKind::Purchase, {line("1", 5, 10), line("2", 2, 3)});
    auto shot = [this] { return snapshot(); };
    // Each kind with a product that has rows and one that has none where it moves (a first
    // purchase, a warehouse without rows), so the inserting paths are faulted too.
    struct Case { DocKind kind; QString from, to; QList<DocumentLine> lines; };
    // Product 3 is listed but has no stock rows anywhere, so fresh exercises the row-inserting
    // paths.
    db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 是否计算) VALUES ('3', '雪碧', 'XB', '酒水', '听', '是')"));
    DocumentLine fresh = line("2", 3, 1);
    fresh.productNo = QStringLiteral("3");
    const Case cases[] = {
        {DocKind::Purchase, kMain, {}, {line("1", 7, 10), fresh}},
        {DocKind::Return, kMain, {}, {line("1", 4, 2), fresh}},
        {DocKind::Transfer, kCold, kMain, {line("1", 5, 4), fresh}},
        {DocKind::Issue, kMain, {}, {line("2", 2, 1), fresh}},
        {DocKind::Issue, kCold, {}, {line("1", 5, 1), fresh, line("1", 5, 2)}},   // line by line
    };
    for (const Case& c : cases) {
        const std::string kind = docKind(c.kind).prefix.toStdString();
        QString number;
        // The number is captured only on the run that goes through, because a faulted run throws
        // before save returns.
        const int saveStatements = faultEveryStatement(db(), shot, [&] {
            Result<QString> r = Documents(db(), c.kind).save(header(c.from, c.to), c.lines);
            if (!r.refused()) number = *r;
            else ADD_FAILURE() << r.message().toStdString();
        });
        // At least six statements, so a fault is injected at each of at least six points of the
        // save.
        EXPECT_GE(saveStatements, 6) << kind;
        ASSERT_FALSE(number.isEmpty()) << kind;
        const int deleteStatements = faultEveryStatement(db(), shot, [&] {
            if (const Refusal r = Documents(db(), c.kind).remove(number); r.refused()) ADD_FAILURE() << r.message().toStdString();
        });
        EXPECT_GE(deleteStatements, 6) << kind;
        // After each delete, only the initial purchase's two lines are left, so every other kind's
        // line table is empty.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(docKind(c.kind).lineTable)).toInt(), c.kind == DocKind::Purchase ? 2 : 0)
            << kind;
    }
}

TEST_P(DocumentsTest, TwoStationsDeletingOneDocumentReverseItOnce) {
    // Stock of product 1 in both warehouses, so every kind can move it before the delete race.
    save(db(), DocKind::Purchase, {line("1", 5, 10)});
    save(db(), DocKind::Purchase, {line("1", 5, 10)}, kMain);
    Stores other = openAgain();
    for (DocKind kind : {DocKind::Purchase, DocKind::Return, DocKind::Transfer, DocKind::Issue}) {
        const std::string before = ledger("1");
        const QString n = save(db(), kind, {line("1", 5, 4)});
        // The other station's delete succeeds, and the same delete from this station is then
        // refused as already deleted.
        EXPECT_FALSE(Documents(*other.main, kind).remove(n).refused());
        EXPECT_EQ(Documents(db(), kind).remove(n).message(), QStringLiteral("此单据已经删除！"));
        // The ledger matches the state before the save, which means the document was reversed
        // exactly once.
        EXPECT_EQ(ledger("1"), before) << docKind(kind).prefix.toStdString();
    }
}

// Purchases from two connections, and then transfers from two connections.
TEST_P(DocumentsTest, FirstMovesOnTwoStationsShareOneStockRow) {
    Stores other = openAgain();
    save(db(), DocKind::Purchase, {line("1", 5, 10)});
    save(*other.main, DocKind::Purchase, {line("1", 7, 10)});
    save(db(), DocKind::Transfer, {line("1", 6, 3)});
    save(*other.main, DocKind::Transfer, {line("1", 6, 2)});
    // Both purchases share one stock row: 10 @ 5.00 + 10 @ 7.00 = 120.00 over 20 = 6.00.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM kcb WHERE 商品编号 = '1'")).toInt(), 1);
    // Transfers of 3 and 2 from 冷库 give 总仓库 one row of 5 and leave 冷库 with 15.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM kcbxx WHERE 商品编号 = '1'")).toInt(), 2);
    EXPECT_EQ(ledger("1"), "6.00 20 120.00 | 冷库 6.00 15, 总仓库 6.00 5 | 6.00");
}

TEST_P(DocumentsTest, SaveRefusals) {
    struct Case { DocKind kind; const char* supplier; const char* employee; const char* to; QList<DocumentLine> lines; const char* message; };
    const DocKind P = DocKind::Purchase, R = DocKind::Return, T = DocKind::Transfer, I = DocKind::Issue;
    // The first rule that fails gives the message. For example, a Return with everything empty
    // reports the supplier before the employee and lines; transfers and issues check the employee
    // first, and an employee of a single space counts as empty.
    const Case cases[] = {
        {P, "", "张三", "", {line("1", 5, 1)}, "供货单位不能为空！"},
        {R, "", "", "", {}, "供货单位不能为空！"},
        {P, "供货商甲", " ", "", {line("1", 5, 1)}, "经手员工不能为空！"},
        {P, "供货商甲", "张三", "", {}, "请添加采购的商品！"},
        {R, "供货商甲", "张三", "", {}, "请添加退货的商品！"},
        {T, "", "", "总仓库", {line("1", 5, 1)}, "请选择经手员工！"},
        {I, "", "", "", {}, "请选择经手员工！"},
        {T, "", "张三", "总仓库", {}, "请添加出库的商品！"},
        {I, "", "张三", "", {}, "请添加出库的商品！"},
        {T, "", "张三", "", {line("1", 5, 1)}, "调入仓库不能为空！"},
        {T, "", "张三", "冷库", {line("1", 5, 1)}, "调入仓库不能与调出仓库相同！"},
        {P, "供货商甲", "张三", "", {line("1", 5, 0)}, "采购数量必须大于零！"},
        {R, "供货商甲", "张三", "", {line("1", 5, 1), line("2", 5, -2)}, "退货数量必须大于零！"},
        {T, "", "张三", "总仓库", {line("1", 5, -1)}, "调拨数量必须大于零！"},
        {I, "", "张三", "", {line("1", 5, 0)}, "出库数量必须大于零！"},
        {I, "", "张三", "", {line("1", 5, 100000)}, "数量过大！"},
        {P, "供货商甲", "张三", "", {line("1", -5, 1)}, "金额不能为负数！"},
        {P, "供货商甲", "张三", "", {line("1", 99999999, 2)}, "金额过大！"},
    };
    for (const Case& c : cases) {
        // The source is always 冷库, so a destination of 冷库 hits the same-warehouse refusal.
        DocumentHeader h = header(kCold, QString::fromUtf8(c.to));
        h.supplier = QString::fromUtf8(c.supplier);
        h.handledBy = QString::fromUtf8(c.employee);
        // Sets the supplier and employee after header(), so an empty value from the case replaces
        // the default.
        EXPECT_EQ(Documents(db(), c.kind).save(h, c.lines).message(), QString::fromUtf8(c.message)) << c.message;
    }
    // Only spb's two rows, with a cost of 0, remain; every stock and document table is still
    // empty.
    EXPECT_EQ(snapshot(), QStringLiteral("1,0;2,0")) << "nothing stored";
}

} // namespace

// Runs every test of this fixture on each engine.
KW_BOTH_ENGINES(DocumentsTest);
