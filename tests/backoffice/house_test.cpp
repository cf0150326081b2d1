// Tables, areas and billing modes on both engines.
#include "support/store_fixture.h"
#include "support/lease_support.h"
#include "backoffice/house.h"
#include "data/database.h"

using namespace kw;

namespace {

// SetUp adds the areas 大厅 and 包间. table() inserts one ctb row with number, area and state, and
// state() reads that state back.
class HouseTest : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0), ('包间', 1000000)"));
    }
    // Every call builds a new House over the main store and the lock store.
    House house() { return House(db(), lockDb()); }
    void table(const char* number, const char* state, const char* area = "大厅") {
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态) VALUES (?, ?, ?)"),
                  {QString::fromUtf8(number), QString::fromUtf8(area), QString::fromUtf8(state)});
    }
    QString state(const char* number) {
        return db().scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = ?"), {QString::fromUtf8(number)}).toString();
    }
    int count(const QString& sql) { return db().scalar(sql).toInt(); }
};

// Only 可用 or 预订 tables can be disabled, and only 停用 tables can be restored, back to 可用. A refused
// call leaves the state as it was.
TEST_P(HouseTest, DisableAndRestoreFollowTheStateTable) {
    struct Case { const char* from; bool disable; const char* to; const char* message; };
    const Case cases[] = {
        {"可用", true, "停用", ""},
        {"预订", true, "停用", ""},
        {"占用", true, "占用", "只有可用或预订的餐台才能停用！"},
        {"停用", true, "停用", "只有可用或预订的餐台才能停用！"},
        {"停用", false, "可用", ""},
        {"可用", false, "可用", "此餐台没有停用！"},
        {"占用", false, "占用", "此餐台没有停用！"},
    };
    for (const Case& c : cases) {
        // Each case starts from a single table T1 in the given state.
        db().exec(QStringLiteral("DELETE FROM ctb"));
        table("T1", c.from);
        House h = house();
        const Refusal r = c.disable ? h.disableTable(QStringLiteral("T1")) : h.restoreTable(QStringLiteral("T1"));
        EXPECT_EQ(r.message(), QString::fromUtf8(c.message)) << c.from << (c.disable ? " disable" : " restore");
        EXPECT_EQ(state("T1"), QString::fromUtf8(c.to)) << c.from;
        // 操作锁定 is false after refusals as well, so the lease taken for the call is always handed
        // back.
        EXPECT_FALSE(db().scalar(QStringLiteral("SELECT 操作锁定 FROM ctb")).toBool()) << "the lease is given back";
    }
    // A waiting reservation makes a restored table reserved.
    db().exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '停用'"));
    // A waiting (未开单) reservation for T1 in ydxx makes the restored state 预订 instead of 可用.
    db().exec(QStringLiteral("INSERT INTO ydxx (预订餐台, 状态) VALUES ('T1', '未开单')"));
    EXPECT_FALSE(house().restoreTable(QStringLiteral("T1")).refused());
    EXPECT_EQ(state("T1"), QStringLiteral("预订"));
}

// Another workstation holds the table: disable, modify and delete are refused, nothing changes.
TEST_P(HouseTest, ATableAnotherStationOperatesIsLeftAlone) {
    table("T1", "可用");
    Stores other = openAgain();
    // A different lock owner makes the lease belong to another station.
    other.lock->setLockOwner(QStringLiteral("其他工作站"));
    LeasePtr held = kwtest::leaseOf(other, {QStringLiteral("T1")});
    // The constant is UTF-16 text, hence fromUtf16.
    const QString busy = QString::fromUtf16(kTableBusyMessage);
    EXPECT_EQ(house().disableTable(QStringLiteral("T1")).message(), busy);
    EXPECT_EQ(house().modifyTable(QStringLiteral("T1"), {QStringLiteral("大厅"), QStringLiteral("T9"), kFreeOfCharge, QStringLiteral("4")}).message(), busy);
    EXPECT_EQ(house().deleteTable(QStringLiteral("T1")).message(), busy);
    // None of the three refused calls changed T1.
    EXPECT_EQ(state("T1"), QStringLiteral("可用"));
    held.reset();
}

