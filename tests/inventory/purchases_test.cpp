// Purchase documents: the stock rules of saving and deleting, numbering per date across
// stations, all-or-nothing saves and deletes, and the refusals of "保存".
#include "support/store_fixture.h"
#include "data/database.h"
#include "inventory/purchases.h"
#include "inventory/stock_ledger.h"

#include <functional>

using namespace kw;

namespace {

// All saves default to this date, so document numbers here begin with CG20261214.
const QDate kDay(2026, 12, 14);

class PurchasesTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 是否计算) VALUES "
                                 "('1', '青岛啤酒', 'QDPJ', '酒水', '瓶', '是'), ('2', '可乐', 'KL', '酒水', '听', '是')"));
    }
    // Product 1 is given the name 青岛啤酒 and every other number 可乐, matching the rows inserted in
    // SetUp.
    static DocumentLine line(const char* no, double price, double qty) {
        return {QStringLiteral("酒水"), QString::fromUtf8(no), no == std::string_view("1") ? QStringLiteral("青岛啤酒") : QStringLiteral("可乐"),
                QStringLiteral("X"), QStringLiteral("瓶"), Money::fromDouble(price), qty};
    }
    static PurchaseHeader header(const QString& warehouse = QStringLiteral("冷库"), QDate date = kDay) {
        return {QStringLiteral("G1"), QStringLiteral("供货商甲"), {}, date, {}, warehouse, QStringLiteral("001"), QStringLiteral("张三"),
                QStringLiteral("管理员"), {}};
    }
    // A refusal is recorded as a test failure and yields an empty number, so later steps still
    // run.
    QString save(Database& on, QList<DocumentLine> lines, const QString& warehouse = QStringLiteral("冷库"), QDate date = kDay) {
        Result<QString> r = Purchases(on).save(header(warehouse, date), lines);
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
        return r ? *r : QString();
    }
    // kcb: price, quantity, value; the warehouse row: price, quantity; spb's cost.
    QString ledger(const char* no, const QString& warehouse = QStringLiteral("冷库")) {
        // A missing kcb or kcbxx row shows as a dash, which keeps first-purchase cases
        // distinguishable from zero stock.
        const RowSet k = db().query(QStringLiteral("SELECT 商品单价, 库存数量, 库存金额 FROM kcb WHERE 商品编号 = ?"), {QString::fromUtf8(no)});
        const RowSet w = db().query(QStringLiteral("SELECT 商品单价, 库存数量 FROM kcbxx WHERE 商品编号 = ? AND 仓库名称 = ?"),
                                    {QString::fromUtf8(no), warehouse});
        QStringList out;
        out << (k.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 %2 %3").arg(Money::fromDb(k.first().value(u"商品单价")).toString())
                                                           .arg(k.first().number(u"库存数量")).arg(Money::fromDb(k.first().value(u"库存金额")).toString()));
        out << (w.isEmpty() ? QStringLiteral("-") : QStringLiteral("%1 %2").arg(Money::fromDb(w.first().value(u"商品单价")).toString())
                                                           .arg(w.first().number(u"库存数量")));
        out << Money::fromDb(db().scalar(QStringLiteral("SELECT 成本单价 FROM spb WHERE 商品编号 = ?"), {QString::fromUtf8(no)})).toString();
        return out.join(QStringLiteral(" | "));
    }
    // Everything a save or delete may touch, as text.
    QString snapshot() {
        QStringList out;
        // Five fixed queries in a stable order, so two snapshots compare equal only when no row in
        // these tables changed.
        for (const char* sql : {"SELECT 商品编号, 商品单价, 库存数量, 库存金额 FROM kcb ORDER BY 商品编号",
                                "SELECT 商品编号, 仓库名称, 商品单价, 库存数量 FROM kcbxx ORDER BY 商品编号, 仓库名称",
                                "SELECT 采购单号, 应付金额 FROM cgjl ORDER BY 采购单号",
                                "SELECT 采购单号, 商品编号, 采购数量 FROM cgxx ORDER BY 采购单号, ID",
                                "SELECT 商品编号, 成本单价 FROM spb ORDER BY 商品编号"})
            for (const Row r : db().query(QString::fromUtf8(sql))) {
                QStringList cells;
                for (int i = 0; i < r.columnCount(); ++i) cells << r.text(i);
                out << cells.join(u',');
            }
        return out.join(u';');
    }
};

