// The product catalog on both engines: numbering, the checks of add and modify, delete
// refusals, set meals, categories and units, discounts and commissions.
#include "support/store_fixture.h"

#include <barrier>
#include <thread>
#include "backoffice/catalog.h"
#include "data/database.h"
#include "data/schema.h"

using namespace kw;

namespace {

Money yuan(const char* s) { bool ok = false; return Money::parse(QString::fromUtf8(s), &ok); }
QString u8(const char* s) { return QString::fromUtf8(s); }

class CatalogTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // When the base SetUp skipped the test or failed fatally there is no usable store, so the
        // inserts into splb and dwb must not run.
        if (IsSkipped() || HasFatalFailure()) return;
        // Gives the helpers' default category 热菜 and the unit 份 a row each, plus a second category
        // and unit, so tests have something to switch to or clash with.
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('热菜'), ('酒水')"));
        db().exec(QStringLiteral("INSERT INTO dwb (商品单位) VALUES ('份'), ('瓶')"));
    }
    // Always uses the unit 份 and leaves manualNumber at its default, so a product saved from this
    // input gets an automatic number unless the caller turns manual numbering on.
    ProductInput input(const char* name, const char* category = "热菜", const char* cost = "2", const char* price = "5") {
        ProductInput in;
        in.name = u8(name);
        in.category = u8(category);
        in.unit = QStringLiteral("份");
        in.costPrice = yuan(cost);
        in.salePrice = yuan(price);
        return in;
    }
    // Each call uses its own Catalog. A refusal is only a non-fatal failure carrying the message,
    // and the returned number is then an empty QString, so the calling test goes on.
    QString add(const char* name, const char* category = "热菜", const char* cost = "2", const char* price = "5") {
        auto r = Catalog(db()).addProduct(input(name, category, cost, price), {});
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
        return r.refused() ? QString() : *r;
    }
    // Reads the stored product back, so cost, sale price and unit match what Catalog holds. The
    // optional is dereferenced unchecked, so the number must exist. Components compared later are
    // built here on both sides.
    Component component(const QString& number, double qty) {
        const rec::Product p = *Catalog(db()).product(number);
        return {p.productNo, p.productName, p.unit, p.costPrice, p.salePrice, qty, p.stockTracked ? toText(*p.stockTracked) : QString()};
    }
    // Takes the single value of a scalar query as an int; used for COUNT(*) checks.
    int count(const QString& sql, const QVariantList& params = {}) { return db().scalar(sql, params).toInt(); }
};

// One product exists first, so the clash cases have a number and a name to collide with. Each case
// is built to fail exactly one check, and the expected text, trailing spaces included, identifies
// that check.
TEST_P(CatalogTest, AddRefusesEachMissingOrClashingInputInOrder) {
    add("宫保鸡丁");
    const QList<Component> none;
    struct Case { const char* what; ProductInput in; QList<Component> parts; const char* message; };
    // The "  " case shows a typed number is trimmed before the empty check.
    auto manual = [](ProductInput in, const char* number) { in.manualNumber = true; in.number = u8(number); return in; };
    // Clears one QString field through a pointer-to-member, so one helper serves both category and
    // unit.
    auto without = [](ProductInput in, QString ProductInput::*field) { in.*field = QString(); return in; };
    ProductInput tooDear = input("天价菜");
    // 100,000,000 yuan is above the amount limit; name, category and unit are all filled, so only
    // the price check can refuse it.
    tooDear.salePrice = Money::fromYuan(100'000'000);
    // "001" clashes with the stored "1" because digit-only manual numbers lose their leading
    // zeros. " 宫保鸡丁 " clashes after trimming. Component "1" exists because the product added above
    // got the first automatic number.
    const Case cases[] = {
        {"manual number empty", manual(input("A"), "  "), none, "编号不能为空！  "},
        {"name empty", input("  "), none, "名称不能为空！  "},
        {"category empty", without(input("B"), &ProductInput::category), none, "类别没有选择！  "},
        {"unit empty", without(input("C"), &ProductInput::unit), none, "单位没有选择！  "},
        {"set meal without parts", input("D", "套餐"), none, "套餐没有添加成份！"},
        {"parts on a plain product", input("E"), {component("1", 1)}, "此商品为套餐！改变此类别请删除套餐成份"},
        {"number exists", manual(input("F"), "001"), none, "此商品编号或名称已经存在！"},
        {"name exists", input("宫保鸡丁"), none, "此商品编号或名称已经存在！"},
        {"name exists, manual", manual(input(" 宫保鸡丁 "), "X9"), none, "此商品编号或名称已经存在！"},
        {"price too large", tooDear, none, "金额过大！"},
    };
    for (const Case& c : cases) {
        auto r = Catalog(db()).addProduct(c.in, c.parts);
        EXPECT_EQ(r.message(), u8(c.message)) << c.what;
    }
    // Only the product added before the cases is in spb, so every refusal left nothing behind.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM spb")), 1);
}

