#pragma once
// "库存查询": the stock grid with its filters, alarm rows in red, the "项目统计" panel of the
// clicked product, print ("库存清单") and export.
#include <QDialog>
#include <QList>
#include "inventory/stock_query.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QTableView;

namespace kw {
class StockTableModel;

class StockQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit StockQueryDialog(QWidget* parent = nullptr);

private:
    void query();
    void alarmOnly();
    void showMovements(int row);
    void print();
    void exportSheet();
    void filterChosen();
    bool read(const StockFilter& filter);   // false: the store failed, the grid stays
    QComboBox* m_warehouse;
    QComboBox* m_category;
    QLineEdit* m_text;
    QTableView* m_view;
    StockTableModel* m_model;
    QLabel* m_count;
    QLabel* m_panelName;
    QList<QLabel*> m_panelValues;
    QString m_filterNote;             // "报警" after the alarm filter
    StockFilter m_filter;             // of the rows shown
};

} // namespace kw
