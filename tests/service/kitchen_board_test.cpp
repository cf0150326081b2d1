// The kitchen dispatch board's data on both engines: dishes only (never stock-tracked drinks),
// the waiting list, the serve question with returns, and the served mark kept in the store.
#include "support/store_fixture.h"

#include "service/kitchen_board.h"
#include "service/returns.h"

using namespace kw;

namespace {
QString u(const char* s) { return QString::fromUtf8(s); }
} // namespace

class KitchenBoard : public kwtest::StoreTest {
public:
    void SetUp() override {
        kwtest::StoreTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        db().exec(u("INSERT INTO ctb (餐台编号, 餐台区域, 餐台状态) VALUES ('A1', '大厅', '占用'), ('A2', '大厅', '占用'), ('A3', '大厅', '可用')"));
        // A1: a dish of 2 with 1 returned (and its return line), a served dish, a beer.
        db().exec(u("INSERT INTO xfb (餐台编号, 商品编号, 商品名称, 消费数量, 退单数量, 点菜ID, 是否计算, 商品状态, 上菜状态) VALUES "
                    "('A1', '101', '宫保鸡丁', 2, 1, '1', '否', '', ?), ('A1', '102', '米饭', 1, 0, '2', '否', '', ?), "
                    "('A1', '301', '青岛啤酒', 6, 0, '3', '是', '', ?), ('A1', '101', '宫保鸡丁', -1, 0, '4', '否', '退单', ?), "
                    "('A2', '103', '水煮鱼', 1, 0, '1', '否', '', ?)"),
                  {false, true, false, true, false});
    }
};
KW_BOTH_ENGINES(KitchenBoard);

TEST_P(KitchenBoard, DishesWaitingAndServing) {
    const QList<ConsumptionLine> a1 = KitchenDishes(db(), u("A1"));
    QStringList names;
    for (const ConsumptionLine& l : a1) names << l.shownName();
    EXPECT_EQ(names, (QStringList{u("宫保鸡丁"), u("米饭"), u("宫保鸡丁(退)")}));   // the beer is no dish
    EXPECT_TRUE(KitchenDishes(db(), u("A3")).isEmpty());

    QStringList waiting;
    for (const WaitingDish& d : WaitingDishes(db())) waiting << d.table + d.name;
    EXPECT_EQ(waiting, (QStringList{u("A1宫保鸡丁"), u("A2水煮鱼")}));

    EXPECT_EQ(ServeQuestion(a1.first(), true).text(),
              u("是否给餐台A1上菜？\r\n\r\n菜品名称：宫保鸡丁\r\n\r\n点菜数量：2\r\n\r\n退菜数量：1\r\n\r\n应上数量：1"));
    EXPECT_TRUE(ServeQuestion(a1.first(), false).text().startsWith(u("是否取消餐台A1的上菜？")));
    EXPECT_TRUE(ServeQuestion(a1.first(), false).text().endsWith(u("取消数量：1")));

    ASSERT_FALSE(SetServed(db(), LineKey{u("A1"), u("101"), u("1")}, true).refused());
    EXPECT_TRUE(KitchenDishes(db(), u("A1")).first().served);
    EXPECT_EQ(WaitingDishes(db()).size(), 1);
    ASSERT_FALSE(SetServed(db(), LineKey{u("A1"), u("101"), u("1")}, false).refused());
    EXPECT_EQ(WaitingDishes(db()).size(), 2);
    // Settled or moved meanwhile: the mark finds nothing and says so.
    EXPECT_EQ(SetServed(db(), LineKey{u("A1"), u("101"), u("9")}, true).message(), kLineGoneMessage);
}
