// Names and numbers the operator types: a character GBK cannot write (it would print as "?" on a
// ticket and shift a receipt's columns) or a text too long is refused with its message, and a
// number above its range likewise; nothing is ever stored cut. Both engines.
#include "support/store_fixture.h"

#include <functional>
#include "app/operators.h"
#include "backoffice/catalog.h"
#include "backoffice/house.h"
#include "backoffice/members.h"
#include "backoffice/staff.h"
#include "data/database.h"
#include "data/limits.h"
#include "data/records.h"
#include "inventory/suppliers.h"
#include "inventory/warehouses.h"

using namespace kw;

// An empty expected message means the text is accepted; the cases show full-width ￥ and € pass
// while half-width ¥ and ß are refused, and length is counted in characters, five passing and six
// refused at a limit of five.
TEST(InputLimits, TextsAndWholeNumbers) {
    struct Case { const char* text; int max; const char* refusal; };
    const Case texts[] = {
        {"辣子鸡", 50, ""},
        {"盤監盡蘿蔔糕", 50, ""},                   // GBK-only traditional forms print fine
        {"A套餐2 (大)·￥€é", 50, ""},
        {"辣子鸡🌶", 50, "商品名称中有无法打印的字符“🌶”，请删除或换用其他字符！"},
        {"LZJ🌶", 50, "商品名称中有无法打印的字符“🌶”，请删除或换用其他字符！"},
        {"可乐¥3", 50, "商品名称中有无法打印的字符“¥”，请删除或换用其他字符！"},   // half-width yen
        {"Straße", 50, "商品名称中有无法打印的字符“ß”，请删除或换用其他字符！"},
        {"一二三四五", 5, ""},
        {"一二三四五六", 5, "商品名称过长！（最多 5 个字符）"},
        {"🍜🍜", 1, "商品名称中有无法打印的字符“🍜”，请删除或换用其他字符！"},   // the character first, whole
    };
    // Streaming c.text names the failing case.
    for (const Case& c : texts)
        EXPECT_EQ(textRefusal(QStringLiteral("商品名称"), QString::fromUtf8(c.text), c.max).message(), QString::fromUtf8(c.refusal)) << c.text;
    // An all-GBK text yields an empty string, not a character.
    EXPECT_EQ(firstNonGbkCharacter(QStringLiteral("大厅")), QString());

    // Leading zeros are accepted, so 0009999 is 9999; any value above the limit, even one too long
    // for a 64-bit integer, gets the too-large message, while letters, a minus sign or an empty
    // text get the digits-only one.
    const Case counts[] = {
        {"0", 9999, ""}, {"9999", 9999, ""}, {"0009999", 9999, ""},
        {"10000", 9999, "容纳人数过大！"}, {"99999999999999999999999", 9999, "容纳人数过大！"},
        {"12a", 9999, "容纳人数只能输入数字！"}, {"-1", 9999, "容纳人数只能输入数字！"}, {"", 9999, "容纳人数只能输入数字！"},
    };
    for (const Case& c : counts)
        EXPECT_EQ(countTextRefusal(QStringLiteral("容纳人数"), QString::fromUtf8(c.text), c.max).message(), QString::fromUtf8(c.refusal)) << c.text;
}

// Seeds one area, category, unit and member type, so each form's other references exist and only
// the bad field can cause the refusal.
class InputLimitsStore : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // Skips seeding when the base setup skipped this engine or failed.
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0)"));
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('热菜')"));
        db().exec(QStringLiteral("INSERT INTO dwb (商品单位) VALUES ('份')"));
        db().exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES ('金卡', 1, 100)"));
    }
    // Row count of a table, to prove a refused form added nothing.
    qint64 rows(const char* table) { return db().scalar(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(table)).toLongLong(); }
};
KW_BOTH_ENGINES(InputLimitsStore);

