// Opening bills, ordering, returns, gifts and cancellation on both engines.
#include "support/store_fixture.h"
#include "support/lease_support.h"
#include "data/settings.h"
#include "data/table_lock.h"
#include "service/open_bill.h"
#include "service/order_entry.h"
#include "service/product_list_model.h"
#include "service/returns.h"

using namespace kw;

namespace {

// The questions of an item check in the order the screen asks them.
QStringList questionTexts(const ItemCheck& c) {
    QStringList texts;
    // A refused check carries no questions, so this returns an empty list; the refusal itself is
    // read through message(), as the tests do for zero quantities and missing components.
    if (!c.refused())
        for (const Question& q : *c) texts << q.text();
    return texts;
}
// Parses a yuan text such as "2.5" into Money; the success flag is filled but never read, so every
// literal passed here has to be a well-formed amount.
Money yuan(const char* s) { bool ok = false; Money m = Money::parse(QString::fromUtf8(s), &ok); return m; }
}

// Seeds each test with an occupied table A1, a free table A2, six products, stock for beer and
// cola in 总仓库 and a set meal, then offers helpers that order, read stock and open bills on top of
// that data.
class Service : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        // Nothing below runs unless the base set-up finished and did not skip this engine.
        if (IsSkipped() || HasFatalFailure()) return;
        s.operatorName = QStringLiteral("admin");
        s.warehouseName = QStringLiteral("总仓库");
        // A1 starts occupied so orders can go on it straight away; A2 starts free so the open-bill
        // test has a table to open.
        db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态) VALUES ('A1', '大厅', '占用'), ('A2', '大厅', '可用')"));
        db().exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES ('热菜'), ('酒水')"));
        // number, name, category, cost, price, tracked, discounted, ratio
        product("1", "宫保鸡丁", "热菜", "12", "38", "否", "否", 1);
        // Beer is the tracked product whose warehouse stock the ordering, return and refresh tests
        // follow.
        product("2", "青岛啤酒", "酒水", "4", "10", "是", "否", 1);
        // Cola is tracked and discounted at 0.8, so a line of 1.5 costs 6 × 1.5 × 0.8 = 7.2.
        product("3", "可乐", "酒水", "2", "6", "是", "是", 0.8);
        // Category 消耗品 keeps napkins out of unfiltered lists and searches, though choosing that
        // category still lists them.
        product("4", "餐巾纸", "消耗品", "1", "2", "否", "否", 1);
        product("5", "红酒", "酒水", "80", "200", "是", "否", 1);     // tracked, no warehouse row
        // The set meal is priced 88 with no cost of its own; its parts come from tccf below.
        product("9", "双人套餐", "套餐", "0", "88", "否", "否", 1);
        // 24 beers at cost 4, so the kcb amount starts at 96.
        stockRow("2", "4", 24);
        // Half a cola at cost 2.5: below one unit, so ordering one already asks about low stock.
        stockRow("3", "2.5", 0.5);
        // Meal 9 holds one untracked dish and three tracked beers, so n meals move 3n beers and
        // never the dish.
        db().exec(QStringLiteral("INSERT INTO tccf (套餐编号, 商品编号, 商品名称, 数量, 是否计算) VALUES "
                                 "('9', '1', '宫保鸡丁', 1, '否'), ('9', '2', '青岛啤酒', 3, '是')"));
    }
    // The lease gives its locks back through the stores: it must end before they close.
    void TearDown() override {
        a1.reset();
        kwtest::StoreTest::TearDown();
    }
    void product(const char* no, const char* name, const char* cat, const char* cost, const char* price,
                 const char* tracked, const char* discounted, double ratio) {
        // Short code is left empty and the unit fixed; prices go in through Money::toDb so both
        // engines store them the same way.
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别, 商品单位, 成本单价, 销售单价, 是否计算, 是否打折, 打折比例) "
                                 "VALUES (?, ?, '', ?, '份', ?, ?, ?, ?, ?)"),
                  {QString::fromUtf8(no), QString::fromUtf8(name), QString::fromUtf8(cat), yuan(cost).toDb(), yuan(price).toDb(),
                   QString::fromUtf8(tracked), QString::fromUtf8(discounted), ratio});
    }
    void stockRow(const char* no, const char* price, double qty) {
        const Money p = yuan(price);
        // kcb holds the total stock and its value (price × quantity, e.g. 4 × 24 = 96); kcbxx
        // below holds the per-warehouse quantity under the session's warehouse, with no amount.
        db().exec(QStringLiteral("INSERT INTO kcb (商品编号, 商品单价, 库存数量, 库存金额) VALUES (?, ?, ?, ?)"),
                  {QString::fromUtf8(no), p.toDb(), qty, p.times(qty).toDb()});
        db().exec(QStringLiteral("INSERT INTO kcbxx (商品编号, 商品单价, 库存数量, 仓库名称) VALUES (?, ?, ?, '总仓库')"),
                  {QString::fromUtf8(no), p.toDb(), qty});
    }
    // Looks in the unfiltered list first, then in the 套餐 category; if neither offers the number,
    // the failure is recorded without stopping the test and an empty choice comes back.
    ProductChoice pick(OrderEntry& e, const char* no) {
        for (const ProductChoice& p : e.products())
            if (p.number == QString::fromUtf8(no)) return p;
        for (const ProductChoice& p : e.products(QStringLiteral("套餐")))
            if (p.number == QString::fromUtf8(no)) return p;
        ADD_FAILURE() << "product not offered: " << no;
        return {};
    }
    // Reads kcbxx unless "kcb" is passed; the table name goes into the SQL text and only the
    // product number is bound.
    double stock(const char* no, const char* table = "kcbxx") {
        return db().scalar(QStringLiteral("SELECT 库存数量 FROM %1 WHERE 商品编号 = ?").arg(QString::fromUtf8(table)), {QString::fromUtf8(no)}).toDouble();
    }
    // Order entry on A1 under its lease, which the corrections below share.
    OrderEntry entryA1() {
        // The lease is taken once and kept in a1, so every entry made here and the *a1 passed to
        // returns, gifts and cancellation act under one lease on A1.
        if (!a1) a1 = kwtest::leaseOf(stores, {QStringLiteral("A1")});
        return OrderEntry(db(), s, QStringLiteral("A1"), QStringLiteral("小李"), a1);
    }
    ConsumptionLine add(OrderEntry& e, const ProductChoice& p, double qty) {
        // A refused add is recorded as a non-fatal failure with its message, and a default line
        // comes back so later checks still run.
        Result<ConsumptionLine> r = e.add(p, qty);
        EXPECT_FALSE(r.refused()) << r.message().toStdString();
        return r.refused() ? ConsumptionLine() : *r;
    }
    QString open(const OpenBillContext& ctx, const OpenBillInput& in) {
        // Each call takes its own lease on the context's table and gives it back when it leaves
        // scope; the result is the refusal text, empty on success.
        const LeasePtr lease = kwtest::leaseOf(stores, {ctx.table});
        return OpenBill(db(), *lease, ctx, in).message();
    }
    SessionState s;
    LeasePtr a1;
};
// Every TEST_P below runs once for each engine.
KW_BOTH_ENGINES(Service);

