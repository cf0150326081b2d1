// The demo restaurant: a consistent store on both engines, refused on a store in use.
#include "support/store_fixture.h"
#include "data/password.h"

#include <QRegularExpression>
#include <algorithm>
#include <QSet>
#include <map>
#include "demo/demo_data.h"
#include "data/clock.h"
#include "data/money.h"

using namespace kw;

namespace {

// Checks the demo data generators against a fixed clock, 2024-05-20 19:30, so expiry and history
// dates are tested against a known day. DemoData runs each TEST_P on both engines, and its two
// helpers hold the checks shared between tests. expectConsistentCatalog checks products, stock,
// set meals, commissions and members. expectTablesInKnownAreasAndModes checks each table's area
// and billing mode. Tests fill the store with FillDemoRestaurant or FillBigCatalog and then call
// the helpers. ReadsTheCommandLine is a plain TEST with no store; it checks ParseDemoRequest
// alone.
const QDateTime kNow(QDate(2024, 5, 20), QTime(19, 30));

class DemoData : public kwtest::StoreTest {
protected:
    // The base SetUp must run before the clock is replaced, and TearDown undoes the steps in
    // reverse, so later tests see the default clock again.
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        setClock([] { return kNow; });
    }
    void TearDown() override {
        setClock(nullptr);
        kwtest::StoreTest::TearDown();
    }
    // Builds the query by joining strings, so it is only fit for the fixed table names used in
    // this file.
    qint64 count(const QString& table) {
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toLongLong();
    }
    void expectConsistentCatalog();
    void expectTablesInKnownAreasAndModes();
};
KW_BOTH_ENGINES(DemoData);

// The CJK Unified Ideographs block; a product name with a Latin letter, digit or space fails the
// check.
bool isHan(QChar c) { return c.unicode() >= 0x4E00 && c.unicode() <= 0x9FFF; }

