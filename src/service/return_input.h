#pragma once
// The return screen's inputs checked before its question is asked, so the operator is never
// asked to confirm a return that ConfirmReturn would then refuse.
#include <QString>
#include "data/consumption_line.h"

namespace kw {

struct ReturnInputCheck {
    enum Field { None, Quantity, Remark };
    QString refusal;          // empty: the question may be asked
    Field field = None;       // the box the operator has to correct
};

// Same texts and order as ConfirmReturn: zero, negative, remark, above the returnable quantity.
ReturnInputCheck CheckReturnInput(const ConsumptionLine& line, double quantity, const QString& remark);

} // namespace kw