// Every form that stores a name, with one bad value each: the refusal, and not a row more.
TEST_P(InputLimitsStore, EveryFormRefusesWhatItWouldStoreCutOrUnprintable) {
    Catalog catalog(db());
    House house(db(), lockDb());
    Staff staff(db());
    OperatorService operators(db());
    Suppliers suppliers(db());
    Warehouses warehouses(db());
    const QString chili = QStringLiteral("🌶"), noodles = QStringLiteral("🍜");
    // Numbers the product by hand only when a number is given; returns the refusal text, empty
    // when the product is added.
    auto product = [&](const QString& name, const QString& code, const QString& number = {}) {
        ProductInput in;
        in.manualNumber = !number.isEmpty();
        in.number = number;
        in.name = name;
        in.shortCode = code;
        in.category = QStringLiteral("热菜");
        in.unit = QStringLiteral("份");
        return catalog.addProduct(in, {}).message();
    };
    auto member = [&](const QString& number, const QString& name, int points = 0) {
        MemberForm f;
        f.number = number;
        f.name = name;
        f.memberType = QStringLiteral("金卡");
        f.points = points;
        return AddMember(db(), f).message();
    };
    auto op = [&](const QString& number, const QString& name) {
        OperatorForm f;
        f.number = number;
        f.name = name;
        // Password and confirmation match, so only the number or name can be refused.
        f.password = f.confirm = QStringLiteral("1");
        return operators.add(f).message();
    };
    auto supplier = [&](const QString& name) {
        rec::Supplier s;
        s.supplierNo = QStringLiteral("G1");
        s.companyName = name;
        return suppliers.add(s).message();
    };
    // Expected messages built in the same wording as the textRefusal cases above.
    auto unprintable = [](const char* label, const QString& c) {
        return QString::fromUtf8(label) + QStringLiteral("中有无法打印的字符“") + c + QStringLiteral("”，请删除或换用其他字符！");
    };
    auto tooLong = [](const char* label, int max) { return QString::fromUtf8(label) + QStringLiteral("过长！（最多 %1 个字符）").arg(max); };
    // One character past the limits of 20, 30 and 50.
    const QString x21(21, u'桌'), x31(31, u'厅'), x51(51, u'菜');

    // Each case names what it tries, runs the form, gives the expected refusal and the table that
    // must not grow.
    struct Case { const char* what; std::function<QString()> run; QString refusal; const char* table; };
    const std::vector<Case> cases = {
        {"product name", [&] { return product(QStringLiteral("辣子鸡") + chili, QStringLiteral("LZJ")); }, unprintable("商品名称", chili), "spb"},
        {"short code", [&] { return product(QStringLiteral("辣子鸡"), QStringLiteral("LZJ") + chili); }, unprintable("商品简拼", chili), "spb"},
        {"long product name", [&] { return product(x51, QStringLiteral("C")); }, tooLong("商品名称", 50), "spb"},
        {"long product number", [&] { return product(QStringLiteral("辣子鸡"), QStringLiteral("LZJ"), QString(31, u'1')); },
         tooLong("商品编号", 30), "spb"},
        {"category", [&] { return catalog.addCategory(QStringLiteral("热菜") + chili).message(); }, unprintable("类别名称", chili), "splb"},
        {"category rename", [&] { return catalog.renameCategory(QStringLiteral("热菜"), x51).message(); }, tooLong("类别名称", 50), "splb"},
        {"unit", [&] { return catalog.addUnit(x51).message(); }, tooLong("单位名称", 50), "dwb"},
        {"unit rename", [&] { return catalog.renameUnit(QStringLiteral("份"), QStringLiteral("份") + chili).message(); },
         unprintable("单位名称", chili), "dwb"},
        {"area", [&] { return house.addArea(QStringLiteral("大厅") + noodles, QStringLiteral("0")).message(); },
         unprintable("区域名称", noodles), "qyb"},
        {"area rename", [&] { return house.modifyArea(QStringLiteral("大厅"), x31, QStringLiteral("0")).message(); },
         tooLong("区域名称", 30), "qyb"},
        {"table number", [&] { return house.addTable({QStringLiteral("大厅"), x21, kFreeOfCharge, QStringLiteral("4")}).message(); },
         tooLong("餐台编号", 20), "ctb"},
        {"seats", [&] { return house.addTable({QStringLiteral("大厅"), QStringLiteral("A1"), kFreeOfCharge, QStringLiteral("99999")}).message(); },
         QStringLiteral("容纳人数过大！"), "ctb"},
        {"seats, many digits",
         [&] { return house.addTable({QStringLiteral("大厅"), QStringLiteral("A1"), kFreeOfCharge, QString(30, u'9')}).message(); },
         QStringLiteral("容纳人数过大！"), "ctb"},
        {"table range", [&] {
             // A range from 1 to 1234567 is refused as too large rather than creating tables.
             return house.addTables({QStringLiteral("大厅"), QStringLiteral("A"), QStringLiteral("1"), QStringLiteral("1234567"), kFreeOfCharge,
                                     QStringLiteral("4")}).message(); },
         QStringLiteral("餐台范围过大！"), "ctb"},
        {"table prefix", [&] {
             return house.addTables({QStringLiteral("大厅"), QStringLiteral("A") + chili, QStringLiteral("1"), QStringLiteral("3"), kFreeOfCharge,
                                     QStringLiteral("4")}).message(); },
         unprintable("餐台编号", chili), "ctb"},
        {"employee", [&] { return staff.addEmployee({QStringLiteral("001"), QStringLiteral("张三") + chili}).message(); },
         unprintable("员工姓名", chili), "ygb"},
        {"employee number", [&] { return staff.addEmployee({x21, QStringLiteral("张三")}).message(); }, tooLong("员工编号", 20), "ygb"},
        {"position", [&] { return staff.addPosition(x51).message(); }, tooLong("职务名称", 50), "zwb"},
        {"member", [&] { return member(QStringLiteral("8001"), QStringLiteral("李四") + chili); }, unprintable("会员姓名", chili), "hyb"},
        {"member number", [&] { return member(x21, QStringLiteral("李四")); }, tooLong("会员编号", 20), "hyb"},
        {"member points", [&] { return member(QStringLiteral("8001"), QStringLiteral("李四"), 1000000000); }, QStringLiteral("积分过大！"), "hyb"},
        {"member type", [&] { return AddMemberType(db(), {QStringLiteral("银卡") + chili}).message(); }, unprintable("会员类型", chili), "hydj"},
        {"initial points", [&] { return AddMemberType(db(), {QStringLiteral("银卡"), QStringLiteral("1"), QStringLiteral("1000000000")}).message(); },
         QStringLiteral("初始积分过大！"), "hydj"},
        {"login name", [&] { return op(QStringLiteral("009"), x21); }, tooLong("登陆名称", 20), "czyh"},
        {"login name glyph", [&] { return op(QStringLiteral("009"), QStringLiteral("收银") + chili); }, unprintable("登陆名称", chili), "czyh"},
        {"supplier", [&] { return supplier(QStringLiteral("鲜果") + chili); }, unprintable("公司名称", chili), "ghs"},
        {"warehouse", [&] { return warehouses.add(QStringLiteral("酒水库") + chili).message(); }, unprintable("仓库名称", chili), "cklb"},
    };
    // SCOPED_TRACE labels any failure with the case; the count is taken before the attempt and
    // compared after.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const qint64 before = rows(c.table);
        EXPECT_EQ(c.run(), c.refusal);
        EXPECT_EQ(rows(c.table), before);
    }
    // The refused renames left the seeded area and category names as they were.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 区域名称 FROM qyb")).toString(), QStringLiteral("大厅"));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 商品类别 FROM splb")).toString(), QStringLiteral("热菜"));

    // At the limits everything goes in as typed.
    EXPECT_EQ(product(QString(50, u'菜'), QStringLiteral("盤監")), QString());
    EXPECT_EQ(house.addTable({QStringLiteral("大厅"), QString(20, u'桌'), kFreeOfCharge, QStringLiteral("9999")}).message(), QString());
    EXPECT_EQ(member(QStringLiteral("8001"), QStringLiteral("李四"), 999999999), QString());
    // No WHERE is needed: every refused add left ctb and hyb with the single row just added, and
    // the stored values are the limits unchanged.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 座位数 FROM ctb")).toInt(), 9999);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 当前积分 FROM hyb")).toLongLong(), 999999999);
}
