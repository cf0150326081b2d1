// Bill moves on both engines: merging three tables and settling from a member table, splitting
// back, a table change that keeps the bill whole, a dish transfer that keeps the line's stock
// flag and numbers it uniquely — and the refusals that leave everything as it was.
#include "support/store_fixture.h"

#include "data/settings.h"
#include "data/table_lock.h"
#include "service/bill_moves.h"
#include "service/checkout.h"
#include "data/consumption_line.h"
#include "service/open_bill.h"
#include "service/order_entry.h"
#include "service/returns.h"
#include "support/lease_support.h"

using namespace kw;

namespace {
// Reads a literal as UTF-8 for the Chinese SQL, names and expected messages.
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

// Seeds five tables, T1 to T4 occupied and T5 free, and two products. Only product 2 has stock
// rows, in both kcb and kcbxx.
class BillMoves : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // Order entry, returns and checkout read the operator and warehouse from this session.
        session.operatorName = u("收银1");
        session.warehouseName = u("总仓库");
        // Product 1 has 是否计算 '否' and product 2 has '是'; the transfer test checks that the flag
        // travels with the line. Prices are bound in the storage form Money::toDb produces.
        db().exec(u("INSERT INTO spb (商品编号, 商品名称, 商品类别, 成本单价, 销售单价, 是否计算, 打折比例) VALUES "
                    "('1', '宫保鸡丁', '热菜', ?, ?, '否', 1), ('2', '青岛啤酒', '酒水', ?, ?, '是', 1)"),
                  {Money::fromYuan(12).toDb(), Money::fromYuan(38).toDb(), Money::fromYuan(4).toDb(), Money::fromYuan(10).toDb()});
        // Starts at 100 units; the return test expects kcbxx to be back at 100 after the moved
        // line is returned.
        db().exec(u("INSERT INTO kcb (商品编号, 商品单价, 库存数量) VALUES ('2', ?, 100)"), {Money::fromYuan(4).toDb()});
        db().exec(u("INSERT INTO kcbxx (商品编号, 商品单价, 库存数量, 仓库名称) VALUES ('2', ?, 100, '总仓库')"), {Money::fromYuan(4).toDb()});
        // Every table gets the same opening time, guest count and waiter. Only T5 gets 可用.
        for (const char* t : {"T1", "T2", "T3", "T4", "T5"})
            db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 宾客人数, 开台时间, 开台日期, 开台时刻, 服务员) "
                        "VALUES (?, '大厅', ?, 4, '2026-05-02 18:00:00', '2026-05-02', '18:00:00', '小李')"),
                      {u(t), QString::fromUtf8(t) == u("T5") ? u("可用") : u("占用")});
    }
    // Adds qty of one product to a table through OrderEntry under a lease on that table alone,
    // then finishes the entry. The lease is dropped when the helper returns. An ASSERT inside this
    // void helper only leaves the helper, not the test.
    void order(const QString& table, const char* product, double qty) {
        LeasePtr lease = kwtest::leaseOf(stores, {table});
        OrderEntry e(db(), session, table, u("小李"), lease);
        for (const ProductChoice& p : e.products())
            if (p.number == QString::fromUtf8(product)) {
                const Result<ConsumptionLine> r = e.add(p, qty);
                ASSERT_FALSE(r.refused()) << r.message().toStdString();
            }
        e.finish();
    }
    // Both helpers return the first column of a single-row query, with optional bound arguments.
    QString text(const char* sql, const QVariantList& args = {}) { return db().scalar(u(sql), args).toString(); }
    int count(const char* sql, const QVariantList& args = {}) { return db().scalar(u(sql), args).toInt(); }
    // Another workstation holding a table's lock.
    LeasePtr heldElsewhere(const QString& table) {
        // Opens a second set of stores under a different lock owner, so the lease it takes counts
        // as held by another workstation. The member keeps those stores alive for as long as the
        // returned lease.
        other = openAgain();
        other.lock->setLockOwner(u("station-2"));
        auto l = TableLease::acquire(*other.main, *other.lock, {table});
        EXPECT_FALSE(l.refused());
        // When the lease is refused, a failure has already been recorded and null is returned.
        return l.refused() ? nullptr : *l;
    }
    SessionState session;
    // Replaced on every call to heldElsewhere.
    Stores other;
};
KW_BOTH_ENGINES(BillMoves);