TEST_P(Service, OpenBillValidatesAndWritesTheTable) {
    // Reservation 7 on A2, still 未开单, with a deposit of 100; a successful open must carry the
    // deposit onto the table and mark the reservation 已开单.
    db().exec(QStringLiteral("INSERT INTO ydxx (餐台区域, 预订餐台, 客人姓名, 预订押金, 状态, 预订ID) VALUES ('大厅', 'A2', '张三', ?, '未开单', 7)"),
              {Money::fromYuan(100).toDb()});
    OpenBillContext ctx{QStringLiteral("A2"), QStringLiteral("房台免费"), QStringLiteral("4"), Money(), Money::fromYuan(100), 7};
    struct Case { const char* guests; const char* waiter; const char* refusal; };
    const Case cases[] = {{"0", "小李", "宾客人数不能为零！"}, {"", "小李", "宾客人数不能为零！"}, {"3a", "小李", "宾客人数只能输入数字！"},
                          {"123456", "小李", "宾客人数过大！"}, {"2", "", "服务员不能为空！"}};
    for (const Case& c : cases)
        EXPECT_EQ(open(ctx, {QString::fromUtf8(c.guests), QStringLiteral("001"), QString::fromUtf8(c.waiter), {}}),
                  QString::fromUtf8(c.refusal));
    // Every refused open leaves A2 as it was.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 餐台状态 FROM ctb WHERE 餐台编号 = 'A2'")).toString(), QStringLiteral("可用"));

    // "007" is accepted and stored as the number 7, as checked below.
    EXPECT_EQ(open(ctx, {QStringLiteral("007"), QStringLiteral("001"), QStringLiteral("小李"), QStringLiteral("靠窗")}), QString());
    const Row t = db().query(QStringLiteral("SELECT * FROM ctb WHERE 餐台编号 = 'A2'")).first();
    EXPECT_EQ(t.text(QStringLiteral("餐台状态")), QStringLiteral("占用"));
    EXPECT_EQ(t.integer(QStringLiteral("宾客人数")), 7);
    EXPECT_EQ(Money::fromDb(t.value(QStringLiteral("预订押金"))), Money::fromYuan(100));
    EXPECT_EQ(t.text(QStringLiteral("员工编号")), QStringLiteral("001"));
    // Nineteen characters: the open time is written as a full date and time to the second.
    EXPECT_EQ(t.text(QStringLiteral("开台时间")).size(), 19);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 状态 FROM ydxx WHERE 预订ID = 7")).toString(), QStringLiteral("已开单"));
}

