/*
 * Runs the 商品销售查询 dialog. The dates and text go to a BackgroundQuery that builds the condition and
 * the per-product summary. When it finishes, the summary grid, total, top-product chart and, if
 * shown, the all-lines grid are refreshed. Picking a summary row reads that product's lines into
 * the detail grid on the GUI thread, and double-clicking prints them. The condition, dates, date
 * texts and summary of the last finished query are kept, so detail reads, printing and export
 * follow what is on screen rather than what the fields now say.
 */
#include "reports/sales_query_screen.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "data/clock.h"
#include "data/database.h"
#include "data/stores.h"
#include "report_engine/background_query.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/query_busy_widget.h"
#include "reports/sales_query.h"
#include "reports/statistics_chart.h"
#include "reports/statistics_chart_widget.h"
#include "report_engine/paged_query_model.h"
#include "report_engine/report_layout.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/screen_fit.h"
#include "ui/text_table_model.h"

namespace kw {

namespace {

const QString kErrorTitle = QStringLiteral("错误");
// Shown as the tooltip of the title, chart, summary and lines grids, and as the bottom note.
const QString kBySale = QStringLiteral("按销售日期统计商品金额；营业统计按结算日期统计账单金额，两者不一定相同。");

QDateEdit* dateBox(const QDate& d, QWidget* parent, const char* name) {
    auto* e = new QDateEdit(d, parent);
    e->setObjectName(QLatin1String(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setMinimumWidth(120);
    return e;
}

} // namespace

SalesQueryDialog::SalesQueryDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("商品销售查询"));
    setObjectName(QStringLiteral("salesQueryDialog"));
    // The month so far: the question a manager asks most.
    const QDate today = now().date();
    // Opens on the 1st of the current month through today.
    m_from = dateBox(QDate(today.year(), today.month(), 1), this, "from");
    m_to = dateBox(today, this, "to");
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("text"));
    m_text->setMaxLength(40);
    m_summaryOption = new QRadioButton(QStringLiteral("销售汇总"), this);
    m_summaryOption->setObjectName(QStringLiteral("summaryOption"));
    m_linesOption = new QRadioButton(QStringLiteral("销售明细"), this);
    m_linesOption->setObjectName(QStringLiteral("linesOption"));
    // Checked before toggled is connected further down, so building the dialog does not call
    // setDetailed.
    m_summaryOption->setChecked(true);
    auto* group = new QButtonGroup(this);
    group->addButton(m_summaryOption);
    group->addButton(m_linesOption);
    m_title = new QLabel(QStringLiteral("销售汇总"), this);
    m_title->setObjectName(QStringLiteral("title"));
    m_title->setProperty("role", "strong");
    m_title->setToolTip(kBySale);
    m_amount = new QLabel(this);
    m_amount->setObjectName(QStringLiteral("amountTotal"));
    m_amount->setProperty("role", "figure");

