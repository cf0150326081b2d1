// Rights, table states and locks of the board's commands, as one table of cases.
#include "support/store_fixture.h"
#include "app/commands.h"
#include "data/settings.h"
#include "data/table_lock.h"

using namespace kw;

// Fixture on kwtest::StoreTest whose SetUp seeds one qyb row named 包间 and six ctb tables in it,
// each in a fixed state. Each case in the tests below can then rely on its table's state, merge
// flags and lock flag.
class Commands : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // Stops seeding when the base SetUp skipped the test or hit a fatal failure, so no insert
        // runs after either.
        if (IsSkipped() || HasFatalFailure()) return;
        // The minimum is written through Money::toDb. The OpenBill cases read it back as
        // Money::fromYuan(300) in areaMinimum.
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('包间', ?)"), {Money::fromYuan(300).toDb()});
        // F1, O1, R1 and D1 each hold one state, and M1 and M2 form a merged pair. All six rows
        // share the billing mode 房台免费, 8 seats and waiter 小王, which the OpenBill and OrderEntry
        // checks expect back.
        const struct { const char* no; const char* state; } tables[] = {
            {"F1", "可用"}, {"O1", "占用"}, {"R1", "预订"}, {"D1", "停用"}, {"M1", "占用"}, {"M2", "占用"}};
        for (const auto& t : tables)
            db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 座位数, 服务员) VALUES (?, '包间', ?, '房台免费', 8, '小王')"),
                      {QString::fromUtf8(t.no), QString::fromUtf8(t.state)});
        // M1 is the main table of a merged bill with M2.
        db().exec(QStringLiteral("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = 'M1' WHERE 餐台编号 = 'M1'"), {true, true});
        // M2 gets 合并状态 true but 主台 false and points to M1 through 主台编号, making it the member
        // table. The MergeBills and ChangeTable cases on M2 depend on this.
        db().exec(QStringLiteral("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = 'M1' WHERE 餐台编号 = 'M2'"), {true, false});
        // The merge is recorded a second time in btzt and btxx, both keyed by M1 with M2 as 子台.
        db().exec(QStringLiteral("INSERT INTO btzt (主台) VALUES ('M1')"));
        db().exec(QStringLiteral("INSERT INTO btxx (主台, 子台) VALUES ('M1', 'M2')"));
        // full grants T for every right column. Each case copies it and flips at most one right to
        // F, so the denial is the only difference between a refused case and an allowed one.
        for (const QString& r : rightColumns()) full.rights.insert(r, QStringLiteral("T"));
    }
    // Reads 操作锁定 straight from the main store to see whether a command left the table locked.
    // first() needs the row to exist, so only seeded table numbers are passed.
    bool locked(const QString& t) {
        return db().query(QStringLiteral("SELECT 操作锁定 FROM ctb WHERE 餐台编号 = ?"), {t}).first().flag(QStringLiteral("操作锁定"));
    }
    // Session holding every right; it is only copied after SetUp, never changed.
    SessionState full;
};
KW_BOTH_ENGINES(Commands);

