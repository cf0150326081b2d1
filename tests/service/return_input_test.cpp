// The return screen's checks before its question.
#include <gtest/gtest.h>
#include "service/return_input.h"

using namespace kw;

TEST(ReturnInput, RefusesInTheOrderTheOperatorFixesThem) {
    ConsumptionLine line;
    line.name = QStringLiteral("水煮鱼");
    line.quantity = 10;
    line.returned = 2;
    struct Case { double quantity; const char* remark; const char* refusal; ReturnField field; };
    const Case cases[] = {
        {0, "", "退单数量不能为：0", ReturnField::Quantity},
        {-1, "凉了", "退单数量不能为负数！", ReturnField::Quantity},
        {2, "  \n ", "请填写退单备注：", ReturnField::Remark},
        {8.5, "凉了", "此消费商品可退数量为：8", ReturnField::Quantity},
        {8, "凉了", "", ReturnField::None},
        {0.5, "凉了", "", ReturnField::None},
    };
    for (const Case& c : cases) {
        const ReturnInputRefusal r = CheckReturnInput(line, c.quantity, QString::fromUtf8(c.remark));
        EXPECT_EQ(r.message(), QString::fromUtf8(c.refusal)) << c.quantity;
        EXPECT_EQ(r.field(), c.field) << c.quantity;
    }
}