TEST_P(Service, ProductListOffersWhatTheWarehouseCanSell) {
    OrderEntry e = entryA1();
    QStringList offered;
    // Unfiltered list in catalog order: napkins (4) and wine (5) are missing, the set meal (9) is
    // present.
    for (const ProductChoice& p : e.products()) offered << p.number;
    // Consumables never; the tracked wine has no row in this warehouse.
    EXPECT_EQ(offered, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("9")}));
    QStringList found;
    for (const ProductChoice& p : e.products({}, QStringLiteral("啤"))) found << p.number;
    EXPECT_EQ(found, QStringList{QStringLiteral("2")});
    // A typed % is matched literally, and no product name holds one.
    EXPECT_TRUE(e.products({}, QStringLiteral("%")).isEmpty());
    // Categories come with 套餐 first; 消耗品 is not among them although napkins use it.
    EXPECT_EQ(e.categories(), (QStringList{QStringLiteral("套餐"), QStringLiteral("热菜"), QStringLiteral("酒水")}));
    const ProductChoice cola = pick(e, "3");
    EXPECT_EQ(cola.cost, yuan("2.5"));   // less than one unit left still has its cost
    EXPECT_DOUBLE_EQ(cola.stock, 0.5);
}

QStringList numbersOf(const QList<ProductChoice>& list) {
    QStringList n;
    for (const ProductChoice& p : list) n << p.number;
    return n;
}