TEST_P(PurchasesTest, StockRulesOfSavingAndDeleting) {
    const QString first = save(db(), {line("1", 5, 10)});
    EXPECT_EQ(ledger("1"), QStringLiteral("5.00 10 50.00 | 5.00 10 | 5.00"));
    const QString second = save(db(), {line("1", 7, 10)});
    // 10 at 5.00 plus 10 at 7.00 is 120.00 over 20, an average of 6.00 in kcb, the warehouse row
    // and spb.
    EXPECT_EQ(ledger("1"), QStringLiteral("6.00 20 120.00 | 6.00 20 | 6.00"));

    // 18 sold leaves 2 worth 12.00; taking the 10 @ 7.00 back leaves -8: the value over a
    // negative quantity would make a cost of 7.25, the price stays 6.00 instead.
    stock::sellProduct(db(), QStringLiteral("1"), 18, QStringLiteral("冷库"));
    EXPECT_EQ(ledger("1"), QStringLiteral("6.00 2 12.00 | 6.00 2 | 6.00"));
    ASSERT_FALSE(Purchases(db()).remove(second).refused());
    // 2 less 10 leaves -8; the value is kept as quantity times the unchanged price, -8 × 6.00 =
    // -48.00, rather than 12.00 - 70.00 = -58.00.
    EXPECT_EQ(ledger("1"), QStringLiteral("6.00 -8 -48.00 | 6.00 -8 | 6.00"));
    // Buying 10 @ 5.00 brings it to 2: averaged again over a positive quantity.
    save(db(), {line("1", 5, 10)});
    // -8 + 10 = 2 and -48.00 + 50.00 = 2.00, so the new average is 2.00 / 2 = 1.00.
    EXPECT_EQ(ledger("1"), QStringLiteral("1.00 2 2.00 | 1.00 2 | 1.00"));
    // Deleting the first purchase: the warehouse follows the product's price.
    ASSERT_FALSE(Purchases(db()).remove(first).refused());
    // 2 less the first purchase's 10 is -8 again; the price stays 1.00 and the value is -8 × 1.00.
    EXPECT_EQ(ledger("1"), QStringLiteral("1.00 -8 -8.00 | 1.00 -8 | 1.00"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM cgxx WHERE 采购单号 = ?"), {first}).toInt(), 0);

    // A return of stock below zero by purchase: a purchase that leaves the quantity at or
    // below 0 takes its line's price.
    save(db(), {line("2", 3, 1)}, QStringLiteral("总仓库"));
    stock::sellProduct(db(), QStringLiteral("2"), 5, QStringLiteral("总仓库"));
    save(db(), {line("2", 4, 2)}, QStringLiteral("总仓库"));
    // 1 bought at 3.00 and 5 sold leave -4; buying 2 at 4.00 gives -2, at or below zero, so the
    // price becomes the line's 4.00 and the value -2 × 4.00 = -8.00.
    EXPECT_EQ(ledger("2", QStringLiteral("总仓库")), QStringLiteral("4.00 -2 -8.00 | 4.00 -2 | 4.00"));
}

TEST_P(PurchasesTest, NumbersFollowTheLargestOfTheDateOnEveryStation) {
    Stores other = openAgain();
    EXPECT_EQ(save(db(), {line("1", 1, 1)}), QStringLiteral("CG202612140001"));
    // The second station continues the same date's sequence instead of starting its own.
    EXPECT_EQ(save(*other.main, {line("1", 1, 1)}), QStringLiteral("CG202612140002"));
    EXPECT_EQ(save(db(), {line("1", 1, 1)}, QStringLiteral("冷库"), kDay.addDays(1)), QStringLiteral("CG202612150001"));
    // A number written by hand further on: the next one follows it, not the count.
    db().exec(QStringLiteral("INSERT INTO cgjl (采购单号, 采购日期) VALUES ('CG202612140007', '2026-12-14')"));
    // The largest number of the date is 0007, so the next is 0008 though only two documents of
    // that date were saved before.
    EXPECT_EQ(save(*other.main, {line("1", 1, 1)}), QStringLiteral("CG202612140008"));
    // Four saved documents have lines; the hand-written header has none, so it is not counted
    // here.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(DISTINCT 采购单号) FROM cgxx")).toInt(), 4);
}

// Runs op with a fault at its first, second, … statement until it goes through; every
// faulted run must leave the store exactly as it was. Gives the number of faulted runs.
template <class Op>
int faultEveryStatement(Database& db, const std::function<QString()>& snapshot, Op op) {
    const QString before = snapshot();
    // The bound of 100 stops an operation that fails at every statement from looping forever.
    for (int after = 0; after < 100; ++after) {
        db.injectFailures(1, after);
        bool failed = false;
        try {
            op();
        } catch (const DbError&) {
            failed = true;
        }
        // Injection is switched off before the snapshot, so the comparison queries run unfaulted
        // and the next pass starts clean.
        db.injectFailures(0);
        // The first run that goes through returns its index, which equals the number of runs that
        // failed before it.
        if (!failed) return after;
        EXPECT_EQ(snapshot(), before) << "a fault at statement " << after;
    }
    ADD_FAILURE() << "never went through";
    return 0;
}

TEST_P(PurchasesTest, AFaultAnywhereLeavesStockAndDocumentsAsTheyWere) {
    const QString kept = save(db(), {line("1", 5, 10), line("2", 2, 3)});
    auto shot = [this] { return snapshot(); };
    // A known product and a first purchase of another, into a warehouse without rows.
    const int saveStatements = faultEveryStatement(db(), shot, [&] {
        (void)Purchases(db()).save(header(QStringLiteral("总仓库")), {line("1", 7, 10), line("2", 3, 1)});
    });
    // At least twelve statements, each a separate faulted run that had to leave the store
    // unchanged.
    EXPECT_GE(saveStatements, 12);
    // The run that went through: kcb averages the kept 10 at 5.00 with 10 at 7.00 to 6.00 over 20,
    // and the new 总仓库 row gets 10 at that price.
    EXPECT_EQ(ledger("1", QStringLiteral("总仓库")), QStringLiteral("6.00 20 120.00 | 6.00 10 | 6.00"));

    const int deleteStatements = faultEveryStatement(db(), shot, [&] {
        // A refusal is not a fault, so it is reported as a failure instead of counted as a faulted
        // run.
        if (Refusal r = Purchases(db()).remove(kept)) ADD_FAILURE() << r.message().toStdString();
    });
    EXPECT_GE(deleteStatements, 10);
    // Once a delete went through, the kept document is gone.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM cgjl WHERE 采购单号 = ?"), {kept}).toInt(), 0);
}

TEST_P(PurchasesTest, TwoStationsDeletingOneDocumentReverseItOnce) {
    const QString n = save(db(), {line("1", 5, 10)});
    save(db(), {line("1", 5, 4)});
    Stores other = openAgain();
    // The other station deletes first; the first station's delete must be refused instead of
    // subtracting the 10 again.
    EXPECT_FALSE(Purchases(*other.main).remove(n).refused());
    EXPECT_EQ(Purchases(db()).remove(n).message(), QStringLiteral("此单据已经删除！"));
    // Only the second purchase remains: 4 at 5.00, worth 20.00.
    EXPECT_EQ(ledger("1"), QStringLiteral("5.00 4 20.00 | 5.00 4 | 5.00"));
}

TEST_P(PurchasesTest, FirstPurchasesOnTwoStationsShareOneStockRow) {
    Stores other = openAgain();
    save(db(), {line("1", 5, 10)});
    save(*other.main, {line("1", 7, 10)});
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM kcb WHERE 商品编号 = '1'")).toInt(), 1);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM kcbxx WHERE 商品编号 = '1'")).toInt(), 1);
    // Both first purchases are folded into the single row: 10 at 5.00 and 10 at 7.00 average to
    // 6.00 over 20.
    EXPECT_EQ(ledger("1"), QStringLiteral("6.00 20 120.00 | 6.00 20 | 6.00"));
}

