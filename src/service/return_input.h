#pragma once
// The return screen's inputs checked before its question is asked, so the operator is never
// asked to confirm a return that ConfirmReturn would then refuse.
#include <QString>
#include "data/consumption_line.h"
#include "data/refusal.h"

namespace kw {

// No refusal: the question may be asked; else the box the operator has to correct.
enum class ReturnField { None, Quantity, Remark };
using ReturnInputRefusal = FieldRefusal<ReturnField>;

// Same texts and order as ConfirmReturn: zero, negative, remark, above the returnable quantity.
ReturnInputRefusal CheckReturnInput(const ConsumptionLine& line, double quantity, const QString& remark);

} // namespace kw
