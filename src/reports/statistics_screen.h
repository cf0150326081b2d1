#pragma once
// The screens "营业统计" and "营业利润分析": a range of settlement dates, 查询, 导出Excel, 打印, 退出.
#include <QDialog>

class QDateEdit;
class QLabel;
class QRadioButton;
class QTableView;

namespace kw {
namespace ui { class TextTableModel; }
class BackgroundQuery;
class ChartPanel;
struct GridReport;
enum class StatsOption;
class PagedQueryModel;

bool statisticsScreen(QWidget* parent);
bool profitAnalysisScreen(QWidget* parent);

class StatisticsDialog : public QDialog {
    Q_OBJECT
public:
    explicit StatisticsDialog(QWidget* parent = nullptr);
    void query();
    void exportList();
    void print();
    void setOption(StatsOption option);   // chooses it and queries
    PagedQueryModel* billModel() const { return m_model; }
    ChartPanel* chartPanel() const { return m_chart; }
    // The query runs off the GUI thread: the rows, totals and chart change when it ends. 打印
    // reads the bills on a worker too, then opens the preview (waitForQuery waits for both).
    bool busy() const;
    void waitForQuery();
    BackgroundQuery* printWorker() const { return m_printWorker; }
    // What 打印 prints: the bills shown with the chart as the last page.
    GridReport report();
private:
    StatsOption option() const;
    BackgroundQuery* m_worker = nullptr;
    BackgroundQuery* m_chartWorker = nullptr;
    BackgroundQuery* m_printWorker = nullptr;   // reads every bill shown for 打印
    ChartPanel* m_chart = nullptr;
    StatsOption m_shownOption{};   // of the rows shown (全部账单 at first)
    QString m_shownFrom, m_shownTo;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QList<QRadioButton*> m_options;
    QTableView* m_view = nullptr;
    PagedQueryModel* m_model = nullptr;
    QLabel* m_due = nullptr;
    QLabel* m_voucher = nullptr;
    QLabel* m_zeroing = nullptr;
    QLabel* m_received = nullptr;
    QLabel* m_credit = nullptr;
    QLabel* m_free = nullptr;
};

class ProfitAnalysisDialog : public QDialog {
    Q_OBJECT
public:
    explicit ProfitAnalysisDialog(QWidget* parent = nullptr);
    void query();
    void exportList();
    void print();
    PagedQueryModel* billModel() const { return m_model; }
    ui::TextTableModel* lineModel() const { return m_lineModel; }
    bool busy() const;
    void waitForQuery();
private:
    void showLines();
    BackgroundQuery* m_worker = nullptr;
    QString m_shownFrom, m_shownTo;
    QDateEdit* m_from = nullptr;
    QDateEdit* m_to = nullptr;
    QTableView* m_view = nullptr;
    QTableView* m_lineView = nullptr;
    PagedQueryModel* m_model = nullptr;
    ui::TextTableModel* m_lineModel = nullptr;
    QLabel* m_cost = nullptr;
    QLabel* m_gross = nullptr;
    QLabel* m_net = nullptr;
};

} // namespace kw