TEST_P(BillMoves, MergeSettleFromAMemberTableAndSplit) {
    // Gives each of T1, T2 and T3 one beer, so all three have lines to merge.
    for (const char* t : {"T1", "T2", "T3"}) order(u(t), "2", 1);
    {
        // A table busy elsewhere: all or none.
        LeasePtr busy = heldElsewhere(u("T3"));
        // The lease covers T1 only, so the merge has to lock T2 and T3 itself. T3 is held
        // elsewhere, so the merge is refused.
        LeasePtr lease = kwtest::leaseOf(stores, {u("T1")});
        EXPECT_EQ(MergeBills(db(), *lease, u("T1"), {u("T2"), u("T3")}).message(), u("餐台T3被锁定，请稍后重试。"));
        // Nothing from the refused merge remains: no btxx rows and no table flagged as merged.
        EXPECT_EQ(count("SELECT COUNT(*) FROM btxx") + count("SELECT COUNT(*) FROM ctb WHERE 合并状态 = ?", {true}), 0);
        // The refusal also leaves the caller's lease as it was: T2, which was free to lock, is not
        // added to it.
        EXPECT_EQ(lease->tables(), QStringList{u("T1")});
    }
    LeasePtr lease = kwtest::leaseOf(stores, {u("T1")});
    EXPECT_EQ(MergeBills(db(), *lease, u("T1"), {}).message(), u("请添加要合并的餐台！"));
    // Candidates are the occupied tables not yet merged; free T5 is excluded.
    EXPECT_EQ(MergeCandidates(db(), u("T1")), (QStringList{u("T2"), u("T3"), u("T4")}));
    ASSERT_FALSE(MergeBills(db(), *lease, u("T1"), {u("T2"), u("T3")}).refused());
    EXPECT_EQ(MergeCandidates(db(), u("T1")), QStringList{u("T4")});
    // One btzt row per main table. 合并状态 is set on all three tables, the main table included, while
    // the 主台 flag is set on T1 alone.
    EXPECT_EQ(count("SELECT COUNT(*) FROM btzt WHERE 主台 = 'T1'"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 合并状态 = ? AND 主台编号 = 'T1'", {true}), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 主台 = ?", {true}), 1);
    // Releases the locks taken for the merge before the reads and splits below.
    lease.reset();
    EXPECT_EQ(MergedBills(db()).size(), 1);
    // The member list leaves out the main table.
    EXPECT_EQ(MergedBills(db()).first().members, (QStringList{u("T2"), u("T3")}));

    // The bill seen from a member table is the whole merged bill.
    EXPECT_EQ(Checkout::forTable(db(), session, u("T3")).tables, (QStringList{u("T1"), u("T2"), u("T3")}));

    // Split: T2 leaves, T1 stays a main table; then T3 leaves and T1 stops being one.
    EXPECT_EQ(SplitBills(db(), *stores.lock, {}).message(), u("请选择要要拆单的餐台。"));
    // Splitting takes the lock store instead of a lease and takes the locks it needs itself.
    ASSERT_FALSE(SplitBills(db(), *stores.lock, {u("T2")}).refused());
    // The split table's 主台编号 is cleared.
    EXPECT_EQ(text("SELECT 主台编号 FROM ctb WHERE 餐台编号 = 'T2'"), QString());
    // T1 and T3 are still flagged as merged, because T3 is still a member.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 合并状态 = ?", {true}), 2);
    {
        // Holding only the main table elsewhere is enough to refuse splitting off a member.
        LeasePtr busy = heldElsewhere(u("T1"));   // a checkout of the merged bill elsewhere
        EXPECT_EQ(SplitBills(db(), *stores.lock, {u("T3")}).message(), u("餐台正在被操作！请稍后重试。"));
    }
    ASSERT_FALSE(SplitBills(db(), *stores.lock, {u("T3")}).refused());
    // Once the last member leaves, every merge record and flag is gone, and the lock database
    // holds no rows: the split leaves no locks behind.
    EXPECT_EQ(count("SELECT COUNT(*) FROM btzt") + count("SELECT COUNT(*) FROM btxx"), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 合并状态 = ? OR 主台 = ? OR 主台编号 <> ''", {true, true}), 0);
    EXPECT_EQ(lockDb().scalar(u("SELECT COUNT(*) FROM czs")).toInt(), 0);

    // Merged again and settled from a member table: one bill with every table's lines.
    lease = kwtest::leaseOf(stores, {u("T1")});
    ASSERT_FALSE(MergeBills(db(), *lease, u("T1"), {u("T2"), u("T3")}).refused());
    lease.reset();
    // The checkout found from member T3 covers all three tables, so the lease below is taken on
    // all of them before settling.
    Checkout c = Checkout::forTable(db(), session, u("T3"));
    lease = kwtest::leaseOf(stores, c.tables);
    // The payment is more than the three beers cost.
    c.setPayment(u("1000"));
    // settle is called again until it reports Saved; any refusal fails the test and ends it.
    for (;;) {
        Result<Checkout::SaveResult> r = c.settle(db(), lease.get());
        ASSERT_FALSE(r.refused()) << r.message().toStdString();
        if (*r == Checkout::SaveResult::Saved) break;
    }
    // Settling the merged bill once writes three zdxx rows.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zdxx"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM ctb WHERE 餐台状态 = '占用'"), 1);   // T4 only
    EXPECT_EQ(count("SELECT COUNT(*) FROM btzt") + count("SELECT COUNT(*) FROM btxx"), 0);
}

TEST_P(BillMoves, CancellingAMergedTableTakesItOutOfTheBill) {
    order(u("T1"), "2", 1);
    LeasePtr lease = kwtest::leaseOf(stores, {u("T1")});
    ASSERT_FALSE(MergeBills(db(), *lease, u("T1"), {u("T2"), u("T3")}).refused());
    lease.reset();
    // Matches a table that is wholly out of any merge: both flags false and no main table number.
    const char* unmerged = "SELECT COUNT(*) FROM ctb WHERE 餐台编号 = ? AND 合并状态 = ? AND 主台 = ? AND 主台编号 = ''";

    // A member without lines is cancelled: it leaves the bill, which keeps its other member.
    EXPECT_EQ(CancelBillTables(db(), u("T3")), (QStringList{u("T3"), u("T1")}));
    lease = kwtest::leaseOf(stores, {u("T3")});
    EXPECT_TRUE(CancelBill(db(), *lease, u("T3")).refused());   // without the main table's lease
    // Adds T1 to the same lease, which is the condition the refusal above was missing.
    ASSERT_FALSE(lease->extend(u("T1")).refused());
    ASSERT_FALSE(CancelBill(db(), *lease, u("T3")).refused());
    lease.reset();
    EXPECT_EQ(count(unmerged, {u("T3"), false, false}), 1);
    EXPECT_EQ(text("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'T3'"), u("可用"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM btxx WHERE 子台 = 'T3'"), 0);
    // T2 is still merged into T1.
    EXPECT_EQ(MergedBills(db()).first().members, QStringList{u("T2")});

    // New guests at T3 keep their bill: settling T1's leaves T3 open with its line.
    lease = kwtest::leaseOf(stores, {u("T3")});
    ASSERT_FALSE(OpenBill(db(), *lease, OpenBillContext{u("T3")}, {u("2"), u("001"), u("小王"), {}}).refused());
    lease.reset();
    order(u("T3"), "1", 1);
    Checkout c = Checkout::forTable(db(), session, u("T1"));
    // T3 reopened as its own table, so it is no longer part of T1's bill.
    EXPECT_EQ(c.tables, (QStringList{u("T1"), u("T2")}));
    lease = kwtest::leaseOf(stores, c.tables);
    c.setPayment(u("1000"));
    for (;;) {
        Result<Checkout::SaveResult> r = c.settle(db(), lease.get());
        ASSERT_FALSE(r.refused()) << r.message().toStdString();
        if (*r == Checkout::SaveResult::Saved) break;
    }
    lease.reset();
    // Settling T1 and T2 leaves T3 occupied with its single line.
    EXPECT_EQ(text("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'T3'"), u("占用"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'T3'"), 1);

    // A main table without lines is not cancelled while tables are merged into it; once its
    // last member is cancelled it stops being a main table.
    lease = kwtest::leaseOf(stores, {u("T2")});
    // T2 was freed by the settle above, so it is opened again before being merged into T4.
    ASSERT_FALSE(OpenBill(db(), *lease, OpenBillContext{u("T2")}, {u("2"), u("001"), u("小王"), {}}).refused());
    lease = kwtest::leaseOf(stores, {u("T4")});
    // The lease reassigned at 279 now covers T4 only; the lease on T2 was released when it was
    // replaced.
    ASSERT_FALSE(MergeBills(db(), *lease, u("T4"), {u("T2")}).refused());
    // The check on its own and CancelBill itself give the same refusal.
    EXPECT_EQ(CancelBillRefusal(db(), u("T4")).message(), kMainTableCancelMessage);
    EXPECT_EQ(CancelBill(db(), *lease, u("T4")).message(), kMainTableCancelMessage);
    EXPECT_EQ(text("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'T4'"), u("占用"));
    ASSERT_FALSE(lease->extend(u("T2")).refused());
    ASSERT_FALSE(CancelBill(db(), *lease, u("T2")).refused());
    lease.reset();
    // Cancelling T4's only member also clears T4's main-table flags.
    EXPECT_EQ(count(unmerged, {u("T4"), false, false}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM btzt") + count("SELECT COUNT(*) FROM btxx"), 0);

    // Records an earlier bill left on a free table go when the table is opened again.
    db().exec(u("UPDATE ctb SET 合并状态 = ?, 主台 = ?, 主台编号 = 'T3' WHERE 餐台编号 = 'T5'"), {true, false});
    db().exec(u("INSERT INTO btzt (主台) VALUES ('T3')"));
    db().exec(u("INSERT INTO btxx (主台, 子台) VALUES ('T3', 'T5')"));
    lease = kwtest::leaseOf(stores, {u("T5")});
    ASSERT_FALSE(OpenBill(db(), *lease, OpenBillContext{u("T5")}, {u("2"), u("001"), u("小王"), {}}).refused());
    lease.reset();
    EXPECT_EQ(count(unmerged, {u("T5"), false, false}), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM btxx"), 0);
    // With the btxx rows gone, T3's bill is just T3.
    EXPECT_EQ(BillTables(db(), u("T3")), QStringList{u("T3")});
}

TEST_P(BillMoves, TableChangeMovesTheWholeBill) {
    order(u("T1"), "1", 1);
    order(u("T1"), "2", 2);
    // Remark and amount are set on T1 so the test can see which columns move. The reservation row
    // waits for T1.
    db().exec(u("UPDATE ctb SET 备注 = '靠窗', 消费金额 = 58 WHERE 餐台编号 = 'T1'"));
    db().exec(u("INSERT INTO ydxx (预订餐台, 客人姓名, 状态) VALUES ('T1', '王先生', '未开单')"));
    LeasePtr lease = kwtest::leaseOf(stores, {u("T1")});

    // Refusals come first: no target, then a target that is not free (T2), then a free target
    // locked elsewhere (T5).
    EXPECT_EQ(ChangeTable(db(), *lease, u("T1"), QString()).message(), u("请选择更换的餐台！"));
    EXPECT_EQ(ChangeTable(db(), *lease, u("T1"), u("T2")).message(), u("更换的餐台已不是空闲状态，请重新选择。"));
    {
        LeasePtr busy = heldElsewhere(u("T5"));
        EXPECT_EQ(ChangeTable(db(), *lease, u("T1"), u("T5")).message(), u("更换的餐台被锁定，请稍后重试。"));
    }
    // None of the refused changes moved a line.
    EXPECT_EQ(count("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'T1'"), 2);
    // Lists only tables in the free state.
    EXPECT_EQ(FreeTables(db()), QStringList{u("T5")});

    QString freed;
    // The out-parameter receives the state the old table was given.
    ASSERT_FALSE(ChangeTable(db(), *lease, u("T1"), u("T5"), &freed).refused());
    EXPECT_EQ(freed, u("预订"));   // a reservation waits for T1
    // Because a reservation waits for T1, the old table becomes 预订 rather than free, and its
    // opening time is cleared.
    EXPECT_EQ(text("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'T1'"), u("预订"));
    EXPECT_EQ(text("SELECT 开台时间 FROM ctb WHERE 餐台编号 = 'T1'"), QString());
    EXPECT_EQ(text("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'T5'"), u("占用"));
    // The opening time stays, so the room charge still counts from the first opening.
    EXPECT_EQ(text("SELECT 开台时间 FROM ctb WHERE 餐台编号 = 'T5'"), u("2026-05-02 18:00:00"));
    EXPECT_EQ(text("SELECT 备注 FROM ctb WHERE 餐台编号 = 'T5'"), u("靠窗"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'T5'"), 2);
    EXPECT_EQ(count("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'T1'"), 0);
    EXPECT_EQ(lease->tables(), QStringList{u("T1")});   // T5 was only held for the move
}

TEST_P(BillMoves, DishTransferKeepsStockFlagAndNumbersLinesUniquely) {
    order(u("T1"), "2", 2);   // line 1, moved stock
    order(u("T1"), "1", 1);   // line 2
    order(u("T1"), "1", 1);   // line 3
    order(u("T4"), "1", 1);   // T4 line 1
    LeasePtr lease = kwtest::leaseOf(stores, {u("T1")});
    // The key is table, product number and order id: T1's beer line, order id 1.
    const LineKey beer{u("T1"), u("2"), u("1")};

    // An empty target and a free target (T5) are both refused before any line moves.
    EXPECT_EQ(TransferDish(db(), *lease, beer, QString()).message(), u("请选择转入餐台！"));
    EXPECT_EQ(TransferDish(db(), *lease, beer, u("T5")).message(), u("转入餐台为非消费状态，本次转台失败"));
    {
        LeasePtr busy = heldElsewhere(u("T4"));
        EXPECT_EQ(TransferDish(db(), *lease, beer, u("T4")).message(), u("转入餐台被锁定，请稍后重试。"));
    }
    // Targets are the occupied tables other than the source; free T5 is excluded.
    EXPECT_EQ(TransferTargets(db(), u("T1")), (QStringList{u("T2"), u("T3"), u("T4")}));
    ASSERT_FALSE(TransferDish(db(), *lease, beer, u("T4")).refused());

    // T4 already had order id 1, so the moved line gets 2: ids on the destination stay unique.
    EXPECT_EQ(text("SELECT 点菜ID FROM xfb WHERE 餐台编号 = 'T4' AND 商品编号 = '2'"), u("2"));
    EXPECT_EQ(text("SELECT 是否计算 FROM xfb WHERE 餐台编号 = 'T4' AND 商品编号 = '2'"), u("是"));
    QStringList numbers;
    for (const ConsumptionLine& l : lines::ofTable(db(), u("T1"))) numbers << l.orderId;
    // T1's remaining lines are renumbered: 1 (beer), 2, 3 become 1, 2.
    EXPECT_EQ(numbers, (QStringList{u("1"), u("2")}));
    // T1 keeps two dishes at 38 each, so 76. T4 has one dish at 38 plus two beers at 10, so 58.
    EXPECT_EQ(Money::fromDb(db().scalar(u("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'T1'"))), Money::fromYuan(76));
    EXPECT_EQ(Money::fromDb(db().scalar(u("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'T4'"))), Money::fromYuan(58));
    EXPECT_EQ(TransferDish(db(), *lease, beer, u("T4")).message(), kLineGoneMessage);   // T1's line 1 is a dish now

    // A return on the destination restocks what the line took.
    LeasePtr t4 = kwtest::leaseOf(stores, {u("T4")});
    const LineKey moved{u("T4"), u("2"), u("2")};
    // Returning both moved beers puts 2 units back, so kcbxx goes from 98 back to 100.
    ASSERT_FALSE(ConfirmReturn(db(), *t4, session, moved, 2, u("退")).refused());
    EXPECT_EQ(db().scalar(u("SELECT 库存数量 FROM kcbxx WHERE 商品编号 = '2'")).toDouble(), 100.0);
    const std::optional<ConsumptionLine> returned = lines::find(db(), u("T4"), u("2"), u("2"));
    ASSERT_TRUE(returned);
    // TransferRefusal judges from the line alone: once a line has had a return, it cannot be
    // moved.
    EXPECT_EQ(TransferRefusal(*returned).message(), u("此消费商品执行过退单操作，不能转台！"));
}