// Number and short code by prefix, the name anywhere, typed wildcards taken literally,
// consumables and unstocked tracked products never offered.
TEST_P(Service, SearchByNumberAndShortCodePrefixOrNameContains) {
    // Search-only products with no prices; the codes test prefix matching, lower-case storage and
    // literal % and _.
    struct P { const char *no, *name, *code, *cat; };
    const P extra[] = {
        {"1001", "老醋花生", "LCHS", "凉菜"}, {"2100", "花生米", "HSM", "凉菜"}, {"3001", "100%果汁", "GZ", "饮料"},
        {"3002", "1000果汁", "GZ2", "饮料"}, {"3003", "A_B鸡尾酒", "ABJWJ", "酒水"}, {"3005", "AXB特饮", "AXBTY", "酒水"},
        {"3004", "青柠汁", "qnz", "饮料"},   {"4001", "湿巾", "SJ", "消耗品"},
    };
    for (const P& p : extra)
        db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别) VALUES (?, ?, ?, ?)"),
                  {QString::fromUtf8(p.no), QString::fromUtf8(p.name), QString::fromUtf8(p.code), QString::fromUtf8(p.cat)});
    OrderEntry e = entryA1();
    struct Case { const char* text; QStringList found; };
    const Case cases[] = {
        {"100", {"1001", "3001", "3002"}},   // 2100 only contains it
        {"HS", {"2100"}},                    // LCHS only contains it
        {" hs ", {"2100"}},                  // trimmed, either case
        {"QN", {"3004"}},                    // stored in lower case
        {"花生", {"1001", "2100"}},
        {"%", {"3001"}},
        {"A_B", {"3003"}},                   // not AXB
        {"a_b", {"3003"}},                   // names too in either case
        {"xB特", {"3005"}},
        {"_", {"3003"}},
        {"湿巾", {}},                         // consumable
        {"400", {}},
        {"红酒", {}},                         // tracked, no row in this warehouse
        {"9", {"9"}},
        {"无此商品", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(numbersOf(e.products({}, QString::fromUtf8(c.text))), c.found) << c.text;
    // A category lists that category (consumables too, when chosen); the text is not used then.
    EXPECT_EQ(numbersOf(e.products(QStringLiteral("凉菜"), QStringLiteral("HS"))), (QStringList{"1001", "2100"}));
    EXPECT_EQ(numbersOf(e.products(QStringLiteral("消耗品"))), (QStringList{"4", "4001"}));
    // Text of only spaces trims to nothing and lists the same as no text.
    EXPECT_EQ(numbersOf(e.products({}, QStringLiteral("  "))), numbersOf(e.products()));
}

// However the list is cut into windows, it holds each row once, in catalog order: for a
// category, for prefix matches few and many, and for prefix and name matches merged.
TEST_P(Service, ProductWindowsHoldEveryRowOnceInOrder) {
    {
        // One transaction around about 2 142 inserts, committed at the end of the block.
        Transaction tx(db());
        // 2 100 numbers starting with 9, every fifth named with a 7; numbers starting with 7
        // in between, a few also named with a 7.
        // Names are unique: a tag of heavenly stems tells them apart without a digit or letter.
        auto tag = [](int i) {
            QString t;
            do { t += QString::fromUtf16(u"甲乙丙丁戊己庚辛壬癸").at(i % 10); i /= 10; } while (i > 0);
            return t;
        };
        // Numbers 90000 to 92099 all start with 9; i = 0, 5, 10 … get a 7 in the name, 420 rows in
        // all.
        for (int i = 0; i < 2100; ++i) {
            db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别) VALUES (?, ?, 'X', '热菜')"),
                      {QString::number(90000 + i), QStringLiteral("菜") + tag(i) + (i % 5 ? QString() : QStringLiteral("7"))});
            // Every 50th i adds a 凉菜 row numbered 700000 + i with short code Y, 42 rows in all;
            // every 100th of those also has a 7 in its name.
            if (i % 50 == 0)
                db().exec(QStringLiteral("INSERT INTO spb (商品编号, 商品名称, 商品简拼, 商品类别) VALUES (?, ?, 'Y', '凉菜')"),
                          {QString::number(700000 + i), QStringLiteral("拌菜") + tag(i) + (i % 100 ? QString() : QStringLiteral("7"))});
        }
        tx.commit();
    }
    OrderEntry e = entryA1();
    // The expected list is read straight from spb in ID order, the catalog order the windows must
    // reproduce.
    auto keyOrderOf = [&](const QString& where) {
        QStringList n;
        for (const Row r : db().query(QStringLiteral("SELECT 商品编号 FROM spb WHERE ") + where + QStringLiteral(" ORDER BY ID")))
            n << r.text(u"商品编号");
        return n;
    };
    struct Case { QString category, text, where; };
    const Case cases[] = {
        {QStringLiteral("热菜"), {}, QStringLiteral("商品类别 = '热菜'")},
        {{}, QStringLiteral("9"), QStringLiteral("商品编号 LIKE '9%'")},                      // many prefix matches
        {{}, QStringLiteral("901"), QStringLiteral("商品编号 LIKE '901%'")},                   // few
        {{}, QStringLiteral("7"), QStringLiteral("(商品编号 LIKE '7%' OR 商品名称 LIKE '%7%')")},  // merged, overlapping
        {{}, QStringLiteral("y"), QStringLiteral("商品简拼 = 'Y'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where.toStdString());
        const QStringList expected = keyOrderOf(c.where);
        ASSERT_FALSE(expected.isEmpty());
        // A window of 7 forces about 300 pages for the 9 prefix; 200 tests large windows.
        for (int limit : {7, 200}) {
            QStringList got;
            qint64 after = 0;
            // The guard caps the loop at 1000 pages so paging that never ends fails instead of
            // hanging.
            for (int guard = 0; guard < 1000; ++guard) {
                const ProductPage page = e.productPage(c.category, c.text, after, limit);
                EXPECT_LE(page.rows.size(), limit);
                got += numbersOf(page.rows);
                if (!page.more) break;
                // A page that says more but is empty would leave after unchanged and repeat
                // itself.
                ASSERT_FALSE(page.rows.isEmpty());
                // The next window starts after the key of the last row received.
                after = page.rows.last().key;
            }
            EXPECT_EQ(got, expected) << "window " << limit;
        }
    }

    // The list model reads a window at a time, as the view scrolls.
    ProductListModel model(e);
    // Filling reads only the first window.
    model.fill(QStringLiteral("热菜"), {});
    EXPECT_EQ(model.productCount(), ProductListModel::kWindow);
    EXPECT_EQ(model.rowCount(), ProductListModel::kWindow);
    int reads = 0;
    while (model.canFetchMore({})) { model.fetchMore({}); ++reads; }
    // Fill already read one window, so fetchMore runs ceil(2101 / kWindow) − 1 times: with a
    // window of 500 that is 5 − 1 = 4.
    EXPECT_EQ(reads, (2101 + ProductListModel::kWindow - 1) / ProductListModel::kWindow - 1);
    EXPECT_EQ(model.productCount(), 2101);   // 宫保鸡丁 and the 2 100
    EXPECT_EQ(model.cell(0, ProductListModel::Name), QStringLiteral("宫保鸡丁"));
    // 92099 is the last of the 2 100, one past 宫保鸡丁 at row 0.
    EXPECT_EQ(model.rowOf(QStringLiteral("92099")), 2100);
    model.fill({}, QStringLiteral("无此商品"));
    EXPECT_EQ(model.productCount(), 0);
    // With no match the model shows one blank row that has no product behind it.
    EXPECT_EQ(model.rowCount(), 1);   // the blank row
    EXPECT_EQ(model.product(0), nullptr);
    EXPECT_FALSE(model.canFetchMore({}));
}

// After an item only what it moved is read again, fresh from the store, and only those
// rows of the list change.
TEST_P(Service, StockRefreshReadsWhatTheItemMoved) {
    OrderEntry e = entryA1();
    ProductListModel model(e);
    model.fill({}, {});
    ASSERT_EQ(model.productCount(), 4);   // 1, 2, 3 and the set meal 9
    QList<int> changedRows;
    // Each refresh must signal a single Stock cell, never a range or another column.
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        EXPECT_EQ(from, to);
        EXPECT_EQ(from.column(), int(ProductListModel::Stock));
        changedRows << from.row();
    });
    const int beerRow = model.rowOf(QStringLiteral("2")), colaRow = model.rowOf(QStringLiteral("3"));

    const ProductChoice beer = *model.product(beerRow);
    add(e, beer, 5);
    // Only the beer moved, and its stock is read fresh: 24 − 5 = 19.
    QList<StockLevel> moved = e.movedStock(beer);
    ASSERT_EQ(moved.size(), 1);
    EXPECT_EQ(moved[0].product, QStringLiteral("2"));
    EXPECT_DOUBLE_EQ(moved[0].stock, 19);
    model.updateStock(moved);
    EXPECT_EQ(model.cell(beerRow, ProductListModel::Stock), QStringLiteral("19"));
    EXPECT_EQ(model.cell(colaRow, ProductListModel::Stock), QStringLiteral("0.5"));

    // Another workstation sold beer meanwhile: the set meal's refresh shows that too.
    db().exec(QStringLiteral("UPDATE kcbxx SET 库存数量 = 库存数量 - 4 WHERE 商品编号 = '2'"));
    const ProductChoice meal = *model.product(model.rowOf(QStringLiteral("9")));
    add(e, meal, 2);
    moved = e.movedStock(meal);
    ASSERT_EQ(moved.size(), 1);   // the dish of the meal is not tracked
    EXPECT_EQ(moved[0].product, QStringLiteral("2"));
    // Re-read from the store: 15 after the outside sale, less 2 meals × 3 beers = 9.
    EXPECT_DOUBLE_EQ(moved[0].stock, 19 - 4 - 2 * 3);
    model.updateStock(moved);
    EXPECT_EQ(model.cell(beerRow, ProductListModel::Stock), QStringLiteral("9"));
    EXPECT_DOUBLE_EQ(model.product(beerRow)->stock, 9);   // what the next check of this row compares

    // An untracked dish moves nothing; a product without a row reads 0.
    EXPECT_TRUE(e.movedStock(*model.product(model.rowOf(QStringLiteral("1")))).isEmpty());
    EXPECT_DOUBLE_EQ(e.stockOf(QStringLiteral("3")), 0.5);
    EXPECT_DOUBLE_EQ(e.stockOf(QStringLiteral("5")), 0);
    // Exactly two refreshes, both on the beer row; the cola and dish rows were never signalled.
    EXPECT_EQ(changedRows, (QList<int>{beerRow, beerRow}));
}