TEST_P(PurchasesTest, SaveRefusals) {
    struct Case { const char* supplier; const char* employee; QList<DocumentLine> lines; const char* message; };
    const Case cases[] = {
        {"", "张三", {line("1", 5, 1)}, "供货单位不能为空！"},
        {"供货商甲", " ", {line("1", 5, 1)}, "经手员工不能为空！"},
        {"供货商甲", "张三", {}, "请添加采购的商品！"},
        {"供货商甲", "张三", {line("1", 5, 0)}, "采购数量必须大于零！"},
        {"供货商甲", "张三", {line("1", 5, 1), line("2", 5, -2)}, "采购数量必须大于零！"},
        {"供货商甲", "张三", {line("1", 5, 100000)}, "数量过大！"},
        {"供货商甲", "张三", {line("1", -5, 1)}, "金额不能为负数！"},
    };
    for (const Case& c : cases) {
        PurchaseHeader h = header();
        // Only supplier and employee vary per case; a blank of spaces counts as empty, and one bad
        // line refuses the whole document.
        h.supplier = QString::fromUtf8(c.supplier);
        h.handledBy = QString::fromUtf8(c.employee);
        EXPECT_EQ(Purchases(db()).save(h, c.lines).message(), QString::fromUtf8(c.message)) << c.message;
    }
    // Only spb's two products with a cost of 0 remain: no stock rows, documents or lines were
    // written by any refused save.
    EXPECT_EQ(snapshot(), QStringLiteral("1,0;2,0")) << "nothing stored";
}

} // namespace

KW_BOTH_ENGINES(PurchasesTest);
