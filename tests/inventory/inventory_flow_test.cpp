// One day of a store room, end to end through the logic the screens call: purchase three
// products, see them in the stock query, transfer, issue, count and apply, then take the
// purchase back. Every figure is hand-computed; both engines.
#include "support/store_fixture.h"
#include "data/database.h"
#include "inventory/documents.h"
#include "inventory/stock_query.h"
#include "inventory/stocktaking.h"

using namespace kw;

namespace {

const QDate kDay(2026, 12, 14);
const QString kCold = QStringLiteral("冷库");
const QString kMain = QStringLiteral("总仓库");

class InventoryFlowTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 是否计算) VALUES "
                                 "('1', '青岛啤酒', 'QDPJ', '酒水', '瓶', '是'), ('2', '可乐', 'KL', '酒水', '听', '是'), "
                                 "('3', '餐巾纸', 'CJZ', '消耗品', '包', '是')"));
    }
    static DocumentLine line(const char* no, const char* name, const char* type, double price, double qty) {
        return {QString::fromUtf8(type), QString::fromUtf8(no), QString::fromUtf8(name), {}, QStringLiteral("个"), Money::fromDouble(price), qty};
    }
    QString save(DocKind kind, const QList<DocumentLine>& lines, const QString& to = {}) {
        const DocumentHeader h{QStringLiteral("G1"), QStringLiteral("供货商甲"), {}, kDay, {}, kCold, to, QStringLiteral("001"),
                               QStringLiteral("张三"), QStringLiteral("管理员"), {}};
        const Result<QString> r = Documents(db(), kind).save(h, lines);
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
        return r.refused() ? QString() : *r;
    }
    // "number qty value" per row of the stock query, in its order.
    std::string stock(const QString& warehouse) {
        StockFilter f;
        f.warehouse = warehouse;
        std::string out;
        for (const StockLine& l : StockQuery(db()).lines(f))
            out += QStringLiteral("%1 %2 %3; ").arg(l.productNo).arg(l.stockQty).arg(l.stockValue.toStringTrim()).toStdString();
        return out;
    }
};

TEST_P(InventoryFlowTest, PurchaseTransferIssueCountAndTakeBack) {
    const QString purchase = save(DocKind::Purchase, {line("1", "青岛啤酒", "酒水", 5, 10), line("2", "可乐", "酒水", 3, 20),
                                                      line("3", "餐巾纸", "消耗品", 1, 50)});
    EXPECT_EQ(stock(QString::fromUtf16(kAllWarehouses)), "1 10 50; 2 20 60; 3 50 50; ");
    EXPECT_EQ(stock(kCold), "1 10 50; 2 20 60; 3 50 50; ");

    // A transfer moves between warehouses only; the destination gets a row of its own.
    save(DocKind::Transfer, {line("1", "青岛啤酒", "酒水", 5, 4)}, kMain);
    EXPECT_EQ(stock(QString::fromUtf16(kAllWarehouses)), "1 10 50; 2 20 60; 3 50 50; ");
    EXPECT_EQ(stock(kCold), "1 6 30; 2 20 60; 3 50 50; ");
    EXPECT_EQ(stock(kMain), "1 4 20; ");

    save(DocKind::Issue, {line("3", "餐巾纸", "消耗品", 1, 5)});
    EXPECT_EQ(stock(QString::fromUtf16(kAllWarehouses)), "1 10 50; 2 20 60; 3 45 45; ");

    // Two cans short at the count: −2 and −6.00, applied to the warehouse and the whole stock.
    Stocktaking st(db());
    CountableRow cola;
    for (const CountableRow& r : st.stockPage(st.stockQuery(kCold, QStringLiteral("可乐")), 0)) cola = r;
    ASSERT_EQ(cola.productNo, QStringLiteral("2"));
    rec::StocktakeLine count = Stocktaking::countOf(cola);
    ASSERT_FALSE(Stocktaking::recount(count, 18).refused());
    EXPECT_EQ(count.differenceQty, -2);
    EXPECT_EQ(count.total, Money::fromYuan(-6));
    ASSERT_FALSE(st.save({count}).refused());
    const Result<ApplyOutcome> applied = st.apply(kCold, QStringLiteral("2"));
    ASSERT_FALSE(applied.refused()) << applied.message().toStdString();
    EXPECT_EQ(*applied, ApplyOutcome::Applied);
    EXPECT_EQ(stock(kCold), "1 6 30; 2 18 54; 3 45 45; ");
    EXPECT_EQ(stock(QString::fromUtf16(kAllWarehouses)), "1 10 50; 2 18 54; 3 45 45; ");

    const ProductMovements beer = StockQuery(db()).movements(QStringLiteral("青岛啤酒"));
    EXPECT_EQ(beer.purchased, 10);
    EXPECT_EQ(beer.purchasedAmount, Money::fromYuan(50));
    EXPECT_EQ(beer.transferred, 4);

    // Taking the purchase back leaves what was moved since: the beer transferred out of 冷库
    // and the napkins issued put those rows below zero; the prices stay sane.
    ASSERT_FALSE(Documents(db(), DocKind::Purchase).remove(purchase).refused());
    EXPECT_EQ(stock(QString::fromUtf16(kAllWarehouses)), "1 0 0; 2 -2 -6; 3 -5 -5; ");
    EXPECT_EQ(stock(kCold), "1 -4 -20; 2 -2 -6; 3 -5 -5; ");
}

} // namespace

KW_BOTH_ENGINES(InventoryFlowTest);
