// The one guard of the screens' store steps (store_guard.h).
#include "ui/store_guard.h"

#include "data/database.h"
#include "ui/message.h"

namespace kw::ui {

namespace {
const QString kErrorTitle = QStringLiteral("错误");
}

StoreStep runStoreStep(QWidget* parent, const std::function<Refusal()>& step) {
    Refusal r;
    try {
        r = step();
    } catch (const CommitUnknownError& e) {
        critical(parent, e.message(), kErrorTitle);
        return StoreStep(StoreStep::Unknown);
    } catch (const DbError& e) {
        critical(parent, e.message(), kErrorTitle);
        return StoreStep(StoreStep::Failed);
    }
    // A returned refusal is shown only when the step ran without throwing; other exceptions reach
    // the caller.
    if (refusalShown(parent, r)) return StoreStep(StoreStep::Refused);
    return StoreStep(StoreStep::Done);
}

bool refusalShown(QWidget* parent, const Refusal& r) {
    if (!r.refused()) return false;
    info(parent, r.message());
    return true;
}

// A Question that does not ask shows no dialog and counts as confirmed.
bool confirmed(QWidget* parent, const Question& q) { return !q.asks() || ask(parent, q.text()); }

} // namespace kw::ui