// Digit-only manual numbers are stored without leading zeros and marked "*". Other manual numbers
// keep their trimmed text and are marked 手工. The next automatic number is one above the largest
// numeric number.
TEST_P(CatalogTest, NumbersFollowTheNumericMaximumAndKeepManualTexts) {
    Catalog c(db());
    // With no products yet, numbering starts at "1".
    EXPECT_EQ(c.nextAutomaticNumber(), QStringLiteral("1"));
    struct Case { const char* typed; const char* stored; const char* numbering; };
    const Case cases[] = {{"1", "1", "*"}, {"2", "2", "*"}, {"0010", "10", "*"}, {"A01", "A01", "手工"},
                          {" B-12 ", "B-12", "手工"}};
    int i = 0;
    for (const Case& k : cases) {
        // The names 品0 to 品4 are distinct, so no case can hit the name check.
        ProductInput in = input(QByteArray("品").append(QByteArray::number(i++)).constData());
        in.manualNumber = true;
        in.number = u8(k.typed);
        auto r = c.addProduct(in, {});
        ASSERT_FALSE(r.refused()) << r.message().toStdString();
        EXPECT_EQ(*r, u8(k.stored));
        EXPECT_EQ(c.product(*r)->numbering, u8(k.numbering));
    }
    EXPECT_EQ(c.nextAutomaticNumber(), QStringLiteral("11"));   // A01 and B-12 do not count
    // Automatic saves in a row give consecutive numbers.
    EXPECT_EQ(add("自动一"), QStringLiteral("11"));
    // After the stored numbers 1, 2 and 10, automatic numbering gave 11 and then 12.
    EXPECT_EQ(add("自动二"), QStringLiteral("12"));
    // A name with quotes is stored as typed.
    const QString quoted = QStringLiteral("老王's \"特制\" 100%_面");
    ProductInput q = input("x");
    q.name = quoted;
    auto r = c.addProduct(q, {});
    ASSERT_FALSE(r.refused());
    // % and _ are LIKE wildcards; the exact comparison shows they are kept as literal characters.
    EXPECT_EQ(c.product(*r)->productName, quoted);
}

// Two workstations show the same next number; both save and get distinct numbers.
TEST_P(CatalogTest, TwoStationsSavingAtOnceGetDistinctNumbers) {
    // Product 1 exists, so both stations see "2" as the next number.
    add("已有");
    Stores other = openAgain();
    // theirs works through the second connection from openAgain(), standing in for another
    // workstation.
    Catalog mine(db()), theirs(*other.main);
    EXPECT_EQ(mine.nextAutomaticNumber(), theirs.nextAutomaticNumber());
    auto a = theirs.addProduct(input("甲"), {});
    auto b = mine.addProduct(input("乙"), {});
    ASSERT_FALSE(a.refused());
    ASSERT_FALSE(b.refused());
    EXPECT_EQ(*a, QStringLiteral("2"));
    // mine also showed "2", but the number is taken at save time: it gets the next free number, 3,
    // and no clash.
    EXPECT_EQ(*b, QStringLiteral("3"));
    // A manual product that took the next automatic number is passed over too.
    ProductInput m = input("丙");
    m.manualNumber = true;
    m.number = QStringLiteral("4");
    ASSERT_FALSE(theirs.addProduct(m, {}).refused());
    // The manual "4" equals what would have come next, so the automatic save moves on to 5.
    EXPECT_EQ(*mine.addProduct(input("丁"), {}), QStringLiteral("5"));
}