// Lists of 类别 and 单位 come from splb and dwb, plus 套餐 and 消耗品, which need no row there. byNumber
// keeps each product row so later sections can check a set-meal part or commission row against its
// product.
void DemoData::expectConsistentCatalog() {
    const RowSet products = db().query(QStringLiteral("SELECT * FROM spb ORDER BY ID"));
    ASSERT_FALSE(products.isEmpty());
    QSet<QString> names, numbers;
    QHash<QString, Row> byNumber;
    QSet<QString> categories{QStringLiteral("套餐"), QStringLiteral("消耗品")}, units;
    for (const Row r : db().query(QStringLiteral("SELECT 商品类别 FROM splb"))) categories << r.text(u"商品类别");
    for (const Row r : db().query(QStringLiteral("SELECT 商品单位 FROM dwb"))) units << r.text(u"商品单位");
    for (const Row p : products) {
        const QString name = p.text(QStringLiteral("商品名称"));
        const QString code = p.text(QStringLiteral("商品简拼"));
        SCOPED_TRACE(name.toStdString());
        EXPECT_TRUE(std::all_of(name.begin(), name.end(), isHan));
        // Each Han character in the name has exactly one initial, so a four-character name such as
        // 青岛啤酒 needs a four-letter code such as QDPJ.
        EXPECT_EQ(code.size(), name.size()) << code.toStdString();
        EXPECT_TRUE(std::all_of(code.begin(), code.end(), [](QChar c) { return c >= u'A' && c <= u'Z'; })) << code.toStdString();
        EXPECT_FALSE(names.contains(name));
        names << name;
        numbers << p.text(QStringLiteral("商品编号"));
        byNumber.insert(p.text(QStringLiteral("商品编号")), p);
        EXPECT_EQ(p.text(QStringLiteral("编号类型")), QStringLiteral("*"));
        EXPECT_TRUE(categories.contains(p.text(QStringLiteral("商品类别"))));
        EXPECT_TRUE(units.contains(p.text(QStringLiteral("商品单位"))));
        const double ratio = p.number(QStringLiteral("打折比例"));
        // A discounted product has a ratio strictly between 0 and 1, for example 0.88; any other
        // product must keep exactly 1.0, so a 0 or a 1 on a discounted row fails.
        if (p.text(QStringLiteral("是否打折")) == u"是") {
            EXPECT_TRUE(ratio > 0 && ratio < 1) << ratio;
        } else {
            EXPECT_EQ(ratio, 1.0);
        }
    }
    // Automatic numbering: "1".."n" with nothing left out.
    for (int i = 1; i <= products.size(); ++i) EXPECT_TRUE(numbers.contains(QString::number(i))) << i;

    // Stock of every tracked product in the ledger and in 总仓库, valued at its average price.
    const RowSet stock = db().query(QStringLiteral(
        "SELECT s.商品编号, s.是否计算, s.成本单价, k.商品单价 AS 台账单价, k.库存数量 AS 台账数量, k.库存金额, k.ID AS 台账ID, "
        "w.商品单价 AS 仓库单价, w.库存数量 AS 仓库数量, w.ID AS 仓库ID "
        "FROM spb s LEFT JOIN kcb k ON k.商品编号 = s.商品编号 "
        "LEFT JOIN kcbxx w ON w.商品编号 = s.商品编号 AND w.仓库名称 = '总仓库'"));
    // Counts the tracked products so that a catalog with nothing marked 是否计算 fails instead of
    // passing with an empty loop.
    int tracked = 0;
    for (const Row r : stock) {
        SCOPED_TRACE(r.text(u"商品编号").toStdString());
        // Untracked products must have no kcb row at all; the LEFT JOIN leaves 台账ID null for them.
        if (r.text(u"是否计算") != u"是") {
            EXPECT_TRUE(r.isNull(u"台账ID"));
            continue;
        }
        ++tracked;
        // A tracked product needs both the kcb ledger row and the 总仓库 row of kcbxx; ASSERT stops
        // this product's checks, since the comparisons below would read nulls.
        ASSERT_FALSE(r.isNull(u"台账ID"));
        ASSERT_FALSE(r.isNull(u"仓库ID"));
        const Money price = Money::fromDb(r.value(u"台账单价"));
        const double qty = r.number(u"台账数量");
        EXPECT_EQ(price, Money::fromDb(r.value(u"成本单价")));
        // The ledger value is price times quantity, for example 5.00 × 30 = 150.00. The warehouse
        // row must repeat the same price and quantity.
        EXPECT_EQ(Money::fromDb(r.value(u"库存金额")), price.times(qty));
        EXPECT_EQ(Money::fromDb(r.value(u"仓库单价")), price);
        EXPECT_EQ(r.number(u"仓库数量"), qty);
    }
    EXPECT_GT(tracked, 0);

    // Set meals: untracked, priced and costed as the sum of their components, at least one tracked.
    int setMeals = 0;
    for (const Row p : products) {
        if (p.text(QStringLiteral("商品类别")) != u"套餐") continue;
        ++setMeals;
        SCOPED_TRACE(p.text(QStringLiteral("商品名称")).toStdString());
        EXPECT_EQ(p.text(QStringLiteral("是否计算")), QStringLiteral("否"));
        // Parts are found through the set meal's own 商品编号, and each part row must exist in
        // byNumber, so a part naming a missing product stops the check.
        const RowSet parts = db().query(QStringLiteral("SELECT 商品编号, 销售单价, 成本单价, 数量, 是否计算 FROM tccf WHERE 套餐编号 = ?"),
                                        {p.text(QStringLiteral("商品编号"))});
        ASSERT_FALSE(parts.isEmpty());
        Money price, cost;
        int trackedParts = 0;
        for (const Row c : parts) {
            ASSERT_TRUE(byNumber.contains(c.text(u"商品编号")));
            const Row component = byNumber.value(c.text(u"商品编号"));
            // A set meal may not contain another set meal, so a meal's price is one level of sums.
            EXPECT_NE(component.text(QStringLiteral("商品类别")), QStringLiteral("套餐"));
            EXPECT_EQ(Money::fromDb(c.value(u"销售单价")), Money::fromDb(component.value(QStringLiteral("销售单价"))));
            EXPECT_EQ(Money::fromDb(c.value(u"成本单价")), Money::fromDb(component.value(QStringLiteral("成本单价"))));
            EXPECT_EQ(c.text(u"是否计算"), component.text(QStringLiteral("是否计算")));
            EXPECT_GT(c.value(u"数量").toDouble(), 0);
            // For example, parts 2 × 5.00 and 1 × 3.00 give a meal price of 13.00; cost is summed
            // the same way from the parts' 成本单价.
            price += Money::fromDb(c.value(u"销售单价")).times(c.value(u"数量").toDouble());
            cost += Money::fromDb(c.value(u"成本单价")).times(c.value(u"数量").toDouble());
            if (c.text(u"是否计算") == u"是") ++trackedParts;
        }
        EXPECT_EQ(Money::fromDb(p.value(QStringLiteral("销售单价"))), price);
        EXPECT_EQ(Money::fromDb(p.value(QStringLiteral("成本单价"))), cost);
        EXPECT_GE(trackedParts, 1);
    }
    EXPECT_GE(setMeals, 1);

    // Commission rows name a product that earns commission and a known employee; every such
    // product pays the serving waiter.
    QSet<QString> employees{QStringLiteral("DB0000")};
    // DB0000 is accepted as an employee without a ygb row; commission rows with this number mark
    // the products that pay the serving waiter.
    for (const Row r : db().query(QStringLiteral("SELECT 员工编号 FROM ygb"))) employees << r.text(u"员工编号");
    QSet<QString> paysWaiter;
    for (const Row r : db().query(QStringLiteral("SELECT 商品编号, 员工编号 FROM ygtc"))) {
        ASSERT_TRUE(byNumber.contains(r.text(u"商品编号")));
        EXPECT_EQ(byNumber.value(r.text(u"商品编号")).text(QStringLiteral("是否提成")), QStringLiteral("是"));
        EXPECT_TRUE(employees.contains(r.text(u"员工编号"))) << r.text(u"员工编号").toStdString();
        if (r.text(u"员工编号") == u"DB0000") paysWaiter << r.text(u"商品编号");
    }
    // The reverse check: every product with 是否提成 = 是 needs a DB0000 row in ygtc.
    for (const Row p : products) {
        if (p.text(QStringLiteral("是否提成")) == u"是") {
            EXPECT_TRUE(paysWaiter.contains(p.text(QStringLiteral("商品编号"))));
        }
    }

    // Members: a known type, a hashed password exactly when one is asked, expiry ahead.
    QSet<QString> types;
    for (const Row r : db().query(QStringLiteral("SELECT 会员类型 FROM hydj"))) types << r.text(u"会员类型");
    const RowSet members = db().query(QStringLiteral("SELECT * FROM hyb"));
    EXPECT_FALSE(members.isEmpty());
    for (const Row m : members) {
        SCOPED_TRACE(m.text(QStringLiteral("会员编号")).toStdString());
        EXPECT_TRUE(types.contains(m.text(QStringLiteral("会员类型"))));
        const bool usesPassword = m.text(QStringLiteral("是否使用密码")) == u"是";
        // Card passwords are stored as hashes, never as the six digits themselves.
        EXPECT_EQ(password::isHash(m.text(QStringLiteral("密码"))), usesPassword);
        if (!usesPassword) { EXPECT_TRUE(m.text(QStringLiteral("密码")).isEmpty()); }
        if (m.text(QStringLiteral("启动失效日期")) == u"是") {
            // Compared as text, so this relies on 失效日期 and todayText() using the same fixed-width
            // date form.
            EXPECT_GT(m.text(QStringLiteral("失效日期")), todayText());
        }
        // Only 存储卡 members may carry a balance; every other card type must show zero.
        if (m.text(QStringLiteral("卡类型")) != u"存储卡") {
            EXPECT_TRUE(Money::fromDb(m.value(QStringLiteral("存储卡余额"))).isZero());
        }
    }
}

