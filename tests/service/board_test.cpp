// The board's fills, counts, filters, consumption lines and refresh check on both engines.
#include "support/store_fixture.h"
#include "service/board.h"
#include "data/consumption_line.h"
#include "data/clock.h"

using namespace kw;

// The fixture holds seven tables: five in 大厅, one per state 可用, 占用, 预订, 停用 and 维修, and two in 包间.
// Only A2 carries guests, an amount, an opening time and a waiter.
class Board : public kwtest::StoreTest {
protected:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        // 包间 has a 300-yuan minimum bound through Money::toDb; 大厅 has none.
        db().exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES ('大厅', 0), ('包间', ?)"), {Money::fromYuan(300).toDb()});
        const struct { const char* no; const char* area; const char* state; } tables[] = {
            {"A1", "大厅", "可用"}, {"A2", "大厅", "占用"}, {"A3", "大厅", "预订"}, {"A4", "大厅", "停用"},
            {"A5", "大厅", "维修"}, {"V1", "包间", "占用"}, {"V2", "包间", "可用"},
        };
        for (const auto& t : tables)
            db().exec(QStringLiteral("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态, 计费方式, 座位数) VALUES (?, ?, ?, '房台免费', 4)"),
                      {QString::fromUtf8(t.no), QString::fromUtf8(t.area), QString::fromUtf8(t.state)});
        // These facts are what A2's board row shows: 3 guests, 128.00, the opening time and 小李.
        db().exec(QStringLiteral("UPDATE ctb SET 宾客人数 = 3, 消费金额 = ?, 开台时间 = '2026-05-02 18:00:00', 服务员 = '小李' WHERE 餐台编号 = 'A2'"),
                  {Money::fromYuan(128).toDb()});
    }
    // Writes one xfb line whose unit price and amount are both amountYuan; the state is "" for an
    // ordinary line, 赠单 for a gift or 退单 for a return.
    void addLine(const char* table, const char* name, double qty, const char* state, qint64 amountYuan) {
        // Numbered on per table, as order entry numbers them (the store refuses a number twice).
        const QString id = QString::number(
            db().scalar(QStringLiteral("SELECT COUNT(*) FROM xfb WHERE 餐台编号 = ?"), {QString::fromUtf8(table)}).toInt() + 1);
        db().exec(QStringLiteral("INSERT INTO xfb (餐台编号, 商品类别, 商品编号, 商品名称, 商品单价, 消费数量, 打折比例, 消费金额, 商品状态, 点菜ID) "
                                 "VALUES (?, '热菜', '1', ?, ?, ?, 1, ?, ?, ?)"),
                  {QString::fromUtf8(table), QString::fromUtf8(name), Money::fromYuan(amountYuan).toDb(), qty,
                   Money::fromYuan(amountYuan).toDb(), QString::fromUtf8(state), id});
    }
    // Collects the table numbers of the filled items in board order, for whole-list comparisons.
    static QStringList numbers(const BoardFill& f) {
        QStringList n;
        for (const BoardItem& i : f.items) n << i.number;
        return n;
    }
};
KW_BOTH_ENGINES(Board);