TEST_P(Service, OrderingStoresLinesAndMovesStock) {
    OrderEntry e = entryA1();
    const ConsumptionLine first = add(e, pick(e, "1"), 2);
    EXPECT_EQ(first.orderId, QStringLiteral("1"));
    const ProductChoice cola = pick(e, "3");
    EXPECT_EQ(e.check(cola, 0).message(), QStringLiteral("消费数量不能为0！"));
    // Cola has 0.5 left, so ordering 1 asks whether to go on rather than refusing.
    EXPECT_EQ(questionTexts(e.check(cola, 1)), QStringList{QStringLiteral("库存不足，是否继续添加？")});
    const ConsumptionLine c = add(e, cola, 1.5);
    EXPECT_EQ(c.orderId, QStringLiteral("2"));
    EXPECT_EQ(c.amount, yuan("7.2"));      // 6 × 1.5 × 0.8
    // Discount is gross less amount: 6 × 1.5 − 7.2 = 1.8.
    EXPECT_EQ(c.discount, yuan("1.8"));
    // Cost 2.5 × 1.5 = 3.75; net is amount less cost, 7.2 − 3.75 = 3.45.
    EXPECT_EQ(c.costAmount, yuan("3.75"));
    EXPECT_EQ(c.net, yuan("3.45"));
    EXPECT_DOUBLE_EQ(stock("3"), -1.0);    // stock may go negative
    EXPECT_DOUBLE_EQ(stock("3", "kcb"), -1.0);
    // kcb value goes from 2.5 × 0.5 = 1.25 down by 3.75 to −2.5.
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 库存金额 FROM kcb WHERE 商品编号 = '3'"))), yuan("-2.5"));

    // Two set meals: the tracked beer moves 2 × 3; the untracked dish does not.
    const ProductChoice meal = pick(e, "9");
    EXPECT_FALSE(e.check(meal, 2).refused());
    add(e, meal, 2);
    // 24 − 2 × 3 = 18 in both tables.
    EXPECT_DOUBLE_EQ(stock("2"), 18.0);
    EXPECT_DOUBLE_EQ(stock("2", "kcb"), 18.0);
    add(e, pick(e, "1"), 1);

    const auto ticket = e.ticketItems();
    ASSERT_EQ(ticket.size(), 3);
    EXPECT_EQ(ticket[0].name, QStringLiteral("宫保鸡丁"));
    // Dish lines of 2 and 1 merge into one entry of 3, though xfb keeps both (four lines below).
    EXPECT_DOUBLE_EQ(ticket[0].quantity, 3.0);   // the same dish twice is one ticket entry
    // Another connection finds A1 busy while this entry's lease is held.
    EXPECT_EQ(TryLockTable(*openAgain().main, lockDb(), QStringLiteral("A1")), LockTry::Busy);   // held until finish
    const Money total = e.finish();
    // 2 × 38 + 7.2 + 2 × 88 + 38; finish writes the total to the table and clears its lock flag.
    EXPECT_EQ(total, yuan("76") + yuan("7.2") + yuan("176") + yuan("38"));
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A1'"))), total);
    EXPECT_FALSE(db().query(QStringLiteral("SELECT 操作锁定 FROM ctb WHERE 餐台编号 = 'A1'")).first().flag(QStringLiteral("操作锁定")));
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = 'A1'")).toInt(), 4);
}