TEST_P(Commands, RightsStatesAndLocks) {
    using TC = TableCommand;
    // A null deniedRight means all rights are kept, and an empty message means none is expected.
    // When locks is true, the table must be flagged locked and the lease must hold exactly that
    // one table.
    struct Case {
        TC cmd; const char* table; const char* deniedRight;
        const char* message; Screen screen; bool locks;
    };
    // The same table can lead to different outcomes by command. For example, OpenBill on R1 opens
    // ReservationSituation without a lock, while Checkout on D1 returns neither a message nor a
    // screen.
    const Case cases[] = {
        {TC::OpenBill, "", nullptr, "请选择要开单的餐台。", Screen::None, false},
        {TC::OpenBill, "F1", nullptr, "", Screen::OpenBill, true},
        {TC::OpenBill, "F1", "宾客开单", "您没有此操作权限！", Screen::None, false},
        {TC::OpenBill, "O1", nullptr, "此餐台正在使用！", Screen::None, false},
        {TC::OpenBill, "R1", nullptr, "", Screen::ReservationSituation, false},
        {TC::OpenBill, "D1", nullptr, "此餐台已经停用！", Screen::None, false},
        {TC::Checkout, "", nullptr, "请选择要结账的餐台。", Screen::None, false},
        {TC::Checkout, "F1", nullptr, "请选择结账的餐台！", Screen::None, false},
        {TC::Checkout, "O1", nullptr, "", Screen::Checkout, true},
        {TC::Checkout, "O1", "宾客结账", "您没有此操作权限！", Screen::None, false},
        {TC::Checkout, "D1", nullptr, "", Screen::None, false},
        {TC::AddConsumption, "", nullptr, "请选择消费的餐台。", Screen::None, false},
        {TC::AddConsumption, "R1", nullptr, "此餐台尚未开单，请选择开单的餐台！", Screen::None, false},
        {TC::AddConsumption, "D1", nullptr, "此餐台已经停用！", Screen::None, false},
        {TC::AddConsumption, "O1", nullptr, "", Screen::OrderEntry, true},
        {TC::MergeBills, "M2", nullptr, "此餐台已经合并到其它餐台。", Screen::None, false},
        {TC::MergeBills, "M1", nullptr, "", Screen::BillMerge, true},
        {TC::MergeBills, "F1", nullptr, "此餐台尚未开单，请选择开单的餐台！", Screen::None, false},
        {TC::ChangeTable, "M1", nullptr, "并单的餐台禁止换台。", Screen::None, false},
        // The table menu's entries check what their toolbar buttons check, before any screen.
        {TC::MenuMergeBills, "M2", nullptr, "此餐台已经合并到其它餐台。", Screen::None, false},
        {TC::MenuMergeBills, "M1", nullptr, "", Screen::BillMerge, true},
        {TC::MenuMergeBills, "M1", "账单合并", "您没有此操作权限！", Screen::None, false},
        {TC::MenuChangeTable, "M1", nullptr, "并单的餐台禁止换台。", Screen::None, false},
        {TC::MenuChangeTable, "M2", nullptr, "并单的餐台禁止换台。", Screen::None, false},
        {TC::MenuChangeTable, "O1", nullptr, "", Screen::ChangeTable, true},
        {TC::ChangeTable, "O1", nullptr, "", Screen::ChangeTable, true},
        {TC::ChangeTable, "", nullptr, "请选择要更换的餐台。", Screen::None, false},
        {TC::DoubleClick, "F1", "宾客开单", "您没有此操作权限！", Screen::None, false},
        {TC::DoubleClick, "F1", nullptr, "", Screen::OpenBill, true},
        {TC::DoubleClick, "R1", nullptr, "", Screen::ReservationSituation, false},
        {TC::DoubleClick, "D1", nullptr, "此餐台已经停用！", Screen::None, false},
        {TC::DoubleClick, "O1", "增加消费", "您没有此操作权限！", Screen::None, false},
        {TC::DoubleClick, "O1", nullptr, "", Screen::OrderEntry, true},
        {TC::MenuCancelBill, "O1", "宾客退单", "您没有此操作权限！", Screen::None, false},
        {TC::MenuCancelBill, "O1", nullptr, "", Screen::BillCancel, true},
        {TC::MenuDisable, "F1", "餐台停用及恢复", "您没有此操作权限！", Screen::None, false},
        {TC::MenuReserve, "F1", "宾客开单", "您没有此操作权限！", Screen::None, false},
        {TC::MenuOpenBill, "F1", nullptr, "", Screen::OpenBill, true},
    };
    for (const Case& c : cases) {
        const QString table = QString::fromUtf8(c.table);
        // Several cases share a table, so each failure is labelled with the table and the
        // command's integer value.
        SCOPED_TRACE(table.toStdString() + " / " + std::to_string(int(c.cmd)));
        SessionState s = full;
        // insert overwrites the copied T with F for that one right only.
        if (c.deniedRight) s.rights.insert(QString::fromUtf8(c.deniedRight), QStringLiteral("F"));
        // Each case builds a fresh dispatcher over the 全部餐台 filter. The OpenBill check below still
        // expects the minimum of the table's own area.
        CommandDispatcher d(db(), lockDb(), s, QStringLiteral("全部餐台"));
        const CommandOutcome o = d.table(c.cmd, table);
        EXPECT_EQ(o.message, QString::fromUtf8(c.message));
        EXPECT_EQ(o.screen, c.screen);
        // The lock flag is checked only when a table is named, since an empty number has no row to
        // read.
        if (!table.isEmpty()) { EXPECT_EQ(locked(table), c.locks); }
        // A missing lease compares as an empty list. A case with locks false therefore also fails
        // if any lease comes back.
        EXPECT_EQ(o.lease ? o.lease->tables() : QStringList{}, c.locks ? QStringList{table} : QStringList{});
        if (o.screen == Screen::OpenBill) {
            EXPECT_EQ(o.billingMode, QStringLiteral("房台免费"));
            EXPECT_EQ(o.seats, QStringLiteral("8"));
            EXPECT_EQ(o.areaMinimum, Money::fromYuan(300));   // the table's own area, even under 全部餐台
        }
        if (o.screen == Screen::OrderEntry) { EXPECT_EQ(o.waiter, QStringLiteral("小王")); }
        // Releasing here keeps one case's lock from making later cases on the same table, such as
        // the many on F1 and O1, find it busy.
        if (o.lease) o.lease->release();
    }
}

