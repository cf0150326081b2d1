// Every search by short code finds a product by either reading of a polyphone that no word
// settles (一行 YX or YH), and only by the word's reading where a word settles it (重庆火锅
// CQHG, not ZQHG); on both engines, for products saved now and for the rows of an older store.
#include "support/store_fixture.h"

#include <QDate>
#include "backoffice/catalog.h"
#include "text/pinyin.h"
#include "data/database.h"
#include "data/schema.h"
#include "data/settings.h"
#include "inventory/document_picker.h"
#include "inventory/stock_query.h"
#include "inventory/stocktaking.h"
#include "inventory/supply_info.h"
#include "service/order_entry.h"

using namespace kw;

namespace {

QString u8(const char* s) { return QString::fromUtf8(s); }

// A name, a code a cashier types, and whether that code must find the name.
struct Case { const char* name; const char* typed; bool found; };
const Case kCases[] = {
    {"一行", "YX", true},  {"一行", "YH", true},          // 行 xíng / háng: no word settles it
    {"便宜坊", "BYF", true}, {"便宜坊", "PYF", true},     // 便 biàn / pián
    {"重庆火锅", "CQHG", true}, {"重庆火锅", "ZQHG", false},   // the word 重庆 settles 重
    {"红烧鱼", "HSY", true}, {"红烧鱼", "HSX", false},    // no polyphone: its one code
};
const char* const kNames[] = {"一行", "便宜坊", "重庆火锅", "红烧鱼"};

class ShortCodeSearchTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('热菜')"));
        db().exec(QStringLiteral("INSERT INTO dwb (商品单位) VALUES ('份')"));
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
    }
    // As the product screen saves it: the short code the name gives.
    QString add(const QString& name) {
        ProductInput in;
        in.name = name;
        in.shortCode = PinyinInitials(name);
        in.category = QStringLiteral("热菜");
        in.unit = QStringLiteral("份");
        in.stockTracked = true;
        auto r = Catalog(db()).addProduct(in, {});
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
        return r.refused() ? QString() : *r;
    }
    // Stock rows, an open count and a purchase line of every product, as the documents write
    // them (with the stored short code).
    void addStockAndLines() {
        for (const Row r : db().query(QStringLiteral("SELECT 商品编号, 商品名称, 商品简拼 FROM spb"))) {
            const QVariantList p{r.text(u"商品编号"), r.text(u"商品名称"), r.text(u"商品简拼")};
            db().exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) "
                                     "VALUES ('热菜', ?, ?, ?, '份', 0, 1, 0)"), p);
            db().exec(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) "
                                     "VALUES ('热菜', ?, ?, ?, '份', 0, 1, '冷库')"), p);
            db().exec(QStringLiteral("INSERT INTO pdb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 库存均价, 库存数量, 盘点数量, "
                                     "盈亏数量, 合计金额, 盘点仓库) VALUES ('热菜', ?, ?, ?, '份', 0, 1, 1, 0, 0, '冷库')"), p);
            db().exec(QStringLiteral("INSERT INTO cgxx (采购单号, 商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 采购数量, "
                                     "合计金额, 采购日期) VALUES ('CG1', '热菜', ?, ?, ?, '份', 0, 1, 0, '2026-01-05')"), p);
        }
    }

    // The names each search finds for the typed code (empty when a search finds nothing).
    std::map<std::string, QStringList> found(const QString& typed) {
        std::map<std::string, QStringList> out;
        Catalog catalog(db());
        for (const rec::Product& p : catalog.productPage(catalog.productQuery({{}, typed}), 0, 100))
            out["catalog list"] << p.productName;
        for (const rec::Product& p : catalog.singleProducts(typed)) out["set meal parts"] << p.productName;
        SessionState session;
        session.warehouseName = QStringLiteral("冷库");   // tracked products are offered from it
        OrderEntry entry(db(), session, QStringLiteral("A1"), QStringLiteral("小王"), nullptr);
        for (const ProductChoice& p : entry.products({}, typed)) out["order entry"] << p.name;
        DocumentPicker picker(db());
        for (const auto source : {PickFilter::Source::Products, PickFilter::Source::WarehouseStock}) {
            PickFilter f;
            f.source = source;
            f.warehouse = QStringLiteral("冷库");
            f.text = typed;
            for (const PickItem& i : picker.page(picker.query(f), 0, 100))
                out[source == PickFilter::Source::Products ? "picker products" : "picker stock"] << i.productName;
        }
        Stocktaking counting(db());
        for (const CountableRow& r : counting.stockPage(counting.stockQuery(QStringLiteral("冷库"), typed), 0))
            out["counting stock"] << r.productName;
        for (const rec::StocktakeLine& l : counting.countPage(counting.countQuery({QStringLiteral("冷库"), QString(), typed}), 0))
            out["counts"] << l.productName;
        StockFilter sf;
        sf.text = typed;
        for (const StockLine& l : StockQuery(db()).lines(sf)) out["stock query"] << l.productName;
        sf.warehouse = QStringLiteral("冷库");
        for (const StockLine& l : StockQuery(db()).lines(sf)) out["warehouse stock query"] << l.productName;
        SupplyFilter supply;
        supply.from = QDate(2026, 1, 1);
        supply.to = QDate(2026, 1, 31);
        supply.productText = typed;
        for (const SupplySummaryLine& l : SupplyInfo(db()).summary(supply)) out["supply info"] << l.productName;
        return out;
    }

    void expectCases() {
        const char* const searches[] = {"catalog list", "set meal parts", "order entry", "picker products", "picker stock",
                                        "counting stock", "counts", "stock query", "warehouse stock query", "supply info"};
        for (const Case& c : kCases) {
            const auto all = found(u8(c.typed));
            for (const char* search : searches) {
                const auto it = all.find(search);
                const bool has = it != all.end() && it->second.contains(u8(c.name));
                EXPECT_EQ(has, c.found) << search << ": " << c.typed << " for " << c.name;
            }
        }
    }
};

