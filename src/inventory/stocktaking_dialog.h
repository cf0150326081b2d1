#pragma once
// "库存盘点": the open counts with their filters, shortages in red and surpluses in blue, the
// edit panel, 修正库存, print ("盘点清单") and export; and "盘点商品添加", which picks a
// warehouse's stock rows and takes the counted quantities.
#include <QDialog>
#include "inventory/stocktaking.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace kw {
class CountLinesModel;
class CountableRowsModel;

// The edit panel both screens share: number, name, stock and the count box.
class CountEditPanel;

class StocktakingDialog : public QDialog {
    Q_OBJECT
public:
    explicit StocktakingDialog(QWidget* parent = nullptr);

private:
    void query();
    void addCounts();        // opens 盘点商品添加
    void editSelected();
    void confirmEdit();
    void deleteSelected();
    void applySelected();    // 修正库存
    void exportSheet();
    void print();
    void setCount();

    QComboBox* m_warehouse;
    QComboBox* m_category;
    QLineEdit* m_text;
    QTableView* m_view;
    CountLinesModel* m_model;
    QLabel* m_count;
    CountEditPanel* m_panel;
    int m_editRow = -1;
    int m_total = 0;          // of the whole list, pages not yet read included
};

class CountDialog : public QDialog {
    Q_OBJECT
public:
    explicit CountDialog(QWidget* parent = nullptr);

private:
    void list();               // the warehouse's stock rows for the search text
    void addSelected();        // 添加
    void editSelected();       // 修改
    void confirmEdit();
    void deleteSelected();     // 删除
    void save();               // 保存
    void setCount();

    QComboBox* m_warehouse;
    QLineEdit* m_search;
    QTableView* m_stockView;
    CountableRowsModel* m_stock;
    QTableView* m_countView;
    CountLinesModel* m_counts;
    QLabel* m_count;
    CountEditPanel* m_panel;
    int m_editRow = -1;
};

void stocktakingScreen(QWidget* parent);   // "库存盘点"

} // namespace kw
