#pragma once
// The entry screen of one stock document ("商品采购", "退货出库", "调拨添加", "出库添加"):
// header, lines gathered through the kind's picker, line editing, print, export and the save
// with its checks and question.
#include <QDialog>
#include "inventory/documents.h"

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace kw {
class DocumentLinesModel;
namespace ui { class NumericEdit; }

class DocumentEntryDialog : public QDialog {
    Q_OBJECT
public:
    explicit DocumentEntryDialog(DocKind kind, QWidget* parent = nullptr);

    QString savedNumber() const { return m_saved; }

    // The header, for tests and the pickers' callers.
    QLineEdit* numberBox() const { return m_number; }
    QLineEdit* originalNo() const { return m_originalNo; }
    QComboBox* supplier() const { return m_supplier; }
    QDateEdit* date() const { return m_date; }
    QComboBox* warehouse() const { return m_warehouse; }
    QComboBox* toWarehouse() const { return m_toWarehouse; }
    QComboBox* employee() const { return m_employee; }
    QLineEdit* payable() const { return m_payable; }
    ui::NumericEdit* paid() const { return m_paid; }
    QLineEdit* remark() const { return m_remark; }
    QLabel* lineCount() const { return m_count; }
    QTableView* linesView() const { return m_view; }
    DocumentLinesModel* linesModel() const { return m_lines; }
    QGroupBox* panel() const { return m_panel; }
    ui::NumericEdit* panelPrice() const { return m_price; }
    ui::NumericEdit* panelQuantity() const { return m_quantity; }

    // What the picker's "保存" does: appends the lines and adds their total to the amounts.
    void addLines(const QList<DocumentLine>& lines);

    void addProducts();    // "添加商品"
    void modifyLine();     // "修改商品" / double-click
    void confirmPanel();   // the panel's "确定"
    void hidePanel();      // the panel's "取消"
    void deleteLine();     // "删除商品"
    void exportSheet();    // "导出Excel"
    void print();          // "打印单据"
    void save();           // "保存"

private:
    QString warehouseCaption() const;
    void renumber();
    void setAmounts(const Money& payable, const Money& paid);
    void showCount();
    void fillChoices();
    void guardWarehouse(QComboBox* combo, QString* remembered);
    QString toWarehouseRefusal() const;
    DocumentHeader header() const;

    DocKind m_kind;
    QString m_saved;
    QLineEdit* m_number;
    QLineEdit* m_originalNo;
    QComboBox* m_supplier = nullptr;
    QDateEdit* m_date;
    QComboBox* m_warehouse;
    QComboBox* m_toWarehouse = nullptr;
    QComboBox* m_employee;
    QLineEdit* m_operator;
    QLineEdit* m_payable;
    ui::NumericEdit* m_paid = nullptr;
    QLineEdit* m_remark;
    QLabel* m_count;
    DocumentLinesModel* m_lines;
    QTableView* m_view;
    QGroupBox* m_panel;
    QLabel* m_panelNumber;
    QLabel* m_panelName;
    ui::NumericEdit* m_price;
    ui::NumericEdit* m_quantity;
    int m_panelRow = -1;
    Money m_payableAmount;              // exact; the box shows it rounded
    QString m_fromChosen, m_toChosen;   // the warehouses as last accepted
};

} // namespace kw
