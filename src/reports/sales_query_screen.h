#pragma once
// The screen "商品销售查询": 销售汇总 per product (with the lines of the chosen product beside it)
// or 销售明细, every line of the range.
#include <QDialog>
#include <QList>
#include <QString>
#include "reports/sales_query.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QTableView;

namespace kw {
namespace ui { class TextTableModel; }
class BackgroundQuery;
class ChartPanel;
class PagedQueryModel;
struct GridReport;

bool salesQueryScreen(QWidget* parent);

class SalesQueryDialog : public QDialog {
    Q_OBJECT
public:
    explicit SalesQueryDialog(QWidget* parent = nullptr);
    void query();
    void exportList();
    void print();
    void printProductDetail();
    void setDetailed(bool detailed);      // 销售明细 when true, else 销售汇总
    void showProduct(int summaryRow);      // fills the product detail grid
    ui::TextTableModel* summaryModel() const { return m_summaryModel; }
    PagedQueryModel* detailModel() const { return m_detailModel; }
    PagedQueryModel* lineModel() const { return m_lineModel; }
    ChartPanel* chartPanel() const { return m_chart; }
    // The query runs off the GUI thread: the grids, total and chart change when it ends.
    bool busy() const;
    void waitForQuery();
    // What 打印 prints for the chosen option, with the chart as the last page.
    GridReport report();
private:
    bool detailed() const;
    void queryLines();
    BackgroundQuery* m_worker = nullptr;
    ChartPanel* m_chart = nullptr;
    QueryPart m_condition;          // of the rows shown
    QDate m_shownFromDate, m_shownToDate;
    QString m_shownFrom, m_shownTo; // as the date fields showed them
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QLineEdit* m_text = nullptr;
    QRadioButton* m_summaryOption = nullptr;
    QRadioButton* m_linesOption = nullptr;
    QLabel* m_title = nullptr;
    QLabel* m_amount = nullptr;
    QStackedWidget* m_stack = nullptr;
    QTableView* m_summaryView = nullptr;
    QTableView* m_detailView = nullptr;
    QTableView* m_lineView = nullptr;
    ui::TextTableModel* m_summaryModel = nullptr;
    PagedQueryModel* m_detailModel = nullptr;
    PagedQueryModel* m_lineModel = nullptr;
    QList<SalesSummaryRow> m_summary;
    QString m_shownProductName;   // of the product whose lines the detail grid holds
    bool m_linesStale = true;     // the all-lines grid is read only when shown
};

} // namespace kw
