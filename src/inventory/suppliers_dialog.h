#pragma once
// "供货商管理": the supplier list with its search, and the form "供货商添加" / "供货商修改".
#include <QDialog>
#include "data/records.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;

namespace kw {
class RowsModel;

class SupplierFormDialog : public QDialog {
    Q_OBJECT
public:
    // Without a supplier: "供货商添加" with empty boxes; with one: "供货商修改", number fixed.
    explicit SupplierFormDialog(const rec::Supplier* editing, QWidget* parent = nullptr);
    const rec::Supplier& saved() const { return m_saved; }   // after accept: as stored

private:
    void save();
    rec::Supplier typed() const;
    bool m_editing;
    QList<QLineEdit*> m_boxes;     // ghs columns 0–6
    QPlainTextEdit* m_remark;      // column 7
    rec::Supplier m_saved;
};

class SuppliersDialog : public QDialog {
    Q_OBJECT
public:
    explicit SuppliersDialog(QWidget* parent = nullptr);

private:
    void query();
    void addSupplier();
    void editSupplier();
    void deleteSupplier();
    void supplyInfo();
    void exportSheet();
    void print();
    int currentRow() const;        // -1 when the selected row holds no supplier
    QLineEdit* m_search;
    QTableView* m_view;
    RowsModel* m_model;
};

} // namespace kw