    m_worker = new BackgroundQuery(this);
    m_chart = new ChartPanel(this);
    m_chart->setToolTip(kBySale);
    m_summaryModel = new ui::TextTableModel(salesSummaryHeaders(), this);
    m_summaryView = ui::listView(m_summaryModel, this);
    m_summaryView->setObjectName(QStringLiteral("summary"));
    m_summaryView->setToolTip(kBySale);
    ui::keepColumnsFitted(m_summaryView);
    m_detailModel = productDetailModel(this);
    m_detailView = ui::listView(m_detailModel, this);
    m_detailView->setObjectName(QStringLiteral("productDetail"));
    ui::keepColumnsFitted(m_detailView);
    m_lineModel = salesLineModel(this);
    m_lineView = ui::listView(m_lineModel, this);
    m_lineView->setObjectName(QStringLiteral("allLines"));
    m_lineView->setToolTip(kBySale);
    ui::keepColumnsFitted(m_lineView);
    // An invalid current index, such as after the rows are replaced, maps to -1, which clears the
    // detail grid.
    connect(m_summaryView->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& i) { showProduct(i.isValid() ? i.row() : -1); });
    connect(m_summaryView, &QTableView::doubleClicked, this, &SalesQueryDialog::printProductDetail);

    auto* queryButton = new QPushButton(QStringLiteral("查询"), this);
    auto* exportButton = new QPushButton(QStringLiteral("导出Excel"), this);
    auto* printButton = new QPushButton(QStringLiteral("打印"), this);
    auto* exitButton = new QPushButton(QStringLiteral("退出"), this);
    // With auto-default off, Enter in the text box starts only the query through returnPressed,
    // not a button click as well.
    for (QPushButton* b : {queryButton, exportButton, printButton, exitButton}) b->setAutoDefault(false);
    connect(queryButton, &QPushButton::clicked, this, &SalesQueryDialog::query);
    connect(m_text, &QLineEdit::returnPressed, this, &SalesQueryDialog::query);
    connect(exportButton, &QPushButton::clicked, this, &SalesQueryDialog::exportList);
    connect(printButton, &QPushButton::clicked, this, &SalesQueryDialog::print);
    connect(exitButton, &QPushButton::clicked, this, &QDialog::reject);
    // toggled fires on both check and uncheck of the lines option. Choosing 销售汇总 therefore arrives
    // as setDetailed(false).
    connect(m_linesOption, &QRadioButton::toggled, this, &SalesQueryDialog::setDetailed);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_to);
    top->addSpacing(12);
    top->addWidget(new QLabel(QStringLiteral("商品编号/名称："), this));
    top->addWidget(m_text, 1);
    top->addWidget(queryButton);
    top->addSpacing(12);
    top->addWidget(m_summaryOption);
    top->addWidget(m_linesOption);

    auto* summaryPage = new QWidget(this);
    auto* summaryLayout = new QHBoxLayout(summaryPage);
    summaryLayout->setContentsMargins(0, 0, 0, 0);
    summaryLayout->addWidget(m_summaryView, 1);
    auto* detailBox = new QVBoxLayout;
    detailBox->addWidget(new QLabel(QStringLiteral("商品销售明细"), this));
    detailBox->addWidget(m_detailView, 1);
    auto* hint = new QLabel(QStringLiteral("提示：打印商品销售明细请双击汇总表内的商品"), this);
    hint->setProperty("role", "hint");
    detailBox->addWidget(hint);
    summaryLayout->addLayout(detailBox, 1);
    // Page 0 is the summary with its product detail, and page 1 is the all-lines grid; setDetailed
    // picks between them by that index.
    m_stack = new QStackedWidget(this);
    m_stack->addWidget(summaryPage);
    m_stack->addWidget(m_lineView);

    auto* titleRow = new QHBoxLayout;
    titleRow->addWidget(m_title);
    titleRow->addStretch();
    titleRow->addWidget(new QLabel(QStringLiteral("合计金额："), this));
    titleRow->addWidget(m_amount);
    auto* bottom = new QHBoxLayout;
    auto* note = new QLabel(kBySale, this);
    note->setProperty("role", "hint");
    bottom->addWidget(note);
    bottom->addStretch();
    bottom->addWidget(new QueryBusyWidget(m_worker, this));
    for (QPushButton* b : {exportButton, printButton, exitButton}) bottom->addWidget(b);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(titleRow);
    // The grids above, the chart of the ten best sellers below.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_stack);
    split->addWidget(m_chart);
    split->setSizes({280, 400});   // ten products need the height
    split->setChildrenCollapsible(false);
    layout->addWidget(split, 1);
    layout->addLayout(bottom);
    ui::fitToScreen(this, {1250, 760});
    // Runs last, once every widget the completion callback touches exists.
    query();
}

bool SalesQueryDialog::busy() const { return m_worker->running(); }
void SalesQueryDialog::waitForQuery() { m_worker->wait(); }

bool SalesQueryDialog::detailed() const { return m_linesOption->isChecked(); }

void SalesQueryDialog::setDetailed(bool on) {
    // Lets a direct call move the radio buttons. setChecked re-enters through toggled, and that
    // inner call does the switch and clears m_linesStale. The outer call then only repeats the
    // title and page. A call coming from toggled already matches and skips this.
    if (m_linesOption->isChecked() != on) (on ? m_linesOption : m_summaryOption)->setChecked(true);
    m_title->setText(on ? m_linesOption->text() : m_summaryOption->text());
    m_stack->setCurrentIndex(on ? 1 : 0);
    // The all-lines grid is read only when it is shown and a newer query has come in.
    if (on && m_linesStale) queryLines();
}