TEST_P(Commands, BusyTablesAndMergedBills) {
    CommandDispatcher d(db(), lockDb(), full);
    // Taking F1 directly with TryLockTable makes the dispatcher's OpenBill meet a busy table and
    // report it instead of opening a screen.
    ASSERT_EQ(TryLockTable(db(), lockDb(), QStringLiteral("F1")), LockTry::Taken);
    EXPECT_EQ(d.table(TableCommand::OpenBill, QStringLiteral("F1")).message, QStringLiteral("餐台正在被操作！请稍后重试。"));

    // Checkout of a merged bill locks every table of it, or none when one is busy.
    const CommandOutcome all = d.table(TableCommand::Checkout, QStringLiteral("M2"));
    EXPECT_EQ(all.screen, Screen::Checkout);
    ASSERT_TRUE(all.lease);
    // Checkout named the member M2, yet the lease lists the main table M1 first and then M2.
    EXPECT_EQ(all.lease->tables(), (QStringList{QStringLiteral("M1"), QStringLiteral("M2")}));
    // Frees only M1, so M2 is still held by this lease when the next checkout on M1 runs.
    all.lease->releaseOne(QStringLiteral("M1"));
    const CommandOutcome busy = d.table(TableCommand::MenuCheckout, QStringLiteral("M1"));
    EXPECT_EQ(busy.message, QStringLiteral("合并账单包含的： M2 正在被操作！请稍后重试。"));
    EXPECT_EQ(busy.screen, Screen::None);
    // M1 was free before the refused call and is still free, so the attempt kept no partial lock.
    EXPECT_FALSE(locked(QStringLiteral("M1")));
    all.lease->release();

    // A member table held by another workstation: nothing is locked here, nothing is skipped.
    Stores other = openAgain();
    // A second connection with a different lock owner makes the lock on M2 count as held by
    // another owner, not by d.
    other.lock->setLockOwner(QStringLiteral("other-host/1"));
    ASSERT_EQ(TryLockTable(*other.main, *other.lock, QStringLiteral("M2")), LockTry::Taken);
    const CommandOutcome refused = d.table(TableCommand::Checkout, QStringLiteral("M1"));
    EXPECT_EQ(refused.message, QStringLiteral("合并账单包含的： M2 正在被操作！请稍后重试。"));
    EXPECT_FALSE(refused.lease);
    EXPECT_FALSE(locked(QStringLiteral("M1")));
    // Unlocking goes through the same owner that took the lock. The check after it confirms M2 is
    // free before the cancel case needs it.
    UnlockTable(*other.main, *other.lock, QStringLiteral("M2"));
    EXPECT_FALSE(locked(QStringLiteral("M2")));

    // Cancelling a member table changes its main table's merge records: both are held.
    const CommandOutcome cancel = d.table(TableCommand::MenuCancelBill, QStringLiteral("M2"));
    ASSERT_TRUE(cancel.lease);
    // The lease lists the named member M2 first and its main table M1 second.
    EXPECT_EQ(cancel.lease->tables(), (QStringList{QStringLiteral("M2"), QStringLiteral("M1")}));
    cancel.lease->release();

    // The line commands that change a bill hold its table; the dish transfer screen comes later.
    const CommandOutcome ret = d.line(LineCommand::ReturnDish, QStringLiteral("O1"));
    ASSERT_TRUE(ret.lease);
    EXPECT_TRUE(locked(QStringLiteral("O1")));
    EXPECT_EQ(d.line(LineCommand::GiftDish, QStringLiteral("O1")).message, QStringLiteral("餐台正在被操作！请稍后重试。"));
}