// 房台免费 is accepted without a jflx row. The LEFT JOIN leaves ID null for a table whose 餐台区域 names
// no qyb area.
void DemoData::expectTablesInKnownAreasAndModes() {
    QSet<QString> modes{QStringLiteral("房台免费")};
    for (const Row r : db().query(QStringLiteral("SELECT name FROM jflx"))) modes << r.text(u"name");
    const RowSet tables = db().query(QStringLiteral("SELECT t.餐台编号, t.计费方式, t.座位数, q.ID FROM ctb t "
                                                     "LEFT JOIN qyb q ON q.区域名称 = t.餐台区域"));
    int charged = 0;
    for (const Row t : tables) {
        SCOPED_TRACE(t.text(u"餐台编号").toStdString());
        EXPECT_FALSE(t.value(u"ID").isNull());
        EXPECT_TRUE(modes.contains(t.text(u"计费方式")));
        EXPECT_GT(t.value(u"座位数").toInt(), 0);
        // At least one table must use a charged mode; all-free tables would leave jflx untested.
        if (t.text(u"计费方式") != u"房台免费") ++charged;
    }
    EXPECT_GT(charged, 0);
}

// The default fill has 40 free tables, each with no guests, no amount, no open time and no waiter.
// It writes no order lines (xfb) and no bills (zdb).
TEST_P(DemoData, DefaultRestaurantIsConsistent) {
    FillDemoRestaurant(db());

    EXPECT_EQ(count(QStringLiteral("ctb")), 40);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM ctb WHERE 餐台状态 = '可用' AND 宾客人数 = 0 AND 消费金额 = 0 "
                                         "AND 开台时间 = '' AND 服务员 = ''")).toLongLong(), 40);
    expectTablesInKnownAreasAndModes();
    EXPECT_EQ(count(QStringLiteral("xfb")), 0);
    EXPECT_EQ(count(QStringLiteral("zdb")), 0);
    expectConsistentCatalog();
}

