#pragma once
// "高级查询" of a document manager: a date range and the kind's filters (supplier, warehouse,
// employee and operator; a transfer's two warehouses; an issue's number). "查询" hands them to
// the manager, which refills its grids, or says "没有符合条件的单据！" and keeps this open.
#include <QDialog>
#include "inventory/document_queries.h"

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace kw {
class DocumentManagerDialog;

class DocumentQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit DocumentQueryDialog(DocumentManagerDialog* manager);
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    QComboBox* supplierBox() const { return m_supplier; }        // purchases, returns
    QComboBox* warehouseBox() const { return m_warehouse; }      // 所入仓库 / 调出仓库 / the issue's
    QComboBox* toWarehouseBox() const { return m_toWarehouse; }  // transfers
    QComboBox* employeeBox() const { return m_employee; }
    QComboBox* operatorBox() const { return m_operator; }
    QLineEdit* numberBox() const { return m_number; }            // issues
    DocumentFilter filter() const;
    void query();

private:
    DocumentManagerDialog* m_manager;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_supplier = nullptr;
    QComboBox* m_warehouse = nullptr;
    QComboBox* m_toWarehouse = nullptr;
    QComboBox* m_employee = nullptr;
    QComboBox* m_operator = nullptr;
    QLineEdit* m_number = nullptr;
};

} // namespace kw
