#include "service/return_input.h"

#include "service/returns.h"

namespace kw {

ReturnInputCheck CheckReturnInput(const ConsumptionLine& line, double quantity, const QString& remark) {
    if (quantity == 0) return {QStringLiteral("退单数量不能为：0"), ReturnInputCheck::Quantity};
    if (quantity < 0) return {QStringLiteral("退单数量不能为负数！"), ReturnInputCheck::Quantity};
    if (remark.trimmed().isEmpty()) return {QStringLiteral("请填写退单备注："), ReturnInputCheck::Remark};
    if (Refusal r = ReturnQuantityRefusal(line, quantity)) return {r.message(), ReturnInputCheck::Quantity};
    return {};
}

} // namespace kw
