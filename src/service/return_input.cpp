/*
 * Checks a return's quantity and remark in a fixed order and reports the first problem together
 * with the field that should get focus.
 */
#include "service/return_input.h"

#include "service/returns.h"

namespace kw {

// Zero and negative quantities are refused before the remark, and the remark before the limit from
// ReturnQuantityRefusal.
ReturnInputRefusal CheckReturnInput(const ConsumptionLine& line, double quantity, const QString& remark) {
    using R = ReturnInputRefusal;
    if (quantity == 0) return R::because(QStringLiteral("退单数量不能为：0"), ReturnField::Quantity);
    if (quantity < 0) return R::because(QStringLiteral("退单数量不能为负数！"), ReturnField::Quantity);
    if (remark.trimmed().isEmpty()) return R::because(QStringLiteral("请填写退单备注："), ReturnField::Remark);
    if (const Refusal r = ReturnQuantityRefusal(line, quantity); r.refused()) return {r, ReturnField::Quantity};
    return {};
}

} // namespace kw