// The same at the same moment, round after round: every save succeeds, no number twice.
TEST_P(CatalogTest, SimultaneousAutomaticSavesNeverCollide) {
    // Each thread has its own connection and saves 8 products. The expected result is the numbers
    // 1 to 16, each once, with no refusal and no DbError.
    constexpr int kEach = 8;
    std::barrier start(2);
    // Each thread writes only to its own index, so the lists need no lock.
    QStringList numbers[2], refusals[2];
    std::vector<std::thread> threads;
    for (int i = 0; i < 2; ++i) {
        // The names differ per station and per round, so a name clash can never cause a refusal
        // here.
        threads.emplace_back([&, i] {
            Stores station = openAgain();
            Catalog c(*station.main);
            // Both threads hold here until both have a connection, so their saves overlap.
            start.arrive_and_wait();
            for (int k = 0; k < kEach; ++k) {
                ProductInput in = input("x");
                in.name = QStringLiteral("站%1品%2").arg(i).arg(k);
                try {
                    auto r = c.addProduct(in, {});
                    if (!r.refused()) numbers[i] << *r;
                    else refusals[i] << r.message();
                } catch (const DbError& e) {
                    refusals[i] << e.message();
                }
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(refusals[0] + refusals[1], QStringList());
    QStringList all = numbers[0] + numbers[1];
    // A numeric sort is needed: as strings, "10" would sort before "2".
    std::sort(all.begin(), all.end(), [](const QString& a, const QString& b) { return a.toInt() < b.toInt(); });
    QStringList expected;
    for (int n = 1; n <= 2 * kEach; ++n) expected << QString::number(n);
    EXPECT_EQ(all, expected);
}

// Sums are weighted by quantity: cost 2×2.00 + 1×1.50 = 5.50 and sale 2×5.00 + 1×3.00 = 13.00. The
// default Component adds nothing to either sum.
TEST_P(CatalogTest, SetMealPricesAreTheSumsOfTheComponents) {
    const QString a = add("A", "热菜", "2.00", "5.00"), b = add("B", "热菜", "1.50", "3.00");
    const SetMealPrices p = setMealPrices({component(a, 2), component(b, 1), Component{}});
    EXPECT_EQ(p.cost, yuan("5.50"));
    EXPECT_EQ(p.sale, yuan("13.00"));
}

TEST_P(CatalogTest, SetMealIsSavedWithItsComponentsOrNotAtAll) {
    const QString a = add("A"), b = add("B");
    Catalog c(db());
    ProductInput meal = input("双人餐", "套餐", "0", "0");
    meal.stockTracked = true;   // never for a set meal
    // The second component insert fails: neither the product nor any component stays.
    db().injectFailures(1, 4);
    // The failure comes out as a DbError rather than a refusal. The counts that follow show that
    // the product row and every tccf row were rolled back together.
    EXPECT_THROW((void)c.addProduct(meal, {component(a, 2), component(b, 1)}), DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM spb WHERE 商品名称 = '双人餐'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tccf")), 0);

    // The same input then succeeds, so the failed attempt left nothing behind, such as a taken
    // name.
    auto r = c.addProduct(meal, {component(a, 2), component(b, 1)});
    ASSERT_FALSE(r.refused()) << r.message().toStdString();
    // stockTracked was set in the input, but a set meal is stored with No.
    EXPECT_EQ(c.product(*r)->stockTracked, YesNo::No);
    // The components come back in the order given, with their quantities.
    EXPECT_EQ(c.components(*r), (QList<Component>{component(a, 2), component(b, 1)}));
}

TEST_P(CatalogTest, SetMealOnAnOpenBillKeepsItsComponents) {
    const QString a = add("A"), b = add("B");
    Catalog c(db());
    const QString meal = *c.addProduct(input("套餐一", "套餐"), {component(a, 1)});
    // An xfb row naming the meal puts it on an open bill at table A1.
    db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品编号, 点菜ID) VALUES ('A1', ?, '1')"), {meal});

    ProductInput in = input("套餐一改", "套餐", "0", "9");
    EXPECT_EQ(c.modifyProduct(meal, in, {component(a, 1), component(b, 2)}).message(), QStringLiteral("此套餐正在消费中，不能修改套餐成份！"));
    // The refused modify changed nothing, not even the name.
    EXPECT_EQ(c.product(meal)->productName, QStringLiteral("套餐一"));
    // The same components: name and price may change.
    EXPECT_FALSE(c.modifyProduct(meal, in, {component(a, 1)}).refused());
    EXPECT_EQ(c.product(meal)->productName, QStringLiteral("套餐一改"));

    db().exec(QStringLiteral("DELETE FROM xfb"));
    // With the bill lines gone, the component list may change.
    EXPECT_FALSE(c.modifyProduct(meal, in, {component(a, 1), component(b, 2)}).refused());
    EXPECT_EQ(c.components(meal).size(), 2);
    // Turning it into a plain product while it has components is refused.
    EXPECT_EQ(c.modifyProduct(meal, input("套餐一改"), c.components(meal)).message(), QStringLiteral("此商品为套餐！改变此类别请删除套餐成份"));
}

TEST_P(CatalogTest, ModifyRefusesANameOfAnotherProduct) {
    const QString a = add("甲"), b = add("乙");
    Catalog c(db());
    // " 甲 " is trimmed and then clashes with product a.
    EXPECT_EQ(c.modifyProduct(b, input(" 甲 "), {}).message(), QStringLiteral("此商品编号或名称已经存在！"));
    EXPECT_EQ(c.modifyProduct(b, input(""), {}).message(), QStringLiteral("名称不能为空！  "));
    // Keeping its own name is not a clash with itself; category and price are updated.
    EXPECT_FALSE(c.modifyProduct(a, input("甲", "酒水", "3", "7"), {}).refused());
    EXPECT_EQ(c.product(a)->category, QStringLiteral("酒水"));
    EXPECT_EQ(c.product(a)->salePrice, yuan("7"));
    // A number with no product is refused rather than creating one.
    EXPECT_EQ(c.modifyProduct(QStringLiteral("77"), input("丙"), {}).message(), QStringLiteral("无商品修改！  "));
}

// Each case gets a new product and one blocker set up through a parameterized insert. Stock below
// zero blocks a delete just as stock above zero does. The last case removes the spb row directly,
// so delete finds nothing.
TEST_P(CatalogTest, DeleteRefusesStockOpenLinesAndComponents) {
    struct Case { const char* what; const char* setup; const char* message; };
    const Case cases[] = {
        {"stock in one warehouse only", "INSERT INTO kcbxx (商品编号, 库存数量, 仓库名称) VALUES (?, 2, '二号库')", "此商品库存不为零暂时不能删除！  "},
        {"stock over all warehouses", "INSERT INTO kcb (商品编号, 库存数量) VALUES (?, -1)", "此商品库存不为零暂时不能删除！  "},
        {"on an open bill", "INSERT INTO xfb (餐台编号, 商品编号, 点菜ID) VALUES ('A1', ?, '1')", "此商品正在消费中，暂时不能删除！"},
        {"a set-meal component", "INSERT INTO tccf (套餐编号, 商品编号, 数量) VALUES ('999', ?, 1)", "此商品是套餐成份，暂时不能删除！"},
        {"no such product", nullptr, "无商品删除！  "},
    };
    Catalog c(db());
    int i = 0;
    for (const Case& k : cases) {
        const QString number = add(QByteArray("品").append(QByteArray::number(i++)).constData());
        if (k.setup) db().exec(u8(k.setup), {number});
        else db().exec(QStringLiteral("DELETE FROM spb WHERE 商品编号 = ?"), {number});
        EXPECT_EQ(c.deleteProduct(number).message(), u8(k.message)) << k.what;
        // Only a blocked delete must leave the product in place; the missing-product case has none
        // to keep.
        if (k.setup) {
            EXPECT_TRUE(c.product(number).has_value()) << k.what;
        }
    }
    // Zero stock rows go with the product; a set meal takes its components along.
    const QString plain = add("可删"), part = add("成份");
    // Rows with zero stock in kcb and kcbxx do not block the delete and are removed with the
    // product.
    db().exec(QStringLiteral("INSERT INTO kcb (商品编号, 库存数量) VALUES (?, 0)"), {plain});
    db().exec(QStringLiteral("INSERT INTO kcbxx (商品编号, 库存数量, 仓库名称) VALUES (?, 0, '总仓库')"), {plain});
    EXPECT_FALSE(c.deleteProduct(plain).refused());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM kcb WHERE 商品编号 = ?"), {plain}) +
              count(QStringLiteral("SELECT COUNT(*) FROM kcbxx WHERE 商品编号 = ?"), {plain}), 0);
    const QString meal = *c.addProduct(input("套餐", "套餐"), {component(part, 1)});
    // Deleting the meal removes its tccf rows, so part is no longer a component and its delete
    // then succeeds.
    EXPECT_FALSE(c.deleteProduct(meal).refused());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM tccf WHERE 套餐编号 = ?"), {meal}), 0);
    EXPECT_FALSE(c.deleteProduct(part).refused());
}

// "kl" finds only 可乐 through its short code, although KL酒's name also holds KL. This shows that
// the order of the fields decides which product is found.
TEST_P(CatalogTest, SearchLooksInShortCodeThenNameThenNumber) {
    ProductInput a = input("可乐");
    a.shortCode = QStringLiteral("KL");
    ProductInput b = input("KL酒");   // its name holds "KL", its short code does not
    b.shortCode = QStringLiteral("JJ");
    ProductInput d = input("零度Cola");   // Latin in a name: found in any case
    d.shortCode = QStringLiteral("ldc");     // stored upper-case
    Catalog c(db());
    const QString na = *c.addProduct(a, {});
    (void)*c.addProduct(b, {});
    const QString nd = *c.addProduct(d, {});
    EXPECT_EQ(c.product(nd)->shortCode, QStringLiteral("LDC"));
    // Lists the names on the first page, up to 100 rows, of the filtered query.
    auto names = [&](const ProductFilter& f) {
        QStringList out;
        for (const rec::Product& p : c.productPage(c.productQuery(f), 0, 100)) out << p.productName;
        return out;
    };
    // The filter holds a category and a search text; an empty category does not narrow the search.
    EXPECT_EQ(names({{}, QStringLiteral("kl")}), QStringList{QStringLiteral("可乐")});
    EXPECT_EQ(names({{}, QStringLiteral("酒")}), QStringList{QStringLiteral("KL酒")});
    EXPECT_EQ(names({{}, na}), QStringList{QStringLiteral("可乐")});
    // "%" matches nothing, so it is taken as a literal character, not a wildcard.
    EXPECT_EQ(names({{}, QStringLiteral("%")}), QStringList{});
    EXPECT_EQ(names({{}, QStringLiteral("cOLA")}), QStringList{QStringLiteral("零度Cola")});
    EXPECT_EQ(names({{}, QStringLiteral("Ldc")}), QStringList{QStringLiteral("零度Cola")});
    // 所有类别 counts all three products; 酒水 counts none, since every product is in 热菜.
    EXPECT_EQ(c.productCount(c.productQuery({QStringLiteral("所有类别"), {}})), 3);
    EXPECT_EQ(c.productCount(c.productQuery({QStringLiteral("酒水"), {}})), 0);
}

// The array initializer makes each call, in order, before the loop. The expected messages keep
// their exact leading and trailing spaces. 套餐 and 消耗品 are built-in categories that SetUp never
// inserts.
TEST_P(CatalogTest, CategoriesAndUnits) {
    Catalog c(db());
    const QString p = add("鱼");
    struct Case { const char* what; Refusal r; const char* message; };
    const Case cases[] = {
        {"add empty", c.addCategory(QStringLiteral(" ")), "  类别名称不能为空！   "},
        {"add existing", c.addCategory(QStringLiteral(" 热菜 ")), "此商品类别已经存在！"},
        {"add built-in", c.addCategory(QStringLiteral("套餐")), "此商品类别已经存在！"},
        {"rename built-in", c.renameCategory(QStringLiteral("消耗品"), QStringLiteral("X")), "系统商品类别，禁止修改！  "},
        {"rename onto existing", c.renameCategory(QStringLiteral("热菜"), QStringLiteral("酒水")), "此类别名称已经存在！   "},
        {"delete built-in", c.deleteCategory(QStringLiteral("套餐")), "系统商品类别，禁止删除！  "},
        {"delete in use", c.deleteCategory(QStringLiteral("热菜")), "  此类别名称正在使用，暂时不能删除！   "},
        {"unit add existing", c.addUnit(QStringLiteral("瓶")), "此商品单位已经存在！"},
        {"unit rename onto existing", c.renameUnit(QStringLiteral("份"), QStringLiteral("瓶")), "此单位名称已经存在！   "},
    };
    for (const Case& k : cases) EXPECT_EQ(k.r.message(), u8(k.message)) << k.what;

    EXPECT_FALSE(c.renameCategory(QStringLiteral("热菜"), QStringLiteral(" 炒菜 ")).refused());
    // The rename trims " 炒菜 " and carries the product's category along.
    EXPECT_EQ(c.product(p)->category, QStringLiteral("炒菜"));
    // The built-in categories come first, then the store's own.
    EXPECT_EQ(c.categoryChoices(), (QStringList{QStringLiteral("套餐"), QStringLiteral("消耗品"), QStringLiteral("炒菜"), QStringLiteral("酒水")}));
    EXPECT_FALSE(c.deleteCategory(QStringLiteral("酒水")).refused());
    // A unit rename leaves the products' unit text; a unit in use may be deleted.
    EXPECT_FALSE(c.renameUnit(QStringLiteral("份"), QStringLiteral("盘")).refused());
    EXPECT_EQ(c.product(p)->unit, QStringLiteral("份"));
    EXPECT_FALSE(c.deleteUnit(QStringLiteral("盘")).refused());
    // Only 瓶 is left once 盘 is deleted.
    EXPECT_EQ(c.units(), QStringList{QStringLiteral("瓶")});
}

TEST_P(CatalogTest, DiscountRatioIsCheckedAndUntickedMeansFullPrice) {
    Catalog c(db());
    const QString p = add("鱼");
    // A ratio above 1 is refused; 0 is accepted and stored as given.
    EXPECT_EQ(c.setDiscount(p, true, 1.2).message(), QStringLiteral("输入打折比例错误！  "));
    EXPECT_FALSE(c.setDiscount(p, true, 0).refused());
    EXPECT_EQ(c.product(p)->discounted, YesNo::Yes);
    EXPECT_EQ(c.product(p)->discountRatio, 0);
    // Unticking stores the ratio 1, whatever ratio is passed; here 0.5 is ignored.
    EXPECT_FALSE(c.setDiscount(p, false, 0.5).refused());
    EXPECT_EQ(c.product(p)->discounted, YesNo::No);
    EXPECT_EQ(c.product(p)->discountRatio, 1);
}

TEST_P(CatalogTest, CommissionSetIsReplacedWholeAndKeepsTheDutyRow) {
    Catalog c(db());
    const QString p = add("鱼");
    // A new product starts with one commission row, for DB0000.
    ASSERT_EQ(c.commissionSet(p).size(), 1);
    EXPECT_EQ(c.commissionSet(p).first().employeeNo, QStringLiteral("DB0000"));

    rec::CommissionSetting waiter{p, QStringLiteral("007"), QStringLiteral("张三"), yuan("1.5"), QStringLiteral("服务员"), 0};
    // The waiter given twice is stored once, with the DB0000 row kept in front.
    ASSERT_FALSE(c.saveCommissions(p, true, {waiter, waiter}).refused());   // DB0000 put first, one row each
    QList<rec::CommissionSetting> set = c.commissionSet(p);
    ASSERT_EQ(set.size(), 2);
    EXPECT_EQ(set[0].employeeNo, QStringLiteral("DB0000"));
    EXPECT_EQ(set[0].position, QStringLiteral("DB"));
    EXPECT_EQ(set[1].commission, yuan("1.5"));
    EXPECT_EQ(c.product(p)->earnsCommission, YesNo::Yes);

    // A refused amount leaves the stored rows as they were.
    set[1].commission = Money::fromYuan(100'000'000);
    // An amount above the limit and a negative amount are both refused, and both leave the stored
    // 1.5.
    EXPECT_EQ(c.saveCommissions(p, true, set).message(), QStringLiteral("金额过大！"));
    set[1].commission = -yuan("1");
    EXPECT_EQ(c.saveCommissions(p, true, set).message(), QStringLiteral("金额不能为负数！"));
    EXPECT_EQ(c.commissionSet(p)[1].commission, yuan("1.5"));

    ASSERT_FALSE(c.saveCommissions(p, false, {}).refused());
    // Saving unticked with an empty list removes every ygtc row, the DB0000 row included.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ygtc")), 0);
    EXPECT_EQ(c.product(p)->earnsCommission, YesNo::No);
}

// A store of version 2 gets the unique index of product names; one holding a name twice
// stays at version 2 unchanged.
TEST_P(CatalogTest, ProductNamesBecomeUniqueOnMigration) {
    for (bool duplicate : {true, false}) {
        // Each round first restores a version-2 store without the unique index, whatever the round
        // before left.
        db().exec(QStringLiteral("DROP INDEX IF EXISTS ux_spb_5"));
        db().exec(QStringLiteral("UPDATE kw_schema SET version = 2"));
        db().exec(QStringLiteral("DELETE FROM spb"));
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称) VALUES ('1', '鱼'), ('2', ?)"),
                  {duplicate ? QStringLiteral("鱼") : QStringLiteral("肉")});
        if (duplicate) {
            EXPECT_THROW(schema::migrate(db()), DbError);
            // The failed migration leaves the version at 2, so nothing of it is kept.
            EXPECT_EQ(schema::version(db()), 2);
        } else {
            schema::migrate(db());
            EXPECT_EQ(schema::version(db()), schema::kCurrentVersion);
            // After migration a second 鱼 is rejected with a DbError.
            EXPECT_THROW(db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称) VALUES ('3', '鱼')")), DbError);
        }
    }
}

// Instantiates each TEST_P above once for each database engine.
KW_BOTH_ENGINES(CatalogTest);

} // namespace
