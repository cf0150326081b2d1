// The back office's set-up screens as the main window opens them (setup_screens.h).
#include "backoffice/setup_screens.h"

#include "backoffice/catalog_dialog.h"
#include "backoffice/house_dialog.h"
#include "ui/screen_support.h"
#include "backoffice/staff_dialog.h"
#include "data/stores.h"

namespace kw {

void productsScreen(QWidget* parent) {
    // The dialog is built and run inside storeGuard, which shows store errors itself, so none
    // reaches the main window.
    ui::storeGuard(parent, [&] {
        CatalogDialog d(mainStore(), parent);
        d.exec();
    });
}

bool tablesScreen(QWidget* parent) {
    bool changed = false;
    ui::storeGuard(parent, [&] {
        TablesDialog d(mainStore(), lockStore(), parent);
        d.exec();
        // Read while the dialog still exists; when storeGuard stops on a store error before this
        // line, changed stays false.
        changed = d.changed();
    });
    return changed;
}

void staffScreen(QWidget* parent) {
    ui::storeGuard(parent, [&] {
        StaffDialog d(mainStore(), parent);
        d.exec();
    });
}

void commissionQueryScreen(QWidget* parent) {
    ui::storeGuard(parent, [&] {
        CommissionQueryDialog d(mainStore(), parent);
        d.exec();
    });
}

bool disableTableScreen(QWidget* parent, const QString& table) {
    // An empty table name or a declined question returns false without touching the store.
    if (table.isEmpty() || !ui::ask(parent, table + QStringLiteral(" 餐台将被停用，确定继续吗？"))) return false;
    Refusal r;
    // When storeGuard reports a store error, true is returned so the board is refreshed anyway;
    // otherwise a shown refusal means nothing changed.
    if (!ui::storeGuard(parent, [&] { r = House(mainStore(), lockStore()).disableTable(table); }).done()) return true;
    return !ui::refusalShown(parent, r);
}

bool restoreTableScreen(QWidget* parent, const QString& table) {
    if (table.isEmpty() || !ui::ask(parent, table + QStringLiteral(" 餐台将恢复使用，确定继续吗？"))) return false;
    Refusal r;
    if (!ui::storeGuard(parent, [&] { r = House(mainStore(), lockStore()).restoreTable(table); }).done()) return true;
    return !ui::refusalShown(parent, r);
}

bool billingModeScreen(QWidget* parent, const QString& existing) {
    bool saved = false;
    ui::storeGuard(parent, [&] {
        House house(mainStore(), lockStore());
        // The House is declared first, so it outlives the dialog that uses it.
        BillingModeDialog d(house, existing, parent);
        d.exec();
        saved = d.saved();
    });
    return saved;
}

} // namespace kw
