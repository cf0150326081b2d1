#pragma once
// "增加消费商品": the products of this station's warehouse by category or search, the table's
// lines with the ones added here marked, and the quantity panel that adds one item at a time.
// Each item is stored at once; closing prints the kitchen ticket when asked, then rewrites
// the table's total and gives its lock back.
#include <QDialog>
#include "data/money.h"
#include "service/order_entry.h"

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kw {
class ProductListModel;
class ProductListView;
namespace ui { class Grid; class NumericEdit; }

class OrderEntryDialog : public QDialog {
    Q_OBJECT
public:
    // Works under the table's lease; the dialog gives it back when it closes.
    OrderEntryDialog(const QString& table, const QString& waiter, std::shared_ptr<TableLease> lease, QWidget* parent = nullptr);
    ~OrderEntryDialog() override;

    static constexpr int kNewMarkColumn = 22;   // "*" on lines added while the dialog is open

    const OrderEntry& entry() const { return m_entry; }
    // Fills the product list: a category, a search text, or (both empty) everything. It
    // opens on the first category of the tree.
    void fillProducts(const QString& category, const QString& text);
    // The selected product into the quantity panel; false when no product row is selected.
    bool chooseProduct();
    // 确定 of the quantity panel.
    void confirmItem();

    QTreeWidget* categoryTree() const { return m_tree; }
    QLineEdit* searchBox() const { return m_search; }
    ProductListView* productList() const { return m_products; }
    ProductListModel* productModel() const { return m_model; }
    QLineEdit* currentProductBox() const { return m_current; }
    ui::Grid* orderedGrid() const { return m_lines; }
    QLabel* lineCountLabel() const { return m_count; }
    QLabel* totalLabel() const { return m_totalLabel; }
    QFrame* quantityPanel() const { return m_panel; }
    QLabel* panelNumber() const { return m_panelNumber; }
    QLabel* panelName() const { return m_panelName; }
    ui::NumericEdit* priceBox() const { return m_price; }
    ui::NumericEdit* quantityBox() const { return m_quantity; }
    QPushButton* confirmButton() const { return m_confirm; }
    QPushButton* cancelButton() const { return m_cancel; }
    QPushButton* addButton() const { return m_add; }
    QPushButton* finishButton() const { return m_finish; }
    QCheckBox* printBox() const { return m_print; }

public slots:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void buildTree();
    void showCurrentProduct();
    void hidePanel();
    void appendLine(const ConsumptionLine& line);
    void showTotals();
    void printTicket();
    void closeTable();

    OrderEntry m_entry;
    ProductListModel* m_model = nullptr;
    ProductChoice m_chosen;              // the product in the quantity panel
    int m_lineCount = 0;
    Money m_total;
    bool m_closed = false;

    QTreeWidget* m_tree = nullptr;
    QLineEdit* m_search = nullptr;
    ProductListView* m_products = nullptr;
    QLineEdit* m_current = nullptr;
    ui::Grid* m_lines = nullptr;
    QLabel* m_count = nullptr;
    QLabel* m_totalLabel = nullptr;
    QFrame* m_panel = nullptr;
    QLabel* m_panelNumber = nullptr;
    QLabel* m_panelName = nullptr;
    ui::NumericEdit* m_price = nullptr;
    ui::NumericEdit* m_quantity = nullptr;
    QPushButton* m_confirm = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_finish = nullptr;
    QCheckBox* m_print = nullptr;
};

// The 23 cells of a line in the ordered-lines list: the board's 22 cells, then the mark.
QStringList orderedLineCells(const ConsumptionLine& line, bool added);

} // namespace kw