void SalesQueryDialog::query() {
    struct Figures {
        QueryPart condition;
        QList<SalesSummaryRow> summary;
    };
    const SalesFilter filter{m_from->date(), m_to->date(), m_text->text()};
    // Shared by the worker, which fills it, and the completion callback, which reads it after the
    // worker ends.
    auto figures = std::make_shared<Figures>();
    // The summary groups a whole range of lines: off the GUI thread. The grids change when it
    // is in, so a cancelled query leaves what was shown.
    auto work = [filter, figures](Database& db, const std::atomic<bool>& cancelled) {
        figures->condition = salesCondition(db, filter);
        // Cancellation is checked between the one-row probe and the grouped sum, so a cancelled
        // run skips the costly part.
        if (!cancelled) figures->summary = salesSummary(db, figures->condition);
    };
    // The filter and the date texts are captured at start. The m_shown fields then describe the
    // range the rows came from, even if the fields were edited while the query ran.
    m_worker->start(mainStore(), work, [this, filter, figures, fromShown = m_from->text(), toShown = m_to->text()](const QString& error) {
        // On error nothing shown is replaced.
        if (!error.isEmpty()) return ui::critical(this, error, kErrorTitle);
        m_condition = figures->condition;
        m_shownFromDate = filter.from;
        m_shownToDate = filter.to;
        m_shownFrom = fromShown;
        m_shownTo = toShown;
        m_summary = figures->summary;
        QList<QStringList> rows;
        for (const SalesSummaryRow& r : m_summary) rows << salesSummaryCells(r);
        m_summaryModel->setRows(rows);
        m_amount->setText(salesAmount(m_summary).toString());
        m_chart->showTopProducts(topProducts(m_summary));
        // Marks the lines grid out of date. It is read now if visible, otherwise on the switch to
        // 销售明细.
        m_linesStale = true;
        if (detailed()) queryLines();
        // Selecting row 0 reaches showProduct through currentRowChanged. With no rows there is no
        // row change, so the detail grid is cleared directly.
        if (!m_summary.isEmpty()) m_summaryView->selectRow(0);
        else showProduct(-1);
    });
}

void SalesQueryDialog::queryLines() {
    // m_condition gets its table only in the completion callback, so this also guards a switch to
    // 销售明细 before the first result.
    if (m_condition.table.isEmpty()) return;   // the first query has not come in yet
    // The first page of lines follows the date index: read at once, on this thread.
    ui::storeGuard(this, [&] {
        m_lineModel->query(mainStore(), m_condition);
        m_linesStale = false;
    });
}

void SalesQueryDialog::showProduct(int row) {
    // Clears the detail grid for no row, a row past the current summary, or a summary row without
    // a name.
    if (row < 0 || row >= m_summary.size() || m_summary.at(row).name.isEmpty()) {
        m_detailModel->clear();
        m_shownProductName.clear();
        return;
    }
    ui::storeGuard(this, [&] {
        // Uses the range of the summary shown, not the current date fields.
        m_detailModel->query(mainStore(), productCondition(m_shownFromDate, m_shownToDate, m_summary.at(row).product));
        m_shownProductName = m_summary.at(row).name;
    });
}

void SalesQueryDialog::printProductDetail() {
    // Returns silently when there is nothing to print, unlike print, which tells the operator.
    if (m_detailModel->rowCount() == 0) return;
    GridReport r{.title = QStringLiteral("商品销售明细"),
                 .subtitle = salesSubtitle(m_shownFrom, m_shownTo) + QStringLiteral("    商品名称：") + m_shownProductName};
    ui::storeGuard(this, [&] {
        takeViewRows(r, *m_detailView, {0});
        PrintGridReport(this, r);
    });
}

void SalesQueryDialog::print() {
    // Checks the grid of the option now chosen.
    if ((detailed() ? m_lineView : m_summaryView)->model()->rowCount() == 0) {
        ui::info(this, kEmptyReport);
        return;
    }
    ui::storeGuard(this, [&] { PrintGridReport(this, report()); });
}

GridReport SalesQueryDialog::report() {
    const bool lines = detailed();
    // The summary totals 合计金额, and the lines total 销售金额 and 优惠金额, on each page and at the end.
    const QString spec = QString::fromUtf8(lines ? kLinesTotalSpec : kSummaryTotalSpec);
    GridReport r{.title = m_title->text(), .subtitle = salesSubtitle(m_shownFrom, m_shownTo), .pageTotalSpec = spec,
                 .grandTotalSpec = spec};
    takeViewRows(r, lines ? *m_lineView : *m_summaryView, lines ? QList<int>{0, 1} : QList<int>{0});
    // The chart image goes with the report whichever option is chosen.
    r.image = m_chart->printImage();
    return r;
}

void SalesQueryDialog::exportList() {
    const bool lines = detailed();
    // The export has no subtitle; the sheet is named after the title.
    GridReport r{.title = m_title->text(), .sheetName = m_title->text()};
    ui::storeGuard(this, [&] {
        takeViewRows(r, lines ? *m_lineView : *m_summaryView, lines ? QList<int>{0, 1} : QList<int>{0});
        ExportGridReport(this, r);
    });
}

// A DbError from building or running the dialog is reported to the operator. The function returns
// false in every case.
bool salesQueryScreen(QWidget* parent) {
    try {
        SalesQueryDialog d(parent);
        d.exec();
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), kErrorTitle);
    }
    return false;
}

} // namespace kw
