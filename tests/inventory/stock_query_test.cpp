// The stock query: which rows each filter shows, their values and alarm marks, and the
// movement totals of one product.
#include "support/store_fixture.h"
#include "data/database.h"
#include "inventory/stock_query.h"

using namespace kw;

namespace {

Money yuan(double y) { return Money::fromDouble(y); }

class StockQueryTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES ('冷库')"));
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('酒水'), ('凉菜')"));
        // P1 tracked, alarm at 5; P2 not tracked, so never an alarm; P3 tracked, alarm at 0.
        product("P1", "啤酒", "PJ", "酒水", "是", 5);
        product("P2", "可乐", "KL", "酒水", "否", 100);
        product("P3", "拍黄瓜", "PHG", "凉菜", "是", 0);
        // PJ's number is P1's pinyin: a number match wins over a pinyin match.
        product("PJ", "果汁", "GZ", "酒水", "是", 0);
        stock("P1", "啤酒", "PJ", "酒水", 2.5, 3, 7.5);
        stock("P2", "可乐", "KL", "酒水", 1, 50, 50);
        stock("P3", "拍黄瓜", "PHG", "凉菜", 4, -1, -4);
        stock("PJ", "果汁", "GZ", "酒水", 0.5, 10, 5);
        place("P1", "总仓库", 2.5, 1);
        place("P1", "冷库", 2.5, 6);
        place("P3", "冷库", 4, 2);
    }
    void product(const char* no, const char* name, const char* code, const char* category, const char* tracked, double alarm) {
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 是否计算, 报警库存) VALUES (?, ?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(no), QString::fromUtf8(name), QString::fromUtf8(code), QString::fromUtf8(category),
                   QString::fromUtf8(tracked), alarm});
    }
    void stock(const char* no, const char* name, const char* code, const char* category, double price, double qty, double value) {
        db().exec(QStringLiteral("INSERT INTO kcb (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 库存金额) "
                                 "VALUES (?, ?, ?, ?, '瓶', ?, ?, ?)"),
                  {QString::fromUtf8(category), QString::fromUtf8(no), QString::fromUtf8(name), QString::fromUtf8(code),
                   yuan(price).toDb(), qty, yuan(value).toDb()});
    }
    void place(const char* no, const char* warehouse, double price, double qty) {
        const Row r = db().query(QStringLiteral("SELECT 商品类型, 商品名称, 商品简拼 FROM kcb WHERE 商品编号 = ?"), {QString::fromUtf8(no)}).first();
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品类型, 商品编号, 商品名称, 商品简拼, 商品单位, 商品单价, 库存数量, 仓库名称) "
                                 "VALUES (?, ?, ?, ?, '瓶', ?, ?, ?)"),
                  {r.text(u"商品类型"), QString::fromUtf8(no), r.text(u"商品名称"), r.text(u"商品简拼"), yuan(price).toDb(), qty,
                   QString::fromUtf8(warehouse)});
    }
    QStringList numbers(const StockFilter& f) {
        QStringList out;
        for (const StockLine& l : StockQuery(db()).lines(f)) out << l.productNo;
        return out;
    }
    // The same rows read a window of `window` at a time, as the screen's grid reads them.
    QStringList pagedNumbers(const StockFilter& f, int window) {
        QStringList out;
        StockPage p{{}, true};
        for (qint64 after = 0; p.more; after = p.lines.last().id) {
            p = StockQuery(db()).page(f, after, window);
            for (const StockLine& l : p.lines) out << l.productNo;
            if (p.lines.isEmpty()) break;
        }
        return out;
    }
};

TEST_P(StockQueryTest, FiltersPickTableWarehouseCategoryAndTheFirstMatchingColumn) {
    struct Case { const char* warehouse; const char* category; const char* text; const char* expected; bool alarms = false; };
    const Case cases[] = {
        {"全部仓库", "所有类别", "", "P1 P2 P3 PJ"},
        {"全部仓库", "酒水", "", "P1 P2 PJ"},
        {"冷库", "所有类别", "", "P1 P3"},
        {"冷库", "凉菜", "", "P3"},
        {"总仓库", "所有类别", "", "P1"},
        {"全部仓库", "所有类别", "可乐", "P2"},          // by name
        {"全部仓库", "所有类别", "PHG", "P3"},           // by pinyin
        {"全部仓库", "所有类别", "PJ", "PJ"},            // a number match is tried first
        {"全部仓库", "凉菜", "可乐", ""},                // the category still applies
        {"冷库", "所有类别", "可乐", ""},                // no stock row in that warehouse
        {"全部仓库", "所有类别", "啤", ""},              // exact matches only
        {"全部仓库", "所有类别", "' OR 1=1 --", ""},     // a value, never SQL
        {"全部仓库", "所有类别", "", "P1 P3", true},      // "报警商品"
        {"全部仓库", "酒水", "", "P1", true},
        {"冷库", "所有类别", "", "", true},               // 6 ≥ 5 and 2 ≥ 0 there
        {"总仓库", "所有类别", "", "P1", true},           // 1 < 5 there (one warehouse's count has a plan of its own)
        {"全部仓库", "所有类别", "P2", "", true},         // the text picks the rows, the alarm keeps none
    };
    for (const Case& c : cases) {
        const StockFilter f{QString::fromUtf8(c.warehouse), QString::fromUtf8(c.category), QString::fromUtf8(c.text), c.alarms};
        const QString expected = QString::fromUtf8(c.expected);
        const std::string at = std::string(c.warehouse) + " / " + c.category + " / " + c.text + (c.alarms ? " / 报警" : "");
        EXPECT_EQ(numbers(f).join(u' '), expected) << at;
        // Windows of one and of two rows continue where the last ended, and the count agrees.
        EXPECT_EQ(pagedNumbers(f, 1).join(u' '), expected) << at;
        EXPECT_EQ(pagedNumbers(f, 2).join(u' '), expected) << at;
        EXPECT_EQ(StockQuery(db()).count(f), expected.isEmpty() ? 0 : expected.count(u' ') + 1) << at;
    }
}