TEST_P(Commands, NavigationRightsAndMenuEnabling) {
    SessionState s = full;
    s.rights.insert(QStringLiteral("会员管理"), QStringLiteral("F"));
    CommandDispatcher d(db(), lockDb(), s);
    // With only 会员管理 denied, navigation entries 28 to 30 and toolbar entry 8 are refused, while
    // toolbar entry 10 still opens ShiftHandover.
    for (int i : {28, 29, 30}) EXPECT_EQ(d.navigation(i).message, kNoRightMessage) << i;
    EXPECT_EQ(d.toolbar(8, {}).message, kNoRightMessage);
    EXPECT_EQ(d.toolbar(10, {}).screen, Screen::ShiftHandover);   // open to every operator
    // With every right set to F, toolbar 10, navigation 19 and category 7 still open their
    // screens. Category 5 and GiftDish are refused.
    SessionState none;
    for (const QString& r : rightColumns()) none.rights.insert(r, QStringLiteral("F"));
    CommandDispatcher nobody(db(), lockDb(), none);
    EXPECT_EQ(nobody.toolbar(10, {}).screen, Screen::ShiftHandover);
    EXPECT_EQ(nobody.navigation(19).screen, Screen::About);
    EXPECT_EQ(nobody.category(5).message, kNoRightMessage);
    EXPECT_EQ(nobody.category(7).screen, Screen::Exit);
    EXPECT_EQ(nobody.line(LineCommand::GiftDish, QStringLiteral("O1")).message, kNoRightMessage);
    // d lacks only 会员管理, so CancelGift on O1 still opens its screen.
    EXPECT_EQ(d.line(LineCommand::CancelGift, QStringLiteral("O1")).screen, Screen::CancelGift);
    EXPECT_EQ(toolbarButtons().size(), 11);

    // Turns the list of optional flags into a string: '-' for an entry with no value, '1' for true
    // and '0' for false. The unknown state 维修 has no value in any of its 14 entries, giving 14
    // dashes.
    const auto on = [](const QString& state) {
        QString bits;
        for (const auto& e : tableMenuEnabling(state)) bits += !e ? u'-' : *e ? u'1' : u'0';
        return bits;
    };
    // 结账 增加 开单 退单 | 合并 拆分 换台 | 停用 恢复 | 入座 预订
    EXPECT_EQ(on(QStringLiteral("可用")), QStringLiteral("0010-000-10-0-"));
    // For 占用, the first, second and fourth entries and all three in the second group are on, while
    // both 停用 and 恢复 are off.
    EXPECT_EQ(on(QStringLiteral("占用")), QStringLiteral("1101-111-00-0-"));
    EXPECT_EQ(on(QStringLiteral("预订")), QStringLiteral("0010-000-10-1-"));
    EXPECT_EQ(on(QStringLiteral("停用")), QStringLiteral("0000-000-01-0-"));
    EXPECT_EQ(on(QStringLiteral("维修")), QStringLiteral("--------------"));
}
