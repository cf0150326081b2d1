/*
 * Lists the warehouse choices, the main warehouse first and then the stored ones, under a label
 * naming this station's warehouse. The user can add, rename or delete a warehouse or make one the
 * default. Add and rename pass the Warehouses store call to askName. Delete runs checkRemove, then
 * a confirmation, then remove. Each store-changing action ends in reload(), which refreshes the
 * label and list and keeps the selected name selected when it still exists.
 */
#include "inventory/warehouses_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/rows_model.h"
#include "ui/screen_support.h"
#include "data/settings.h"
#include "data/stores.h"
#include "inventory/inventory_screens.h"
#include "inventory/warehouses.h"

namespace kw {

WarehousesDialog::WarehousesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("仓库管理"));
    setObjectName(QStringLiteral("warehousesDialog"));
    m_station = new QLabel(this);
    m_station->setObjectName(QStringLiteral("stationLabel"));
    m_model = new RowsModel({QStringLiteral("仓库名称")}, this);
    m_view = new QTableView(this);
    m_view->setObjectName(QStringLiteral("warehouseView"));
    m_view->setModel(m_model);
    setUpListView(m_view);
    m_view->setMinimumSize(260, 300);

    auto* buttons = new QVBoxLayout;
    // Each slot must be a member taking no arguments. The object name is set from the given
    // Latin-1 text.
    auto button = [&](const QString& caption, const char* name, void (WarehousesDialog::*slot)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QString::fromLatin1(name));
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    button(QStringLiteral("添加仓库"), "addButton", &WarehousesDialog::addWarehouse);
    button(QStringLiteral("修改仓库"), "modifyButton", &WarehousesDialog::modifyWarehouse);
    button(QStringLiteral("删除仓库"), "deleteButton", &WarehousesDialog::deleteWarehouse);
    button(QStringLiteral("设为默认"), "defaultButton", &WarehousesDialog::makeDefault);
    buttons->addStretch();
    auto* exit = new QPushButton(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("exitButton"));
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(exit);

    auto* left = new QVBoxLayout;
    left->addWidget(m_station);
    left->addWidget(m_view);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(buttons);
    reload();
}

void WarehousesDialog::reload() {
    // The label is read from the session, so a rename that moves the station's warehouse shows
    // here once reload runs.
    m_station->setText(QStringLiteral("本机仓库：") + session().warehouseName);
    QStringList names;
    // If the store call fails, only the main warehouse is listed, so the dialog still opens.
    if (!ui::storeGuard(this, [&] { names = Warehouses(mainStore()).choices(); }).done()) names = {QString::fromUtf16(kMainWarehouse)};
    QList<QStringList> rows;
    for (const QString& n : names) rows << QStringList{n};
    // The selected name must be read before setRows replaces the rows. If that name is gone, for
    // example after a delete, the first row (the main warehouse) is selected.
    const QString keep = current();
    m_model->setRows(rows);
    const int row = names.indexOf(keep);
    m_view->selectRow(row >= 0 ? row : 0);
}

QString WarehousesDialog::current() const {
    const int row = selectedRow(m_view);
    return row >= 0 ? m_model->cell(row, 0) : QString();
}

void WarehousesDialog::addWarehouse() {
    const auto name = askName(this, QStringLiteral("仓库添加"), QStringLiteral("仓库名称："), {},
                              [](const QString& n) { return Warehouses(mainStore()).add(n); });
    if (!name) return;
    reload();
    // Stored names come in ID order after the main warehouse, so the newly added warehouse is the
    // last row.
    m_view->selectRow(m_model->count() - 1);
}

void WarehousesDialog::modifyWarehouse() {
    const QString old = current();
    if (old.isEmpty()) return;
    // Refused here before the prompt, so the user is not asked for a name that rename would refuse
    // anyway.
    if (old == QString::fromUtf16(kMainWarehouse)) {
        ui::info(this, QStringLiteral("系统仓库禁止修改！ "));
        return;
    }
    // The row is saved because reload's keep-by-name cannot find a renamed entry. The entry keeps
    // its place in ID order, so the same row selects it again.
    const int row = selectedRow(m_view);
    const auto name = askName(this, QStringLiteral("仓库修改"), QStringLiteral("仓库名称："), old,
                              [&](const QString& n) { return Warehouses(mainStore()).rename(old, n); });
    if (!name) return;
    reload();
    m_view->selectRow(row);
}

void WarehousesDialog::deleteWarehouse() {
    const QString name = current();
    if (name.isEmpty()) return;
    Refusal r;
    // A store failure or a shown refusal stops here, before the confirmation question.
    if (!ui::storeGuard(this, [&] { r = Warehouses(mainStore()).checkRemove(name, session().warehouseName); }).done() || ui::refusalShown(this, r))
        return;
    if (!ui::ask(this, QStringLiteral("确定删除仓库名称：") + name + QStringLiteral("？\r\n(注：删除后不可恢复)"))) return;
    // remove repeats the checks, so a warehouse that came into use after the question is refused
    // and that refusal is shown. The list is reloaded either way.
    if (!ui::storeGuard(this, [&] { r = Warehouses(mainStore()).remove(name, session().warehouseName); }).done()) return;
    ui::refusalShown(this, r);
    reload();
}

// Only the setting and the session change, not the store, so the label is updated directly without
// a reload.
void WarehousesDialog::makeDefault() {
    const QString name = current();
    if (name.isEmpty()) return;
    Warehouses::setStationWarehouse(name);
    m_station->setText(QStringLiteral("本机仓库：") + name);
}

void warehousesScreen(QWidget* parent) {
    WarehousesDialog d(parent);
    d.exec();
}

} // namespace kw