TEST_P(StockQueryTest, AWindowSaysWhetherRowsFollow) {
    StockQuery q(db());
    const StockPage first = q.page({}, 0, 3);
    ASSERT_EQ(first.lines.size(), 3);
    EXPECT_TRUE(first.more);
    const StockPage rest = q.page({}, first.lines.last().id, 3);
    ASSERT_EQ(rest.lines.size(), 1);
    EXPECT_EQ(rest.lines[0].productNo, QStringLiteral("PJ"));
    EXPECT_FALSE(rest.more);
    EXPECT_FALSE(q.page({}, 0, 4).more) << "exactly a window full";
}

TEST_P(StockQueryTest, ValuesAndAlarmMarks) {
    const QList<StockLine> all = StockQuery(db()).lines({});
    ASSERT_EQ(all.size(), 4);
    // Over all warehouses the value is the stored one; tracked products below their alarm are marked.
    EXPECT_EQ(all[0].stockValue, yuan(7.5));
    EXPECT_TRUE(all[0].alarm) << "3 < 5";
    EXPECT_FALSE(all[1].alarm) << "not tracked";
    EXPECT_TRUE(all[2].alarm) << "-1 < 0";
    EXPECT_FALSE(all[3].alarm) << "10 ≥ 0";
    // In one warehouse the value is price × that warehouse's quantity and the alarm looks at it.
    const QList<StockLine> cold = StockQuery(db()).lines({QStringLiteral("冷库")});
    ASSERT_EQ(cold.size(), 2);
    EXPECT_EQ(cold[0].stockValue, yuan(15));
    EXPECT_FALSE(cold[0].alarm) << "6 ≥ 5";
    EXPECT_EQ(cold[1].stockValue, yuan(8));
    EXPECT_EQ(cold[1].stockQty, 2);
    // A product deleted since keeps its stock row, without an alarm.
    db().exec(QStringLiteral("DELETE FROM spb WHERE 商品编号 = 'P1'"));
    EXPECT_FALSE(StockQuery(db()).lines({}).at(0).alarm);
}

TEST_P(StockQueryTest, ChoicesListTheFixedEntriesFirst) {
    StockQuery q(db());
    EXPECT_EQ(q.warehouseChoices(), (QStringList{QStringLiteral("全部仓库"), QStringLiteral("总仓库"), QStringLiteral("冷库")}));
    EXPECT_EQ(q.categoryChoices(), (QStringList{QStringLiteral("所有类别"), QStringLiteral("套餐"), QStringLiteral("消耗品"),
                                                QStringLiteral("酒水"), QStringLiteral("凉菜")}));
}

TEST_P(StockQueryTest, MovementsSumEveryDocumentAndSaleOfTheName) {
    auto line = [&](const char* table, const char* qtyColumn, const char* name, double q, double amount) {
        db().exec(QStringLiteral("INSERT INTO %1 (商品名称, %2, %3) VALUES (?, ?, ?)")
                      .arg(QString::fromUtf8(table), QString::fromUtf8(qtyColumn),
                           QString::fromUtf8(std::string_view(table) == "zdxx" || std::string_view(table) == "xfb" ? "消费金额" : "合计金额")),
                  {QString::fromUtf8(name), q, yuan(amount).toDb()});
    };
    line("cgxx", "采购数量", "啤酒", 10, 50);
    line("cgxx", "采购数量", "啤酒", 10, 70);
    line("cgxx", "采购数量", "可乐", 99, 99);      // another product
    line("thxx", "退货数量", "啤酒", 2, 12);
    line("dbxx", "调拨数量", "啤酒", 0.5, 3);
    line("xhck", "出库数量", "啤酒", 1, 6);
    line("zdxx", "消费数量", "啤酒", 3, 30);       // settled bills
    line("xfb", "消费数量", "啤酒", 2, 20);        // an open table
    const ProductMovements m = StockQuery(db()).movements(QStringLiteral("啤酒"));
    EXPECT_EQ(m.purchased, 20);
    EXPECT_EQ(m.purchasedAmount, yuan(120));
    EXPECT_EQ(m.returned, 2);
    EXPECT_EQ(m.returnedAmount, yuan(12));
    EXPECT_EQ(m.transferred, 0.5);
    EXPECT_EQ(m.transferredAmount, yuan(3));
    EXPECT_EQ(m.issued, 1);
    EXPECT_EQ(m.issuedAmount, yuan(6));
    EXPECT_EQ(m.sold, 5);
    EXPECT_EQ(m.soldAmount, yuan(50));
    const ProductMovements none = StockQuery(db()).movements(QStringLiteral("无此商品"));
    EXPECT_EQ(none.purchased, 0);
    EXPECT_TRUE(none.soldAmount.isZero());
}

} // namespace

KW_BOTH_ENGINES(StockQueryTest);