TEST_P(ShortCodeSearchTest, EveryShortCodeSearchMatchesEitherReading) {
    for (const char* name : kNames) add(u8(name));
    addStockAndLines();
    expectCases();
}

// Saving again computes the other codes of the new name: the old name's go.
TEST_P(ShortCodeSearchTest, ModifyingTheNameReplacesTheOtherCodes) {
    const QString number = add(QStringLiteral("一行"));
    Catalog c(db());
    ProductInput in;
    in.name = QStringLiteral("一流");
    in.shortCode = QStringLiteral("YL");
    in.category = QStringLiteral("热菜");
    in.unit = QStringLiteral("份");
    ASSERT_FALSE(c.modifyProduct(number, in, {}).refused());
    EXPECT_TRUE(c.productPage(c.productQuery({{}, QStringLiteral("YH")}), 0, 10).isEmpty());
    in.name = QStringLiteral("行");
    in.shortCode = QStringLiteral("X");
    ASSERT_FALSE(c.modifyProduct(number, in, {}).refused());
    EXPECT_EQ(c.productPage(c.productQuery({{}, QStringLiteral("H")}), 0, 10).size(), 1);
}

// A store of version 10 has no column for the other codes: the step adds it, and the fill that
// login runs computes them for the rows already there, once.
TEST_P(ShortCodeSearchTest, AnUpgradedStoreGetsTheOtherCodesOfItsProducts) {
    db().exec(QStringLiteral("DROP INDEX ix_spb_variants"));
    db().exec(QStringLiteral("ALTER TABLE spb DROP COLUMN 简拼备选"));
    db().exec(QStringLiteral("UPDATE kw_schema SET version = 10"));
    int number = 0;
    for (const char* name : kNames)
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 销售单价, 是否计算) "
                                 "VALUES (?, ?, ?, '热菜', '份', 0, 0, '是')"),
                  {QString::number(++number), u8(name), PinyinInitials(u8(name))});
    addStockAndLines();
    schema::migrate(db());
    ASSERT_EQ(schema::version(db()), schema::kCurrentVersion);
    EXPECT_EQ(FillShortCodeVariants(db()), 4);
    EXPECT_EQ(FillShortCodeVariants(db()), 0);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 简拼备选 FROM spb WHERE 商品名称 = '一行'")).toString(), QStringLiteral(",YH,"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM spb WHERE 简拼备选 = ''")).toInt(), 2);
    expectCases();
}

KW_BOTH_ENGINES(ShortCodeSearchTest);

} // namespace
