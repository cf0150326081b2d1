/*
 * Declares the supply-information dialog, which owns the filter widgets, the summary and detail
 * models with their views, the total label and the shared pop-up menu. Each of these is handed out
 * through a read-only accessor. query, showDetails and the print and export slots are public, so
 * they can be called directly as well as from buttons and the menu. filter() reads the widgets
 * afresh on each call.
 */
#pragma once
// "供货信息": the tabs "采购商品" / "退货商品", date range, supplier and product filters, the
// summary and detail grids, and the pop-up menu "供货信息" (打印汇总/打印详细/导出汇总/导出详细).
#include <QDialog>
#include "inventory/supply_info.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QMenu;
class QTabBar;
class QTableView;

namespace kw {

class SupplyInfoDialog : public QDialog {
    Q_OBJECT
public:
    explicit SupplyInfoDialog(QWidget* parent = nullptr);
    QTabBar* tabs() const { return m_tabs; }
    QDateEdit* fromBox() const { return m_from; }
    QDateEdit* toBox() const { return m_to; }
    QComboBox* supplierBox() const { return m_supplier; }
    QLineEdit* productBox() const { return m_product; }
    QTableView* summaryView() const { return m_summaryView; }
    QTableView* detailView() const { return m_detailView; }
    SupplySummaryModel* summaryModel() const { return m_summary; }
    SupplyDetailModel* detailModel() const { return m_details; }
    QLabel* totalLabel() const { return m_total; }
    QMenu* menu() const { return m_menu; }
    SupplyFilter filter() const;

    void query();
    // summaryRow indexes the summary model's lines. Any row outside them, including the blank row
    // of an empty grid, empties the detail grid.
    void showDetails(int summaryRow);
    void printSummary();
    void printDetails();
    void exportSummary();
    void exportDetails();

private:
    void setTexts();
    QString dateLine() const;
    QTabBar* m_tabs;
    QDateEdit* m_from;
    QDateEdit* m_to;
    QComboBox* m_supplier;
    QLineEdit* m_product;
    QLabel* m_summaryCaption;
    QLabel* m_detailCaption;
    QLabel* m_total;
    QTableView* m_summaryView;
    QTableView* m_detailView;
    SupplySummaryModel* m_summary;
    SupplyDetailModel* m_details;
    QMenu* m_menu;
    QString m_detailName;          // the product the detail grid shows
};

} // namespace kw