TEST_P(Service, SetMealComponentChecks) {
    OrderEntry e = entryA1();
    const ProductChoice meal = pick(e, "9");
    // Nine meals need 27 beers against 24 in stock, so the question names the short component.
    EXPECT_EQ(questionTexts(e.check(meal, 9)), QStringList{QStringLiteral("双人套餐的套餐成分：青岛啤酒\r\n 库存不足，是否继续添加？")});
    db().exec(QStringLiteral("DELETE FROM kcbxx WHERE 商品编号 = '2'"));
    // Without a warehouse row the component refuses instead of asking.
    EXPECT_EQ(e.check(meal, 1).message(), QStringLiteral("总仓库不存在双人套餐的套餐成分：青岛啤酒"));
    db().exec(QStringLiteral("DELETE FROM spb WHERE 商品编号 = '2'"));
    EXPECT_EQ(e.check(meal, 1).message(), QStringLiteral("商品表中不存在双人套餐的套餐成分：青岛啤酒"));
}

TEST_P(Service, ReturnsSplitLinesAndRestoreStock) {
    OrderEntry e = entryA1();
    add(e, pick(e, "2"), 5);
    add(e, pick(e, "9"), 3);
    const LineKey beer{QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("1")};
    ConsumptionLine line = *FindLine(db(), beer);
    // Only 5 were ordered, so 6 is refused with the returnable count.
    EXPECT_EQ(ReturnQuantityRefusal(line, 6).message(), QStringLiteral("此消费商品可退数量为：5"));
    // A remark of only spaces counts as none.
    EXPECT_EQ(ConfirmReturn(db(), *a1, s, beer, 2, QStringLiteral("  ")).message(), QStringLiteral("请填写退单备注："));
    EXPECT_EQ(ConfirmReturn(db(), *a1, s, beer, 0, QStringLiteral("坏了")).message(), QStringLiteral("退单数量不能为：0"));
    ConsumptionLine ret;
    EXPECT_EQ(ConfirmReturn(db(), *a1, s, beer, 2, QStringLiteral(" 客人不要 "), &ret).message(), QString());
    // The return is stored as a new line with the next order ID, a negative quantity and amount,
    // and the trimmed remark.
    EXPECT_EQ(ret.orderId, QStringLiteral("3"));
    EXPECT_DOUBLE_EQ(ret.quantity, -2.0);
    EXPECT_EQ(ret.amount, yuan("-20"));
    EXPECT_EQ(ret.returnRemark, QStringLiteral("客人不要"));
    line = *FindLine(db(), beer);
    EXPECT_DOUBLE_EQ(line.returned, 2.0);
    // Returnable is ordered less returned: 5 − 2 = 3.
    EXPECT_DOUBLE_EQ(Returnable(line), 3.0);
    const ConsumptionLine stored = *FindLine(db(), {QStringLiteral("A1"), QStringLiteral("2"), QStringLiteral("3")});
    EXPECT_EQ(stored.state, LineState::Returned);
    EXPECT_TRUE(stored.served);
    EXPECT_EQ(ReturnRefusal(stored).message(), QStringLiteral("此消费商品已经退单！"));
    EXPECT_EQ(GiftRefusal(line).message(), QStringLiteral("此消费商品执行过退单操作，不能赠送！"));
    // 24 − 5 − 3×3 + 2
    EXPECT_DOUBLE_EQ(stock("2"), 12.0);

    // Returning 1 of 3 set meals brings back 1 × 3 beers.
    EXPECT_EQ(ConfirmReturn(db(), *a1, s, {QStringLiteral("A1"), QStringLiteral("9"), QStringLiteral("2")}, 1, QStringLiteral("退")).message(), QString());
    EXPECT_DOUBLE_EQ(stock("2"), 15.0);
    EXPECT_DOUBLE_EQ(stock("2", "kcb"), 15.0);
    // Ten ordered and two returned still allows more: numbers, not texts, are compared.
    add(e, pick(e, "1"), 10);
    // Order IDs 3 and 4 went to the two return lines, so the dish line is 5.
    const LineKey dish{QStringLiteral("A1"), QStringLiteral("1"), QStringLiteral("5")};
    EXPECT_EQ(ConfirmReturn(db(), *a1, s, dish, 2, QStringLiteral("a")).message(), QString());
    EXPECT_EQ(ReturnRefusal(*FindLine(db(), dish)).message(), QString());
    // Returning the last 8 of 10 must not be refused; as texts "10" would sort before "2".
    EXPECT_EQ(ConfirmReturn(db(), *a1, s, dish, 8, QStringLiteral("b")).message(), QString());
    EXPECT_EQ(ReturnRefusal(*FindLine(db(), dish)).message(), QStringLiteral("此消费商品数量已经退完！"));
    // Beers 3 × 10 = 30 and meals 2 × 88 = 176; the returned dishes add nothing.
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A1'"))),
              yuan("30") + yuan("176"));   // 5 − 2 beers, 3 − 1 set meals, dishes all returned
}