TEST_P(HouseTest, ModifyAndDeleteRefuseABusyTableReadFromTheStore) {
    table("T1", "可用");
    table("T2", "可用");
    // The list showed both free; meanwhile one was opened and the other reserved.
    db().exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '占用' WHERE 餐台编号 = 'T1'"));
    db().exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '预订' WHERE 餐台编号 = 'T2'"));
    const TableInput in{QStringLiteral("包间"), QStringLiteral("T9"), kFreeOfCharge, QStringLiteral("6")};
    for (const char* t : {"T1", "T2"}) {
        EXPECT_EQ(house().modifyTable(QString::fromUtf8(t), in).message(), QStringLiteral("此餐台正在使用，禁止修改！  ")) << t;
        EXPECT_EQ(house().deleteTable(QString::fromUtf8(t)).message(), QStringLiteral("此餐台正在使用，不能删除！  ")) << t;
    }
    // Both tables are still in 大厅, so the refused modifies moved nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ctb WHERE 餐台区域 = '大厅'")), 2);
    db().exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '停用' WHERE 餐台编号 = 'T2'"));
    EXPECT_FALSE(house().deleteTable(QStringLiteral("T2")).refused());
    // The second delete finds no T2 and is refused.
    EXPECT_EQ(house().deleteTable(QStringLiteral("T2")).message(), QStringLiteral("无餐台删除！  "));
}

// A rename takes the table's lines, reservations and merge records along, and frees its lock.
TEST_P(HouseTest, RenameMovesEverythingThatNamesTheTable) {
    table("12", "可用");
    table("13", "可用");
    db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品编号, 点菜ID) VALUES ('12', '1', '1')"));
    db().exec(QStringLiteral("INSERT INTO ydxx (预订餐台, 状态) VALUES ('12', '已开单')"));
    db().exec(QStringLiteral("INSERT INTO btzt (主台) VALUES ('12')"));
    db().exec(QStringLiteral("INSERT INTO btxx (主台, 子台) VALUES ('12', '13'), ('13', '12')"));
    // This sets 主台编号 to '12' on both tables, so the rename must rewrite it too.
    db().exec(QStringLiteral("UPDATE ctb SET 主台编号 = '12'"));
    // Renaming onto the existing 13 is refused before anything moves.
    EXPECT_EQ(house().modifyTable(QStringLiteral("12"), {QStringLiteral("大厅"), QStringLiteral("13"), kFreeOfCharge, QStringLiteral("4")}).message(),
              QStringLiteral("此餐台编号已经存在！"));
    // " 21 " is trimmed. Area and seat count change in the same call.
    ASSERT_FALSE(house().modifyTable(QStringLiteral("12"), {QStringLiteral("包间"), QStringLiteral(" 21 "), kFreeOfCharge, QStringLiteral("8")}).refused());
    for (const char* sql : {"SELECT COUNT(*) FROM xfb WHERE 餐台编号 = '21'", "SELECT COUNT(*) FROM ydxx WHERE 预订餐台 = '21'",
                            "SELECT COUNT(*) FROM btzt WHERE 主台 = '21'", "SELECT COUNT(*) FROM btxx WHERE 主台 = '21' AND 子台 = '13'",
                            "SELECT COUNT(*) FROM btxx WHERE 主台 = '13' AND 子台 = '21'",
                            "SELECT COUNT(*) FROM ctb WHERE 餐台编号 = '21' AND 餐台区域 = '包间' AND 座位数 = 8 AND 主台编号 = '21'"})
        EXPECT_EQ(count(QString::fromUtf8(sql)), 1) << sql;
    // 操作锁定 is a boolean on Postgres and compared with 1 on the other engine.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ctb WHERE 操作锁定 = ") + (db().isPostgres() ? "true" : "1")), 0);
    // No czs rows remain in the lock store, so the rename's lease was released.
    EXPECT_EQ(lockDb().scalar(QStringLiteral("SELECT COUNT(*) FROM czs")).toInt(), 0);
}