TEST_P(Board, FillsCountsAndFilters) {
    // The areas come back in the order inserted, 大厅 before 包间.
    EXPECT_EQ(boardAreas(db()), (QStringList{QStringLiteral("大厅"), QStringLiteral("包间")}));
    const BoardFill hall = FillBoard(db(), QStringLiteral("大厅"));
    EXPECT_EQ(hall.counts, (BoardCounts{5, 1, 1, 1, 1}));   // the table in state 维修 is counted, not listed
    EXPECT_EQ(numbers(hall), (QStringList{QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4")}));
    // A2 is the second listed item, after A1; icon 2 is what an occupied table gets here.
    const BoardItem& a2 = hall.items.at(1);
    EXPECT_EQ(a2.icon, 2);
    // Expected columns in order: number, state, billing, 4 seats, 3 guests, 0.00 and 128.00,
    // opening time, an empty cell, waiter and a final empty cell.
    EXPECT_EQ(a2.columns, (QStringList{QStringLiteral("A2"), QStringLiteral("占用"), QStringLiteral("房台免费"), QStringLiteral("4"),
                                       QStringLiteral("3"), QStringLiteral("0.00"), QStringLiteral("128.00"),
                                       QStringLiteral("2026-05-02 18:00:00"), QString(), QStringLiteral("小李"), QString()}));
    EXPECT_EQ(hall.items.at(0).columns.mid(4), QStringList(QList<QString>(7)));   // a free table shows no bill facts

    struct Case { const char* area; BoardFilter filter; QStringList expected; };
    // 全部餐台 spans both areas. A5, in state 维修, is never listed, even with no filter.
    const Case cases[] = {
        {"全部餐台", BoardFilter::Occupied, {QStringLiteral("A2"), QStringLiteral("V1")}},
        {"全部餐台", BoardFilter::Free, {QStringLiteral("A1"), QStringLiteral("V2")}},
        {"大厅", BoardFilter::Occupied, {QStringLiteral("A2")}},
        {"包间", BoardFilter::Disabled, {}},
        {"全部餐台", BoardFilter::None, {QStringLiteral("A1"), QStringLiteral("A2"), QStringLiteral("A3"), QStringLiteral("A4"),
                                         QStringLiteral("V1"), QStringLiteral("V2")}},
    };
    // The area is streamed with each check so that a failing case can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(numbers(FillBoard(db(), QString::fromUtf8(c.area), c.filter)), c.expected) << c.area;
}

TEST_P(Board, ConsumptionLinesAreFormattedAndTotalled) {
    // One ordinary line: 2 units stored at 96 with an amount of 96.
    addLine("A2", "清蒸鲈鱼", 2, "", 96);
    addLine("A2", "啤酒", 0.5, "赠单", 0);
    // The return has quantity −1 and amount −2, so the total is 96 + 0 − 2 = 94.00.
    addLine("A2", "米饭", -1, "退单", -2);
    const ConsumptionView v = ShowTableConsumption(db(), QStringLiteral("A2"), QStringLiteral("占用"));
    EXPECT_EQ(v.heading, QStringLiteral("餐台 A2 消费的清单如下："));
    ASSERT_EQ(v.rows.size(), 3);
    EXPECT_EQ(v.lineCount, 3);
    EXPECT_EQ(v.total.toString(), QStringLiteral("94.00"));
    // Gift and return lines are named with a (赠) or (退) suffix; an ordinary line keeps its name.
    EXPECT_EQ(v.rows[0][3], QStringLiteral("清蒸鲈鱼"));
    EXPECT_EQ(v.rows[1][3], QStringLiteral("啤酒(赠)"));
    EXPECT_EQ(v.rows[2][3], QStringLiteral("米饭(退)"));
    // Quantities show without trailing zeros (2, 0.5), while money and ratios keep two decimals.
    EXPECT_EQ(v.rows[0][6], QStringLiteral("2"));
    EXPECT_EQ(v.rows[1][6], QStringLiteral("0.5"));
    EXPECT_EQ(v.rows[0][4], QStringLiteral("96.00"));
    EXPECT_EQ(v.rows[0][7], QStringLiteral("1.00"));
    EXPECT_EQ(v.rows[0][8], QStringLiteral("96.00"));
    // Each row has as many cells as lines::consumptionHeaders, 22.
    for (const QStringList& r : v.rows) EXPECT_EQ(r.size(), 22);

    // A table that is not occupied shows no lines, whatever xfb holds.
    const ConsumptionView free = ShowTableConsumption(db(), QStringLiteral("A1"), QStringLiteral("可用"));
    EXPECT_EQ(free.lineCount, 0);
    // The empty view is one row of 22 empty strings, not zero rows, with a line count of 0.
    ASSERT_EQ(free.rows.size(), 1);
    EXPECT_EQ(free.rows[0], QStringList(QList<QString>(22)));
    EXPECT_EQ(lines::consumptionHeaders().size(), 22);
}

TEST_P(Board, RefreshOnlyWhenFreeOrReservedCountsChange) {
    // The counts shown are the baseline that later checks compare against.
    const BoardFill shown = FillBoard(db(), QStringLiteral("大厅"));
    EXPECT_FALSE(BoardNeedsRefresh(db(), QStringLiteral("大厅"), shown.counts));
    // Another workstation (its own connection) moves a bill between two occupied tables: counts unchanged.
    Stores other = openAgain();
    // Clearing A2's amount changes no table's state, so no refresh is needed.
    other.main->exec(QStringLiteral("UPDATE ctb SET 消费金额 = 0 WHERE 餐台编号 = 'A2'"));
    EXPECT_FALSE(BoardNeedsRefresh(db(), QStringLiteral("大厅"), shown.counts));
    // A1 moving from 可用 to 占用 changes the hall's free count, which calls for a refresh.
    other.main->exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '占用' WHERE 餐台编号 = 'A1'"));
    EXPECT_TRUE(BoardNeedsRefresh(db(), QStringLiteral("大厅"), shown.counts));
    // Counts are kept per area: the A1 change in 大厅 leaves the 包间 counts unchanged.
    EXPECT_FALSE(BoardNeedsRefresh(db(), QStringLiteral("包间"), FillBoard(db(), QStringLiteral("包间")).counts));
    const BoardFill all = FillBoard(db(), kAllAreas);
    // V2 moving from free to reserved changes the all-areas counts taken before it.
    other.main->exec(QStringLiteral("UPDATE ctb SET 餐台状态 = '预订' WHERE 餐台编号 = 'V2'"));
    EXPECT_TRUE(BoardNeedsRefresh(db(), kAllAreas, all.counts));
}

TEST_P(Board, OccupiedTimeIsWrittenForOccupiedTables) {
    struct Case { qint64 seconds; const char* text; };
    // Seconds are floored to whole minutes and hours do not wrap: 59 s is 0分, 7500 s is 2 h 5 min,
    // and 90000 s is 25 h.
    const Case cases[] = {{0, "0小时0分"}, {59, "0小时0分"}, {7500, "2小时5分"}, {90000, "25小时0分"}};
    for (const Case& c : cases) EXPECT_EQ(occupiedText(c.seconds), QString::fromUtf8(c.text));

    // A2 opened at 18:00:00, so at 20:05:30 it has been occupied 7530 s, which is 2小时5分.
    setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(20, 5, 30)); });
    EXPECT_EQ(UpdateOccupiedTimes(db()), 1);   // V1 is occupied but has no opening time
    setClock(nullptr);
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 占用时间 FROM ctb WHERE 餐台编号 = 'A2'")).toString(), QStringLiteral("2小时5分"));
    // A1 is free and keeps an empty 占用时间.
    EXPECT_EQ(db().scalar(QStringLiteral("SELECT 占用时间 FROM ctb WHERE 餐台编号 = 'A1'")).toString(), QString());
}

