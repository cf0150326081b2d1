/*
 * Declares the catalog dialogs. CatalogDialog lists products from its own Catalog, which it holds
 * by value and builds over a Database, with category and search filters, a count label and a
 * context menu. The four other dialogs each work through a Catalog reference and report through
 * saved() whether anything was stored, so a caller can read that result after the dialog closes.
 * Every dialog stores references, so the Database and Catalog it was given must outlive it. The
 * public accessors hand out each dialog's widgets and models so that other code can drive or
 * inspect the forms.
 */
#pragma once
// The catalog screens: "基本商品管理" with its product forms ("商品添加", "修改商品信息"), the
// set-meal component dialog, "商品打折设置" and "商品提成设置".
#include <QDialog>
#include <optional>
#include "backoffice/catalog.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QSpinBox;
class QTableView;
class QTableWidget;

namespace kw {
class Database;
class ProductTableModel;
class RowsModel;
namespace ui { class Grid; class NumericEdit; }

class CatalogDialog : public QDialog {
    Q_OBJECT
public:
    explicit CatalogDialog(Database& db, QWidget* parent = nullptr);
    ~CatalogDialog() override;
    QTableView* view() const { return m_view; }
    ProductTableModel* model() const { return m_model; }
    QComboBox* categoryBox() const { return m_category; }
    QLineEdit* searchBox() const { return m_search; }
    QLabel* countLabel() const { return m_count; }
    QMenu* menu() const { return m_menu; }
    void selectRow(int row);

    void addProduct();
    void modifyProduct();
    void deleteProduct();
    void discount();
    void commission();
    void categories();
    void units();
    void print();
    void exportSheet();

private:
    void refill();
    void fillCategories();
    const rec::Product* selected() const;
    // A reference: the Database passed to the constructor must outlive this dialog.
    Database& m_db;
    // Held by value, so any reference to it given to another dialog is valid only while this
    // CatalogDialog lives.
    Catalog m_catalog;
    ProductTableModel* m_model;
    QTableView* m_view;
    QComboBox* m_category;
    QLineEdit* m_search;
    QLabel* m_count;
    QMenu* m_menu;
};

// "商品添加" (no product) or "修改商品信息". The add form stays open for the next product.
class ProductFormDialog : public QDialog {
    Q_OBJECT
public:
    ProductFormDialog(Catalog& catalog, const std::optional<rec::Product>& product, QWidget* parent = nullptr);
    // True once at least one save has been recorded; because the add form stays open,
    // savedNumbers() can hold several numbers from one session.
    bool saved() const { return !m_savedNumbers.isEmpty(); }
    const QStringList& savedNumbers() const { return m_savedNumbers; }
    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* shortCodeEdit() const { return m_shortCode; }
    QComboBox* categoryBox() const { return m_category; }
    QComboBox* unitBox() const { return m_unit; }
    ui::NumericEdit* saleEdit() const { return m_sale; }
    ui::NumericEdit* costEdit() const { return m_cost; }
    QCheckBox* manualBox() const { return m_manual; }
    QCheckBox* stockBox() const { return m_stock; }
    ui::Grid* componentGrid() const { return m_grid; }
    const QList<Component>& components() const { return m_components; }
    void setComponents(const QList<Component>& components, bool recomputePrices = true);
    void openComponents();
    void removeComponent();
    void save();

private:
    void categoryChosen();
    void numberingChanged();
    void showComponents();
    void updateEnabling();
    Catalog& m_catalog;
    // A copy of the caller's product, or empty when the form adds a new one; edits here do not
    // reach the caller's object.
    std::optional<rec::Product> m_product;
    QList<Component> m_components;
    // Fills with one product number for each successful save and decides saved().
    QStringList m_savedNumbers;
    QString m_lastCategory;
    QLineEdit *m_number, *m_name, *m_shortCode;
    QComboBox *m_category, *m_unit;
    ui::NumericEdit *m_sale, *m_cost, *m_alarm;
    QCheckBox *m_manual, *m_stock;
    ui::Grid* m_grid;
    QPushButton *m_parts, *m_removePart;
};

// "套餐成分添加" / "套餐成分修改": the single products and the set meal's components.
class SetMealDialog : public QDialog {
    Q_OBJECT
public:
    // The component list is copied into m_components, so the caller's list is untouched until it
    // reads components() back.
    SetMealDialog(Catalog& catalog, const QList<Component>& components, bool modifying, QWidget* parent = nullptr);
    const QList<Component>& components() const { return m_components; }
    // Starts false and is only read by callers, after the dialog closes.
    bool saved() const { return m_saved; }
    QLineEdit* searchBox() const { return m_search; }
    QTableView* productView() const { return m_products; }
    QTableWidget* componentList() const;
    QSpinBox* quantityBox() const { return m_quantity; }
    void addSelected();
    void removeSelected();
    void selectComponent(int row);

private:
    void search();
    void showComponents(int select);
    Catalog& m_catalog;
    // The working copy that components() returns.
    QList<Component> m_components;
    QList<rec::Product> m_singles;
    RowsModel* m_singleModel;
    QTableView* m_products;
    ui::Grid* m_grid;
    QLineEdit* m_search;
    QLabel *m_no, *m_nameLabel, *m_unitLabel;
    QSpinBox* m_quantity;
    bool m_saved = false;
};

// "商品打折设置" for one product.
class DiscountDialog : public QDialog {
    Q_OBJECT
public:
    // The product is copied into m_product, so the dialog works on its own snapshot.
    DiscountDialog(Catalog& catalog, const rec::Product& product, QWidget* parent = nullptr);
    QCheckBox* enabledBox() const { return m_enabled; }
    QLineEdit* ratioEdit() const { return m_ratio; }
    QLabel* discountedLabel() const { return m_after; }
    bool saved() const { return m_saved; }
    void save();

private:
    void ratioEdited();
    Catalog& m_catalog;
    rec::Product m_product;
    QCheckBox* m_enabled;
    QLineEdit* m_ratio;
    QLabel* m_after;
    QString m_lastValid;
    // Starts false and tells the caller whether the setting was stored.
    bool m_saved = false;
};

// "商品提成设置" for one product.
class CommissionDialog : public QDialog {
    Q_OBJECT
public:
    // Both db and catalog are kept as references and must outlive the dialog.
    CommissionDialog(Database& db, Catalog& catalog, const rec::Product& product, QWidget* parent = nullptr);
    QCheckBox* enabledBox() const { return m_enabled; }
    QTableView* employeeView() const { return m_employees; }
    ui::Grid* commissionGrid() const { return m_grid; }
    QLineEdit* amountEdit() const;
    QComboBox* filterBox() const { return m_filter; }
    bool saved() const { return m_saved; }
    void addEmployee();
    void editAmount();
    void confirmAmount();
    void removeRow();
    void save();

private:
    void filterEmployees();
    void showRows(int select);
    Database& m_db;
    Catalog& m_catalog;
    rec::Product m_product;
    // The product's commission rows as edited in this dialog; showRows(select) redisplays them.
    QList<rec::CommissionSetting> m_rows;
    QList<QStringList> m_employeeRows;   // number, name, sex, position
    RowsModel* m_employeeModel;
    QTableView* m_employees;
    QComboBox* m_filter;
    QCheckBox* m_enabled;
    ui::Grid* m_grid;
    QWidget* m_panel;
    QLabel* m_panelName;
    ui::NumericEdit* m_amount;
    // Starts false and tells the caller whether the commission settings were stored.
    bool m_saved = false;
};

} // namespace kw