// The command line: --demo, --history YEARS (1–10), or neither.
TEST(DemoRequest, ReadsTheCommandLine) {
    // bills is the expected scale.settledBills. The two good --history cases show 100000 bills per
    // year: 3 gives 300000 and 10 gives 1000000. Any other path arg such as --home is ignored.
    struct Case { QStringList args; bool wanted, history; int bills; const char* error; };
    const Case cases[] = {
        {{"kw"}, false, false, 0, ""},
        {{"kw", "--demo"}, true, false, 0, ""},
        {{"kw", "--home", "/x", "--history", "3"}, true, true, 300000, ""},
        {{"kw", "--history", "10", "--demo"}, true, true, 1000000, ""},
        {{"kw", "--history", "0"}, true, true, 0, "--history 需要 1 到 10 之间的年数"},
        {{"kw", "--history", "11"}, true, true, 0, "--history 需要 1 到 10 之间的年数"},
        {{"kw", "--history"}, true, true, 0, "--history 需要 1 到 10 之间的年数"},
        {{"kw", "--history", "x"}, true, true, 0, "--history 需要 1 到 10 之间的年数"},
    };
    for (const Case& c : cases) {
        const DemoRequest r = ParseDemoRequest(c.args);
        SCOPED_TRACE(c.args.join(u' ').toStdString());
        EXPECT_EQ(r.wanted, c.wanted);
        EXPECT_EQ(r.history, c.history);
        EXPECT_EQ(r.error, QString::fromUtf8(c.error));
        // The scale is only checked when parsing succeeds; for the refused cases, bills is 0 and
        // is not compared.
        if (r.error.isEmpty()) {
            EXPECT_EQ(r.scale.settledBills, c.bills);
        }
    }
}