// The minute's update is one transaction: a failure on the second table takes back the first,
// where one auto-committed statement per table would have kept it (and retried the second).
TEST_P(Board, OccupiedTimesAreWrittenTogetherOrNotAtAll) {
    // Giving V1 an opening time makes two tables to update, and 'old' shows whether either write
    // survived.
    db().exec(QStringLiteral("UPDATE ctb SET 开台时间 = '2026-05-02 19:00:00', 占用时间 = 'old' WHERE 餐台编号 = 'V1'"));
    db().exec(QStringLiteral("UPDATE ctb SET 占用时间 = 'old' WHERE 餐台编号 = 'A2'"));
    const auto times = [this] {
        QStringList t;
        for (const Row r : db().query(QStringLiteral("SELECT 占用时间 FROM ctb WHERE 餐台编号 IN ('A2', 'V1') ORDER BY 餐台编号")))
            t << r.text(u"占用时间");
        return t;
    };
    setClock([] { return QDateTime(QDate(2026, 5, 2), QTime(20, 5, 30)); });
    db().injectFailures(1, 2);   // the read and the first UPDATE pass, the second fails
    // The failure propagates as DbError, and both tables still read 'old', so the first update was
    // undone too.
    EXPECT_THROW(UpdateOccupiedTimes(db()), DbError);
    EXPECT_EQ(times(), (QStringList{QStringLiteral("old"), QStringLiteral("old")}));

    // Without injected failures both are written; rows are ordered by number: A2 from 18:00 is
    // 2小时5分, V1 from 19:00 is 1小时5分.
    EXPECT_EQ(UpdateOccupiedTimes(db()), 2);
    setClock(nullptr);
    EXPECT_EQ(times(), (QStringList{QStringLiteral("2小时5分"), QStringLiteral("1小时5分")}));
}