// The checks run in the order area, number (after trimming), billing mode, seats, then clash. Only
// the last input passes, with an empty message.
TEST_P(HouseTest, AddChecksInOrderAndBatchSkipsExistingNumbers) {
    struct Case { TableInput in; const char* message; };
    table("A1", "可用");
    const Case cases[] = {
        {{"", "A2", "房台免费", "4"}, "餐台区域没有选择！"},
        {{"大厅", " ", "房台免费", "4"}, "餐台编号不能为空！  "},
        {{"大厅", "A2", "", "4"}, "计费方式没有选择！  "},
        {{"大厅", "A2", "房台免费", ""}, "容纳人数不能为空！  "},
        {{"大厅", "A1", "房台免费", "4"}, "此餐台编号已经存在！"},
        {{"大厅", "A2", "房台免费", "4"}, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(house().addTable(c.in).message(), QString::fromUtf8(c.message)) << c.in.number.toStdString();

    table("B9", "占用");
    // " B " is trimmed to B, and 08 to 11 gives B8 to B11 with the leading zero dropped. B9
    // already exists, so 3 are added and the notice counts 1.
    auto r = house().addTables({QStringLiteral("包间"), QStringLiteral(" B "), QStringLiteral("08"), QStringLiteral("11"), kFreeOfCharge, QStringLiteral("6")});
    ASSERT_FALSE(r.refused()) << r.message().toStdString();
    EXPECT_EQ(r->added, 3);
    EXPECT_EQ(r->notice(), QStringLiteral("本次添加的餐台已经有 1 个已经存在!"));
    QStringList numbers;
    for (const rec::DiningTable& t : house().tables({QStringLiteral("包间"), kAllStates, {}})) numbers << t.tableNo;
    // B9 stays in 大厅, so 包间 lists only the three new tables.
    EXPECT_EQ(numbers, (QStringList{QStringLiteral("B8"), QStringLiteral("B10"), QStringLiteral("B11")}));
    EXPECT_EQ(house().addTables({QStringLiteral("包间"), QStringLiteral("C"), QStringLiteral("5"), QStringLiteral("3"), kFreeOfCharge, QStringLiteral("6")}).message(),
              QStringLiteral("起始编号不能大于终止编号！  "));
    // The text "b" finds B9 regardless of case, among the 占用 tables in all areas.
    EXPECT_EQ(house().tables({kAllTables, QStringLiteral("占用"), QStringLiteral("b")}).size(), 1);
}

TEST_P(HouseTest, AreaRenameMovesTablesAndRefusesANameInUse) {
    table("A1", "可用");
    table("A2", "占用");
    // " 包间 " clashes after trimming.
    EXPECT_EQ(house().addArea(QStringLiteral(" 包间 "), QStringLiteral("0")).message(), QStringLiteral("此餐台区域已经存在！"));
    EXPECT_EQ(house().modifyArea(QStringLiteral("大厅"), QStringLiteral("包间"), QStringLiteral("0")).message(), QStringLiteral("此餐台区域已经存在！"));
    // "1e9" is refused as not digits, even though it reads as a number.
    EXPECT_EQ(house().modifyArea(QStringLiteral("大厅"), QStringLiteral("一楼"), QStringLiteral("1e9")).message(), QStringLiteral("金额只能输入数字！"));
    ASSERT_FALSE(house().modifyArea(QStringLiteral("大厅"), QStringLiteral(" 一楼 "), QStringLiteral("50")).refused());
    // Both tables move to the renamed area, the occupied one too.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ctb WHERE 餐台区域 = '一楼'")), 2);
    EXPECT_EQ(house().deleteArea(QStringLiteral("一楼")).message(), QStringLiteral("  此区域名称正在使用，暂时不能删除！   "));
    EXPECT_FALSE(house().deleteArea(QStringLiteral("包间")).refused());
    EXPECT_EQ(house().areaNames(), QStringList{QStringLiteral("一楼")});
    // The minimum charge typed as "50" is stored as 50 yuan.
    EXPECT_EQ(house().areas().first().minimumCharge, Money::fromYuan(50));
}

TEST_P(HouseTest, BillingModePricesAreValidatedMoney) {
    BillingModeInput in;
    in.name = QStringLiteral(" 包厢计时 ");
    in.segments[0] = {true, QStringLiteral("00:00:00"), QStringLiteral("08:00:00"), QStringLiteral("5")};
    in.segments[1] = {true, QStringLiteral("08:00:00"), QStringLiteral("24:00:00"), QString()};
    // The second segment is used but has no price; the message names it as the B段.
    EXPECT_EQ(house().addBillingMode(in).message(), QStringLiteral("B段：计费金额不能为空！"));
    in.segments[1].price = QStringLiteral("1x");
    EXPECT_EQ(house().addBillingMode(in).message(), QStringLiteral("金额只能输入数字！"));
    in.segments[1].price = QStringLiteral("12.5");
    ASSERT_FALSE(house().addBillingMode(in).refused());
    EXPECT_EQ(house().addBillingMode(in).message(), QStringLiteral("此计费名称已经存在！"));
    const rec::BillingMode m = *house().billingMode(QStringLiteral("包厢计时"));
    EXPECT_TRUE(m.segments[1].used);
    EXPECT_FALSE(m.segments[2].used);
    // The typed "12.5" is stored as raw 125000, so one yuan is 10000 raw units.
    EXPECT_EQ(m.segments[1].pricePerHour, Money::fromRaw(125000));
    EXPECT_EQ(segmentText(m.segments[1]), QStringLiteral("8-24点12.5元/小时"));
    // The trimmed name is listed, followed by kFreeOfCharge.
    EXPECT_EQ(house().billingModeChoices(), (QStringList{QStringLiteral("包厢计时"), kFreeOfCharge}));
    in.name = QStringLiteral("无此方式");
    // Modifying goes by name, and an unknown name is refused.
    EXPECT_EQ(house().modifyBillingMode(in).message(), QStringLiteral("计费方式不存在！"));
}

// Instantiates each TEST_P above once for each database engine.
KW_BOTH_ENGINES(HouseTest);

} // namespace