TEST_P(DemoData, RefusesAStoreInUseAndWritesNothing) {
    // A refused scale must throw before writing anything. The counts after the next step show that
    // ctb holds only the one table inserted below.
    const DemoScale tooManyOpen{3, 0, 4, 1, 0};
    EXPECT_THROW(FillDemoRestaurant(db(), tooManyOpen), DbError);
    db().exec(QStringLiteral("INSERT INTO ctb (餐台编号) VALUES ('T1')"));
    try {
        FillDemoRestaurant(db());
        ADD_FAILURE() << "a store with a table was filled";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("数据库中已有营业数据，不能生成演示数据"));
    }
    // Counts show the refusal wrote nothing: ctb still holds only T1, and the catalog and areas
    // stay empty.
    EXPECT_EQ(count(QStringLiteral("ctb")), 1);
    EXPECT_EQ(count(QStringLiteral("spb")), 0);
    EXPECT_EQ(count(QStringLiteral("qyb")), 0);

    db().exec(QStringLiteral("DELETE FROM ctb"));
    FillDemoRestaurant(db());
    const QStringList tables{QStringLiteral("ctb"), QStringLiteral("qyb"), QStringLiteral("jflx"), QStringLiteral("spb"),
                             QStringLiteral("splb"), QStringLiteral("dwb"), QStringLiteral("tccf"), QStringLiteral("kcb"),
                             QStringLiteral("kcbxx"), QStringLiteral("cklb"), QStringLiteral("ygb"), QStringLiteral("ygtc"),
                             QStringLiteral("hydj"), QStringLiteral("hyb"), QStringLiteral("czb"), QStringLiteral("ghs")};
    // Takes counts from all 16 tables the fill touches; a second fill on the now filled store must
    // throw and leave every count unchanged.
    std::map<QString, qint64> before;
    for (const QString& t : tables) before[t] = count(t);
    EXPECT_THROW(FillDemoRestaurant(db()), DbError);
    for (const QString& t : tables) EXPECT_EQ(count(t), before[t]) << t.toStdString();
}

// The big store: the catalog and the member list topped up to the sizes asked for, over the
// demo restaurant or an empty store, consistent as the demo itself; asking again adds nothing.
TEST_P(DemoData, BigCatalogTopsUpCatalogAndMembers) {
    struct Step { bool demo; int products, members; };
    // Each step runs on the store left by the one before. Step one fills the demo and grows it to
    // 2000 products and 300 members. Step two grows the same store to 2600 and 320. Step three
    // clears all 16 tables first and builds 1200 and 50 from nothing.
    const Step steps[] = {{true, 2000, 300}, {true, 2600, 320}, {false, 1200, 50}};
    for (const Step& st : steps) {
        SCOPED_TRACE(std::to_string(st.products) + (st.demo ? " over the demo" : " on an empty store"));
        if (!st.demo) {
            for (const char* t : {"ctb", "qyb", "jflx", "spb", "splb", "dwb", "tccf", "kcb", "kcbxx", "cklb", "ygb",
                                  "ygtc", "hydj", "hyb", "czb", "ghs"})
                db().exec(QStringLiteral("DELETE FROM ") + QString::fromLatin1(t));
        } else if (count(QStringLiteral("ctb")) == 0) {
            FillDemoRestaurant(db());
        }
        FillBigCatalog(db(), st.products, st.members);
        EXPECT_EQ(count(QStringLiteral("spb")), st.products);
        EXPECT_EQ(count(QStringLiteral("hyb")), st.members);
        expectConsistentCatalog();
        // Every category of the tree has products; drinks are stocked, dishes are not.
        for (const Row c : db().query(QStringLiteral("SELECT 商品类别 FROM splb")))
            EXPECT_GT(db().scalar(QStringLiteral("SELECT COUNT(*) FROM spb WHERE 商品类别 = ?"), {c.text(u"商品类别")}).toInt(), 0)
                << c.text(u"商品类别").toStdString();
        // At least one set meal per 500 products, in integer division: 2000 needs 4, 2600 needs 5,
        // 1200 needs 2.
        EXPECT_GE(db().scalar(QStringLiteral("SELECT COUNT(*) FROM spb WHERE 商品类别 = '套餐'")).toInt(), st.products / 500);
        // More than one warehouse stock row per ten products, for example more than 200 for 2000.
        EXPECT_GT(count(QStringLiteral("kcbxx")), st.products / 10);
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM spb WHERE 商品类别 IN ('热菜', '凉菜', '海鲜') AND 是否计算 = '是'")).toInt(), 0);
        EXPECT_GT(count(QStringLiteral("czb")), 0);
        // Asking for one fewer must neither add nor remove rows; the counts stay at the sizes
        // asked for before.
        FillBigCatalog(db(), st.products - 1, st.members - 1);
        EXPECT_EQ(count(QStringLiteral("spb")), st.products);
        EXPECT_EQ(count(QStringLiteral("hyb")), st.members);
        // The generated recharges belong to no open shift.
        EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM czb WHERE JB = ?"), {false}).toInt(), 0);
    }
    // A negative product count is refused with DbError.
    EXPECT_THROW(FillBigCatalog(db(), -1, 0), DbError);
}

