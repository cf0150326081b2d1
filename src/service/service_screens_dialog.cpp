// The service screens' entry points (service_screens.h). The file name puts it with the
// screens in kwgui.
#include "service/service_screens.h"

#include <QDebug>
#include "app/commands.h"
#include "data/database.h"
#include "data/stores.h"
#include "data/table_lock.h"
#include "service/open_bill_dialog.h"
#include "service/order_entry_dialog.h"
#include "service/return_dialog.h"
#include "ui/message.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");
const QString kLineGone = QStringLiteral("此消费商品已不存在，请刷新后重试。");

void showError(QWidget* parent, const DbError& e) { ui::critical(parent, e.message(), kErrorTitle); }

// A screen that could not even open must not leave its table locked.
void releaseQuietly(const QString& table) {
    try {
        UnlockTable(mainStore(), lockStore(), table);
    } catch (const DbError& e) {
        qWarning().noquote() << e.message();
    }
}
} // namespace

bool openBillScreen(QWidget* parent, const CommandOutcome& o) {
    return openBillScreen(parent, OpenBillContext{o.table, o.billingMode, o.seats, o.areaMinimum, Money(), std::nullopt});
}

bool openBillScreen(QWidget* parent, const OpenBillContext& ctx) {
    bool opened = false, goOn = false;
    QString waiter;
    try {
        OpenBillDialog d(ctx, parent);
        d.exec();
        opened = d.opened();
        goOn = d.continueToOrder();
        waiter = d.waiterName();
    } catch (const DbError& e) {
        showError(parent, e);
        releaseQuietly(ctx.table);
        return false;
    }
    if (goOn) orderEntryScreen(parent, ctx.table, waiter);
    return opened;
}

bool orderEntryScreen(QWidget* parent, const CommandOutcome& o) { return orderEntryScreen(parent, o.table, o.waiter); }

bool orderEntryScreen(QWidget* parent, const QString& table, const QString& waiter) {
    try {
        OrderEntryDialog d(table, waiter, parent);
        d.exec();
    } catch (const DbError& e) {
        showError(parent, e);
        releaseQuietly(table);
    }
    return true;
}

bool returnDishScreen(QWidget* parent, const LineKey& key) {
    try {
        const std::optional<ConsumptionLine> line = FindLine(mainStore(), key);
        if (!line) { ui::info(parent, kLineGone); return true; }
        if (const QString r = ReturnRefusal(*line); !r.isEmpty()) { ui::info(parent, r); return false; }
        ReturnDialog d(key, *line, parent);
        d.exec();
        return d.returned();
    } catch (const DbError& e) {
        showError(parent, e);
        return true;
    }
}

bool giftDishScreen(QWidget* parent, const LineKey& key) {
    try {
        const std::optional<ConsumptionLine> line = FindLine(mainStore(), key);
        if (!line) { ui::info(parent, kLineGone); return true; }
        if (const QString r = GiftRefusal(*line); !r.isEmpty()) { ui::info(parent, r); return false; }
        if (!ui::ask(parent, GiftQuestion(*line))) return false;
        GiftLine(mainStore(), key);
    } catch (const DbError& e) {
        showError(parent, e);
    }
    return true;
}

bool cancelGiftScreen(QWidget* parent, const LineKey& key) {
    try {
        const std::optional<ConsumptionLine> line = FindLine(mainStore(), key);
        if (!line) { ui::info(parent, kLineGone); return true; }
        if (!ui::ask(parent, CancelGiftQuestion(*line))) return false;
        CancelGift(mainStore(), key);
    } catch (const DbError& e) {
        showError(parent, e);
    }
    return true;
}

bool cancelBillScreen(QWidget* parent, const QString& table) {
    try {
        if (const QString r = CancelBillRefusal(mainStore(), table); !r.isEmpty()) { ui::info(parent, r); return false; }
        if (!ui::ask(parent, QStringLiteral("确定退单吗？"), ui::kInfoTitle, QMessageBox::Question)) return false;
        CancelBill(mainStore(), table);
    } catch (const DbError& e) {
        showError(parent, e);
    }
    return true;
}

} // namespace kw
