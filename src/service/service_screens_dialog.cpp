// The service screens' entry points (service_screens.h). The file name puts it with the
// screens in kwgui.
#include "service/service_screens.h"

#include "service/command_outcome.h"
#include "data/database.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "service/open_bill_dialog.h"
#include "service/order_entry_dialog.h"
#include "service/return_dialog.h"
#include "ui/message.h"
#include "ui/store_guard.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");

// Every screen reports a DbError through this one box under the fixed title, so no store error
// leaves a screen as an exception.
void showError(QWidget* parent, const DbError& e) { ui::critical(parent, e.message(), kErrorTitle); }

} // namespace

bool openBillScreen(QWidget* parent, const CommandOutcome& o) {
    // Builds the context from the command outcome with an empty Money() and no sixth value, and
    // passes the outcome's lease on, so no lease is taken in the other overload.
    return openBillScreen(parent, OpenBillContext{o.table, o.billingMode, o.seats, o.areaMinimum, Money(), std::nullopt}, o.lease);
}

bool openBillScreen(QWidget* parent, const OpenBillContext& ctx, LeasePtr lease) {
    bool opened = false, goOn = false;
    QString waiter;
    try {
        // A seated reservation arrives without a lease, so the table is leased here; if
        // refusalShown reports a refusal, the screen returns false before any dialog opens and the
        // board is not refreshed.
        if (!lease) {
            auto taken = TableLease::acquire(mainStore(), lockStore(), {ctx.table});
            if (ui::refusalShown(parent, taken.refusal())) return false;
            lease = *taken;
        }
        OpenBillDialog d(ctx, lease, parent);
        d.exec();
        // The results are read inside the try block because d is destroyed when the block ends.
        opened = d.opened();
        goOn = d.continueToOrder();
        waiter = d.waiterName();
    } catch (const DbError& e) {
        showError(parent, e);
        // A store error still returns true, so the board is refreshed whatever the dialog had
        // already written.
        return true;
    }
    // Order entry runs outside the try block and reports its own store errors. The lease is moved
    // in, so this function no longer holds it. The return value only says whether the bill was
    // opened.
    if (goOn) orderEntryScreen(parent, ctx.table, waiter, std::move(lease));
    return opened;
}

bool orderEntryScreen(QWidget* parent, const CommandOutcome& o) {
    return orderEntryScreen(parent, o.table, o.waiter, o.lease);
}

bool orderEntryScreen(QWidget* parent, const QString& table, const QString& waiter, LeasePtr lease) {
    try {
        OrderEntryDialog d(table, waiter, lease, parent);
        d.exec();
    } catch (const DbError& e) {
        showError(parent, e);
    }
    // Always true, even after an error: the order dialog reports no result, so the board is
    // refreshed after every entry.
    return true;
}

bool returnDishScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease) {
    try {
        const std::optional<ConsumptionLine> line = FindLine(mainStore(), key);
        // A line that can no longer be found gets an information box and returns true, so the
        // board is refreshed.
        if (!line) { ui::info(parent, kLineGoneMessage); return true; }
        // A refusal is shown before the dialog opens and returns false, because nothing has
        // changed.
        if (ui::refusalShown(parent, ReturnRefusal(*line))) return false;
        ReturnDialog d(key, *line, lease, parent);
        d.exec();
        return d.returned();
    } catch (const DbError& e) {
        showError(parent, e);
        return true;
    }
}

bool giftDishScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease) {
    try {
        const std::optional<ConsumptionLine> line = FindLine(mainStore(), key);
        if (!line) { ui::info(parent, kLineGoneMessage); return true; }
        if (ui::refusalShown(parent, GiftRefusal(*line))) return false;
        if (!ui::confirmed(parent, GiftQuestion(*line))) return false;
        // The lease is dereferenced without a check, so the caller must pass one. A refusal from
        // GiftLine is shown, but the function still returns true.
        ui::refusalShown(parent, GiftLine(mainStore(), *lease, key));
    } catch (const DbError& e) {
        showError(parent, e);
    }
    return true;
}

bool cancelGiftScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease) {
    try {
        const std::optional<ConsumptionLine> line = FindLine(mainStore(), key);
        if (!line) { ui::info(parent, kLineGoneMessage); return true; }
        // Unlike the gift screen, no refusal check comes before the question; any refusal comes
        // from CancelGift after the operator confirms.
        if (!ui::confirmed(parent, CancelGiftQuestion(*line))) return false;
        ui::refusalShown(parent, CancelGift(mainStore(), *lease, key));
    } catch (const DbError& e) {
        showError(parent, e);
    }
    return true;
}

bool cancelBillScreen(QWidget* parent, const QString& table, const LeasePtr& lease) {
    try {
        if (ui::refusalShown(parent, CancelBillRefusal(mainStore(), table))) return false;
        if (!ui::ask(parent, QStringLiteral("确定退单吗？"), ui::kInfoTitle, QMessageBox::Question)) return false;
        ui::refusalShown(parent, CancelBill(mainStore(), *lease, table));
    } catch (const DbError& e) {
        showError(parent, e);
    }
    return true;
}

} // namespace kw
