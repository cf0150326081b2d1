#pragma once
// The pickers of the entry screens: "添加商品" over the stock-tracked products (purchases,
// returns) or over the source warehouse's stock (transfers), and "消耗品出库" over a
// warehouse's consumables (issues). Each gathers chosen lines; "保存" hands them back.
#include <QDialog>
#include "inventory/document_picker.h"
#include "inventory/documents.h"

class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTreeWidget;
class QTreeWidgetItem;
class QGroupBox;

namespace kw {
class CellTableModel;
class DocumentLinesModel;
namespace ui { class NumericEdit; }

// The chosen list, its totals and its edit panel, shared by both pickers.
class PickerBase : public QDialog {
    Q_OBJECT
public:
    QList<DocumentLine> chosenLines() const;
    Money chosenTotal() const;
    QTableView* chosenView() const { return m_chosenView; }
    QGroupBox* panel() const { return m_panel; }
    ui::NumericEdit* panelPrice() const { return m_price; }
    ui::NumericEdit* panelQuantity() const { return m_quantity; }

    void modifyChosen();    // "修改" / double-click on a chosen row
    void confirmPanel();    // the panel's "确定"
    void hidePanel();       // the panel's "取消"
    void deleteChosen();    // "删除"

protected:
    PickerBase(const QStringList& chosenHeaders, const QString& quantityCaption, QWidget* parent);
    void showTotals();
    void openPanel(int row);
    int chosenRow() const;
    virtual void panelClosed() {}

    DocumentLinesModel* m_chosen;
    QTableView* m_chosenView;
    QGroupBox* m_panel;
    QLabel* m_panelNumber;
    QLabel* m_panelName;
    ui::NumericEdit* m_price;
    ui::NumericEdit* m_quantity;
    QLabel* m_count;
    QLabel* m_total;
    int m_panelRow = -1;
};

// "添加商品". For purchases and returns it lists spb's stock-tracked products with their
// total stock; for transfers the stock rows of the source warehouse.
class ProductPickerDialog : public PickerBase {
    Q_OBJECT
public:
    ProductPickerDialog(DocKind kind, const QString& warehouse, QWidget* parent = nullptr);

    QTreeWidget* tree() const { return m_tree; }
    QLineEdit* search() const { return m_search; }
    QLineEdit* current() const { return m_current; }
    QTableView* productView() const { return m_productView; }
    CellTableModel* productModel() const { return m_products; }
    QLabel* newProductLink() const { return m_newProduct; }

    void addProduct();        // "添加" / double-click / Enter on a product row
    void addNewProduct();     // "添加新商品"

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void panelClosed() override;

private:
    void list();
    QString category() const;

    DocKind m_kind;
    QString m_warehouse;
    QTreeWidget* m_tree;
    QLineEdit* m_search;
    QLineEdit* m_current;
    CellTableModel* m_products;
    QTableView* m_productView;
    QLabel* m_newProduct = nullptr;
};

// "消耗品出库": a warehouse's consumables, a quantity typed before "添加".
class IssuePickerDialog : public PickerBase {
    Q_OBJECT
public:
    explicit IssuePickerDialog(const QString& warehouse, QWidget* parent = nullptr);

    QLineEdit* search() const { return m_search; }
    QTableView* stockView() const { return m_stockView; }
    CellTableModel* stockModel() const { return m_stock; }
    QLabel* currentName() const { return m_currentName; }
    ui::NumericEdit* issueQuantity() const { return m_issueQuantity; }

    void addStock();          // "添加"

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void list();
    void showCurrent();

    QString m_warehouse;
    QLineEdit* m_search;
    CellTableModel* m_stock;
    QTableView* m_stockView;
    QLabel* m_currentName;
    ui::NumericEdit* m_issueQuantity;
    QPushButton* m_add;
};

} // namespace kw