TEST_P(DemoData, ScaledFormOpensTablesAndSettlesHistory) {
    // The total passed to the callback must equal settledBills on every call.
    const DemoScale scale{60, 30, 7, 5, 250};
    // The progress of the settled bills: rising, and ending with all of them written.
    QList<qint64> reported;
    FillDemoRestaurant(db(), scale, [&](qint64 done, qint64 total) {
        EXPECT_EQ(total, scale.settledBills);
        reported << done;
    });
    // With 250 bills, there must be at least ten progress reports. The first report is 0 and the
    // last is the full count, and the values never decrease.
    ASSERT_GE(reported.size(), 10);
    EXPECT_EQ(reported.first(), 0);
    EXPECT_EQ(reported.last(), scale.settledBills);
    EXPECT_TRUE(std::is_sorted(reported.begin(), reported.end()));

    EXPECT_EQ(count(QStringLiteral("ctb")), 60);
    expectTablesInKnownAreasAndModes();
    expectConsistentCatalog();   // generated products included, stock after the open tables' orders

    // Open tables: their total is the sum of their lines, numbered 1..n, priced like order entry.
    QHash<QString, QList<Row>> linesOf;
    const RowSet lines = db().query(QStringLiteral("SELECT * FROM xfb ORDER BY ID"));
    for (const Row l : lines) linesOf[l.text(QStringLiteral("餐台编号"))] << l;
    // The join matches 员工编号 and also requires the employee's name to equal 服务员, so a waiter name
    // that does not match yields a null 员工姓名.
    const RowSet open = db().query(QStringLiteral("SELECT t.餐台编号, t.消费金额, t.宾客人数, t.开台时间, y.员工姓名 FROM ctb t "
                                                   "LEFT JOIN ygb y ON y.员工编号 = t.员工编号 AND y.员工姓名 = t.服务员 "
                                                   "WHERE t.餐台状态 = '占用'"));
    ASSERT_EQ(open.size(), scale.openBills);
    EXPECT_EQ(linesOf.size(), scale.openBills);   // free tables have no lines
    for (const Row t : open) {
        SCOPED_TRACE(t.text(u"餐台编号").toStdString());
        EXPECT_GT(t.value(u"宾客人数").toInt(), 0);
        EXPECT_FALSE(t.value(u"员工姓名").isNull());
        // Compared as text in the yyyy-MM-dd HH:mm:ss form, so no table may have been opened after
        // the fixed clock time.
        EXPECT_LE(t.text(u"开台时间"), kNow.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        const QList<Row> own = linesOf.value(t.text(u"餐台编号"));
        ASSERT_EQ(own.size(), scale.linesPerBill);
        Money total;
        QStringList ids;
        for (const Row& l : own) {
            ids << l.text(QStringLiteral("点菜ID"));
            const Money price = Money::fromDb(l.value(QStringLiteral("商品单价")));
            const double qty = l.number(QStringLiteral("消费数量"));
            const double ratio = l.number(QStringLiteral("打折比例"));
            const Money amount = Money::fromDb(l.value(QStringLiteral("消费金额")));
            const Money gross = Money::fromDb(l.value(QStringLiteral("毛盈利")));
            const Money cost = Money::fromDb(l.value(QStringLiteral("成本金额")));
            // The amount is rounded to the fen, for example 12.50 × 3 × 0.88 = 33.00.
            EXPECT_EQ(amount, Money::fromDouble(price.toDouble() * qty * ratio).roundedToFen());
            // The discount plus gross equals the undiscounted amount, so in the 37.50 example
            // gross 33.00 leaves 4.50 off.
            EXPECT_EQ(Money::fromDb(l.value(QStringLiteral("优惠金额"))) + gross, price.times(qty));
            EXPECT_EQ(cost, Money::fromDb(l.value(QStringLiteral("成本单价"))).times(qty));
            EXPECT_EQ(Money::fromDb(l.value(QStringLiteral("净盈利"))), gross - cost);
            EXPECT_EQ(l.text(QStringLiteral("仓库名称")), QStringLiteral("总仓库"));
            total += amount;
        }
        QStringList expectedIds;
        for (int i = 1; i <= scale.linesPerBill; ++i) expectedIds << QString::number(i);
        EXPECT_EQ(ids, expectedIds);
        EXPECT_EQ(Money::fromDb(t.value(u"消费金额")), total);
    }

    // History: each bill's amount is the sum of its lines; numbers carry the settlement date
    // and a serial counting from 0001 per day; all within the last two years.
    QHash<QString, Money> lineSums;
    // Sums the line amounts of each bill number; a bill number with no lines would shrink lineSums
    // and break the size check below.
    for (const Row r : db().query(QStringLiteral("SELECT 结账单号, 消费金额 FROM zdxx")))
        lineSums[r.text(u"结账单号")] += Money::fromDb(r.value(u"消费金额"));
    const RowSet bills = db().query(QStringLiteral("SELECT * FROM zdb"));
    ASSERT_EQ(bills.size(), scale.settledBills);
    EXPECT_EQ(lineSums.size(), scale.settledBills);   // no bill without lines, no stray lines
    // For example, serial 3 on 2023-06-01 is JZ202306010003: the date with its dashes removed,
    // then a four-digit serial.
    const QRegularExpression number(QStringLiteral("^JZ(\\d{8})(\\d{4})$"));
    QHash<QString, QList<int>> serials;
    // first starts at 9999, above any date string, and last starts empty, below any date string,
    // so the first bill sets both.
    QString first = QStringLiteral("9999"), last;
    for (const Row b : bills) {
        const QString no = b.text(QStringLiteral("结账单号"));
        SCOPED_TRACE(no.toStdString());
        const QString date = b.text(QStringLiteral("结算日期"));
        const auto m = number.match(no);
        ASSERT_TRUE(m.hasMatch());
        EXPECT_EQ(m.captured(1), QString(date).remove(QLatin1Char('-')));
        serials[date] << m.captured(2).toInt();
        first = qMin(first, date);
        last = qMax(last, date);
        // Paid, or still owed on credit with nothing received yet.
        const bool owed = b.text(QStringLiteral("结账状态")) == QStringLiteral("未结账单");
        if (owed) {
            EXPECT_EQ(b.text(QStringLiteral("结账方式")), QStringLiteral("挂账"));
        } else {
            EXPECT_EQ(b.text(QStringLiteral("结账状态")), QStringLiteral("已结账单"));
        }
        const Money amount = Money::fromDb(b.value(QStringLiteral("消费金额")));
        EXPECT_EQ(amount, lineSums.value(no));
        const Money due = Money::fromDb(b.value(QStringLiteral("应收金额")));
        // The amount due is the consumption plus the minimum-spend shortfall plus the room fee.
        // The amount received is that less the 抹零 rounding and the voucher, or zero for a bill
        // still owed.
        EXPECT_EQ(due, amount + Money::fromDb(b.value(QStringLiteral("最低消费差额"))) + Money::fromDb(b.value(QStringLiteral("房间费"))));
        EXPECT_EQ(Money::fromDb(b.value(QStringLiteral("实收金额"))),
                  owed ? Money() : due - Money::fromDb(b.value(QStringLiteral("抹零金额"))) - Money::fromDb(b.value(QStringLiteral("代金券"))));
    }
    // After sorting, the serials of each day must be 1, 2, … n with no gap or duplicate.
    for (auto it = serials.begin(); it != serials.end(); ++it) {
        std::sort(it->begin(), it->end());
        for (int i = 0; i < it->size(); ++i) EXPECT_EQ(it->at(i), i + 1) << it.key().toStdString();
    }
    const QDate today = kNow.date();
    // The earliest bill falls 700 to 730 days before 2024-05-20. The latest falls within the 30
    // days before it, and never on the day itself.
    EXPECT_GE(first, today.addDays(-730).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_LE(first, today.addDays(-700).toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_LT(last, today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_GE(last, today.addDays(-30).toString(QStringLiteral("yyyy-MM-dd")));
}

} // namespace