TEST_P(Service, GiftAndCancelGiftReprice) {
    OrderEntry e = entryA1();
    // Amount 2 × 6 × 0.8 = 9.6, cost 2 × 2.5 = 5.
    add(e, pick(e, "3"), 2);   // cola 6.00 at 0.8, cost 2.50
    const LineKey cola{QStringLiteral("A1"), QStringLiteral("3"), QStringLiteral("1")};
    ASSERT_FALSE(GiftLine(db(), *a1, cola).refused());
    ConsumptionLine g = *FindLine(db(), cola);
    EXPECT_EQ(g.state, LineState::Gift);
    EXPECT_EQ(g.shownName(), QStringLiteral("可乐(赠)"));
    EXPECT_EQ(g.amount, Money());
    // A gift discounts the full gross 2 × 6 = 12; with amount 0 the net is 0 − 5 = −5.
    EXPECT_EQ(g.discount, yuan("12"));
    EXPECT_EQ(g.net, yuan("-5"));
    // The table's total drops to zero with its only line given away.
    EXPECT_EQ(Money::fromDb(db().scalar(QStringLiteral("SELECT 消费金额 FROM ctb WHERE 餐台编号 = 'A1'"))), Money());
    ASSERT_FALSE(CancelGift(db(), *a1, cola).refused());
    g = *FindLine(db(), cola);
    EXPECT_EQ(g.state, LineState::Normal);
    // Cancelling reprices at the discount: 9.6 again, net 9.6 − 5 = 4.6.
    EXPECT_EQ(g.amount, yuan("9.6"));
    EXPECT_EQ(g.gross, yuan("9.6"));
    EXPECT_EQ(g.net, yuan("4.6"));
    // 0.5 − 2 = −1.5, the same as right after ordering.
    EXPECT_DOUBLE_EQ(stock("3"), -1.5);   // gifts move no stock
}

TEST_P(Service, CancelBillOnlyWithoutLines) {
    OrderEntry e = entryA1();
    add(e, pick(e, "1"), 1);
    // A table with any line is refused by both the check and the command.
    EXPECT_EQ(CancelBillRefusal(db(), QStringLiteral("A1")).message(), QStringLiteral("账单已经消费，禁止此项操作！"));
    EXPECT_EQ(CancelBill(db(), *a1, QStringLiteral("A1")).message(), QStringLiteral("账单已经消费，禁止此项操作！"));
    open({QStringLiteral("A2")}, {QStringLiteral("2"), QStringLiteral("001"), QStringLiteral("小李"), {}});
    QString freed;
    {
        // The inner scope ends the A2 lease before the next open takes its own on the same table.
        const LeasePtr a2 = kwtest::leaseOf(stores, {QStringLiteral("A2")});
        ASSERT_FALSE(CancelBill(db(), *a2, QStringLiteral("A2"), &freed).refused());
    }
    // With no pending reservation, the freed table goes back to 可用.
    EXPECT_EQ(freed, QStringLiteral("可用"));
    open({QStringLiteral("A2")}, {QStringLiteral("2"), QStringLiteral("001"), QStringLiteral("小李"), {}});
    db().exec(QStringLiteral("INSERT INTO ydxx (预订餐台, 状态, 预订ID) VALUES ('A2', '未开单', 1)"));
    {
        const LeasePtr a2 = kwtest::leaseOf(stores, {QStringLiteral("A2")});
        ASSERT_FALSE(CancelBill(db(), *a2, QStringLiteral("A2"), &freed).refused());
    }
    // A pending reservation on A2 makes the freed table 预订 instead, with guests reset to 0 and the
    // waiter cleared.
    EXPECT_EQ(freed, QStringLiteral("预订"));
    const Row t = db().query(QStringLiteral("SELECT * FROM ctb WHERE 餐台编号 = 'A2'")).first();
    EXPECT_EQ(t.text(QStringLiteral("餐台状态")), QStringLiteral("预订"));
    EXPECT_EQ(t.integer(QStringLiteral("宾客人数")), 0);
    EXPECT_EQ(t.text(QStringLiteral("服务员")), QString());
}
