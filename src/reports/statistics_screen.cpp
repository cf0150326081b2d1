/*
 * Builds the 营业统计 and 营业利润分析 dialogs and the entry points that open them. Each query sums its
 * totals on a BackgroundQuery worker. When that succeeds, the GUI thread loads the paged model,
 * fills the total labels and records the dates (and for statistics the option) that were shown,
 * all in one step. The statistics dialog then starts its chart on a second worker and builds its
 * printed report on a third; both print paths wait for the chart, so the image belongs to the rows
 * shown. The profit dialog fills its lines table from the current bill.
 */
#include "reports/statistics_screen.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTableView>
#include <QVBoxLayout>

#include "data/clock.h"
#include "data/database.h"
#include "data/stores.h"
#include "report_engine/background_query.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/query_busy_widget.h"
#include "reports/statistics.h"
#include "reports/statistics_chart.h"
#include "reports/statistics_chart_widget.h"
#include "report_engine/paged_query_model.h"
#include "report_engine/report_layout.h"
#include "data/consumption_line.h"
#include "ui/grid.h"
#include "ui/message.h"
#include "ui/store_guard.h"
#include "ui/screen_fit.h"
#include "ui/text_table_model.h"

namespace kw {

namespace {

const QString kErrorTitle = QStringLiteral("错误");
// Shown as the tooltip of both lists and the chart, and as the hint beside the statistics buttons.
const QString kBySettlement = QStringLiteral("按结算日期统计账单金额；商品销售查询按销售日期统计商品金额，两者不一定相同。");

// The yyyy-MM-dd display format is also the text that the queries record as fromShown/toShown for
// the printed subtitle.
QDateEdit* dateBox(const QDate& d, QWidget* parent, const char* name) {
    auto* e = new QDateEdit(d, parent);
    e->setObjectName(QLatin1String(name));
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setMinimumWidth(120);
    return e;
}

using ui::totalLabel;

// 查询 with the dates; 导出Excel, 打印, 退出 at the bottom right.
struct Buttons {
    QPushButton* query;
    QHBoxLayout* bottom;
    QPushButton* exportButton;
    QPushButton* print;
};
// The query button is returned without being placed; each caller puts it on its date row.
// autoDefault is turned off on every button so none becomes a default button that Enter would
// press.
Buttons buttons(QDialog* d) {
    Buttons b{new QPushButton(QStringLiteral("查询"), d), new QHBoxLayout, new QPushButton(QStringLiteral("导出Excel"), d),
              new QPushButton(QStringLiteral("打印"), d)};
    auto* exit = new QPushButton(QStringLiteral("退出"), d);
    b.query->setObjectName(QStringLiteral("queryButton"));
    b.exportButton->setObjectName(QStringLiteral("exportButton"));
    b.print->setObjectName(QStringLiteral("printButton"));
    exit->setObjectName(QStringLiteral("exitButton"));
    b.bottom->addStretch();
    for (QPushButton* p : {b.query, b.exportButton, b.print, exit}) p->setAutoDefault(false);
    b.bottom->addWidget(b.exportButton);
    b.bottom->addWidget(b.print);
    b.bottom->addWidget(exit);
    QObject::connect(exit, &QPushButton::clicked, d, &QDialog::reject);
    return b;
}

QHBoxLayout* dateRow(QWidget* parent, QDateEdit* from, QDateEdit* to) {
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("结算日期：从"), parent));
    row->addWidget(from);
    row->addWidget(new QLabel(QStringLiteral("至"), parent));
    row->addWidget(to);
    return row;
}

// Each caption comes before its value label, with 12 pixels after each pair. Captions are UTF-8
// literals.
void addFigures(QHBoxLayout* row, QWidget* parent, std::initializer_list<std::pair<const char*, QLabel*>> figures) {
    for (const auto& [caption, label] : figures) {
        row->addWidget(new QLabel(QString::fromUtf8(caption), parent));
        row->addWidget(label);
        row->addSpacing(12);
    }
}

} // namespace

// ---- 营业统计 ----------------------------------------------------------------------------

StatisticsDialog::StatisticsDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("营业统计"));
    setObjectName(QStringLiteral("statisticsDialog"));
    const QDate today = now().date();
    m_from = dateBox(today, this, "from");
    m_to = dateBox(today, this, "to");
    m_model = statisticsModel(this);
    m_view = ui::listView(m_model, this);
    m_view->setObjectName(QStringLiteral("bills"));
    m_view->setToolTip(kBySettlement);
    ui::keepColumnsFitted(m_view);
    m_due = totalLabel(this, "dueTotal");
    m_voucher = totalLabel(this, "voucherTotal");
    m_zeroing = totalLabel(this, "zeroingTotal");
    m_received = totalLabel(this, "receivedTotal");
    m_credit = totalLabel(this, "creditTotal");
    m_free = totalLabel(this, "freeTotal");
    // Three workers, so the list's totals, the chart's grouped sums and the printed report each
    // run, show busy state and are waited on separately.
    m_worker = new BackgroundQuery(this);
    m_chartWorker = new BackgroundQuery(this);
    m_printWorker = new BackgroundQuery(this);
    m_chart = new ChartPanel(this);
    m_chart->setToolTip(kBySettlement);

    Buttons b = buttons(this);
    connect(b.query, &QPushButton::clicked, this, &StatisticsDialog::query);
    connect(b.exportButton, &QPushButton::clicked, this, &StatisticsDialog::exportList);
    connect(b.print, &QPushButton::clicked, this, &StatisticsDialog::print);

    auto* top = dateRow(this, m_from, m_to);
    top->addWidget(b.query);
    top->addSpacing(16);
    auto* group = new QButtonGroup(this);
    // Buttons are appended in kStatsOptions order, which is the enum's order. The button id int(o)
    // therefore equals the index in m_options, which option() and the completion handlers rely on.
    for (StatsOption o : kStatsOptions) {
        auto* r = new QRadioButton(toText(o), this);
        r->setObjectName(QStringLiteral("option%1").arg(int(o)));
        group->addButton(r, int(o));
        top->addWidget(r);
        m_options << r;
    }
    m_options.first()->setChecked(true);
    // Clicking an option checks it before idClicked fires, so query() reads the new option.
    connect(group, &QButtonGroup::idClicked, this, [this](int) { query(); });
    // A query given up or failed leaves the rows shown: the option goes back to theirs. Queued,
    // so a query that ends well has set its option first, and one replaced by the next does not count.
    connect(m_worker, &BackgroundQuery::runningChanged, this, [this](bool running) {
        if (!running && !m_worker->running()) m_options.at(int(m_shownOption))->setChecked(true);
    }, Qt::QueuedConnection);
    top->addStretch();
    auto* totals = new QHBoxLayout;
    addFigures(totals, this, {{"应收金额：", m_due}, {"代金券：", m_voucher}, {"抹零：", m_zeroing}, {"实收金额：", m_received},
                              {"挂账金额：", m_credit}, {"免费金额：", m_free}});
    totals->addStretch();
    auto* note = new QLabel(kBySettlement, this);
    note->setProperty("role", "hint");

    // The bills above, their chart below; the operator may move the border.
    auto* split = new QSplitter(Qt::Vertical, this);
    split->addWidget(m_view);
    split->addWidget(m_chart);
    // The initial heights are 400 and 280. Panes that cannot collapse keep both the list and the
    // chart visible whatever the drag.
    split->setSizes({400, 280});
    split->setChildrenCollapsible(false);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addLayout(totals);
    auto* bottom = b.bottom;
    // The bottom row is first stretch, export, print and exit. After these inserts it is note,
    // stretch, list busy widget, print busy widget, export, print, exit.
    bottom->insertWidget(0, note);
    bottom->insertWidget(2, new QueryBusyWidget(m_worker, this));
    bottom->insertWidget(3, new QueryBusyWidget(m_printWorker, this));
    layout->addLayout(bottom);
    ui::fitToScreen(this, {1200, 760});
    // The first query runs during construction with today as both ends, so the screen opens on
    // today's bills.
    query();
}

// Only the list query counts; a chart or print still running does not make the dialog busy.
bool StatisticsDialog::busy() const { return m_worker->running(); }

void StatisticsDialog::waitForQuery() {
    m_worker->wait();
    m_chartWorker->wait();
    m_printWorker->wait();
}

// Falls back to All when no button is checked.
StatsOption StatisticsDialog::option() const {
    for (int i = 0; i < m_options.size(); ++i)
        if (m_options.at(i)->isChecked()) return StatsOption(i);
    return StatsOption::All;
}

// setChecked does not emit idClicked, so the query is started here explicitly.
void StatisticsDialog::setOption(StatsOption o) {
    m_options.at(int(o))->setChecked(true);
    query();
}

void StatisticsDialog::query() {
    // Read now: the completion handlers use these copies, so dates or an option changed while the
    // worker runs do not mix into the rows shown.
    const QDate from = m_from->date(), to = m_to->date();
    const StatsOption o = option();
    const QueryPart c = statisticsCondition(from, to, o);
    // Shared between the worker lambda, which writes it, and the completion, which reads it, so it
    // lives until whichever runs last.
    auto totals = std::make_shared<StatisticsTotals>();
    // The sums read the whole range: off the GUI thread. The first page of rows follows the
    // date index and is read when they are in, so rows and totals change together and a
    // cancelled query leaves what was shown. The chart's groups come after the rows (a chart
    // still coming for the rows shown finishes unless this query replaces those rows).
    auto work = [c, totals](Database& db, const std::atomic<bool>&) { *totals = statisticsTotals(db, c); };
    m_worker->start(mainStore(), work, [this, c, o, from, to, totals, fromShown = m_from->text(), toShown = m_to->text()](const QString& error) {
        // On error nothing changes: the model, labels and recorded option keep the previous
        // query's values.
        if (!error.isEmpty()) return ui::critical(this, error, kErrorTitle);
        ui::storeGuard(this, [&] {
            m_model->query(mainStore(), c);
            m_due->setText(totals->due.toString());
            m_voucher->setText(totals->voucher.toString());
            m_zeroing->setText(totals->zeroing.toString());
            m_received->setText(totals->received.toString());
            m_credit->setText(totals->credit.toString());
            m_free->setText(totals->free.toString());
            // Recording the option here is what the queued runningChanged handler restores after a
            // later query is given up or fails.
            m_shownOption = o;
            m_options.at(int(o))->setChecked(true);
            m_shownFrom = fromShown;
            m_shownTo = toShown;
        });
        // Cleared first, so a previous range's chart never sits beside the new rows while the
        // chart worker runs.
        m_chart->clear();
        auto chart = std::make_shared<TakingsChart>();
        // Uses the same condition and dates as the rows, so the chart's buckets and kind totals
        // match the list and its total labels.
        m_chartWorker->start(mainStore(), [c, from, to, chart](Database& db, const std::atomic<bool>&) { *chart = takingsChart(db, c, from, to); },
                             [this, chart](const QString& chartError) {
                                 // A chart error is reported alone; the rows and totals just
                                 // loaded stay.
                                 if (!chartError.isEmpty()) return ui::critical(this, chartError, kErrorTitle);
                                 m_chart->showTakings(*chart);
                             });
    });
}

void StatisticsDialog::exportList() {
    GridReport r{.title = QStringLiteral("营业统计"), .sheetName = QStringLiteral("营业统计")};
    ui::storeGuard(this, [&] {
        takeViewRows(r, *m_view, {0, 1});
        ExportGridReport(this, r);
    });
}

void StatisticsDialog::print() {
    // A report is built only when rows are shown; otherwise kEmptyReport is shown and nothing
    // starts.
    if (m_model->rowCount() == 0) {
        ui::info(this, kEmptyReport);
        return;
    }
    // Three years are hundreds of thousands of bills: they are read and made into the report's
    // texts on a worker, behind "正在查询…" and "取消" (a cancel opens nothing); the preview then
    // opens on its first page while it lays out the rest.
    auto printed = std::make_shared<GridReport>();
    // Captures the condition of the loaded model and the recorded option and dates, not the
    // pickers' current values, so the printout matches the screen even after the dates are edited.
    m_printWorker->start(mainStore(),
                         [printed, c = m_model->condition(), o = m_shownOption, from = m_shownFrom, to = m_shownTo](
                             Database& db, const std::atomic<bool>& cancelled) { *printed = statisticsReport(db, c, o, from, to, cancelled); },
                         [this, printed](const QString& error) {
                             if (!error.isEmpty()) return ui::critical(this, error, kErrorTitle);
                             m_chartWorker->wait();   // the chart of the rows shown
                             // printImage is empty when no chart is shown, for example after a
                             // failed chart query, and the report is then printed without a chart
                             // page.
                             printed->image = m_chart->printImage();
                             PrintGridReport(this, *printed);
                         });
}

// Builds the report from the model on the calling thread. This is the synchronous counterpart of
// print's worker path.
GridReport StatisticsDialog::report() {
    m_chartWorker->wait();   // the chart of the rows shown
    GridReport r = statisticsReport(*m_model, m_shownOption, m_shownFrom, m_shownTo);
    r.image = m_chart->printImage();
    return r;
}

// ---- 营业利润分析 --------------------------------------------------------------------------

ProfitAnalysisDialog::ProfitAnalysisDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("营业利润分析"));
    setObjectName(QStringLiteral("profitAnalysisDialog"));
    const QDate today = now().date();
    m_from = dateBox(today, this, "from");
    m_to = dateBox(today, this, "to");
    m_model = profitModel(this);
    m_view = ui::listView(m_model, this);
    m_view->setObjectName(QStringLiteral("bills"));
    m_view->setToolTip(kBySettlement);
    ui::keepColumnsFitted(m_view);
    // The lines table follows the current bill row.
    connect(m_view->selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ProfitAnalysisDialog::showLines);
    // Starts with headers only; showLines fills and replaces its rows.
    m_lineModel = new ui::TextTableModel(profitLineHeaders(), this);
    m_lineView = ui::listView(m_lineModel, this);
    m_lineView->setObjectName(QStringLiteral("lines"));
    ui::keepColumnsFitted(m_lineView);
    m_cost = totalLabel(this, "costTotal");
    m_gross = totalLabel(this, "grossTotal");
    m_net = totalLabel(this, "netTotal");
    m_worker = new BackgroundQuery(this);

    Buttons b = buttons(this);
    connect(b.query, &QPushButton::clicked, this, &ProfitAnalysisDialog::query);
    connect(b.exportButton, &QPushButton::clicked, this, &ProfitAnalysisDialog::exportList);
    connect(b.print, &QPushButton::clicked, this, &ProfitAnalysisDialog::print);

    auto* top = dateRow(this, m_from, m_to);
    top->addWidget(b.query);
    top->addStretch();
    auto* note = new QLabel(QStringLiteral("注：仅限销售商品利润分析（分析结果不包含免费单据和挂账单据）。"), this);
    note->setProperty("role", "remark");
    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("结账单据"), this));
    totals->addStretch();
    addFigures(totals, this, {{"合计成本：", m_cost}, {"合计毛利：", m_gross}, {"合计净利：", m_net}});

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(note);
    layout->addLayout(totals);
    layout->addWidget(m_view, 3);
    layout->addWidget(new QLabel(QStringLiteral("单据明细"), this));
    layout->addWidget(m_lineView, 2);
    // Only one worker here; its busy widget goes before the stretch.
    b.bottom->insertWidget(0, new QueryBusyWidget(m_worker, this));
    layout->addLayout(b.bottom);
    ui::fitToScreen(this, {1000, 700});
    query();
}

bool ProfitAnalysisDialog::busy() const { return m_worker->running(); }
void ProfitAnalysisDialog::waitForQuery() { m_worker->wait(); }

void ProfitAnalysisDialog::query() {
    // No option on this screen: profitCondition always restricts the query to settled bills.
    const QueryPart c = profitCondition(m_from->date(), m_to->date());
    auto totals = std::make_shared<ProfitTotals>();
    auto work = [c, totals](Database& db, const std::atomic<bool>&) { *totals = profitTotals(db, c); };
    m_worker->start(mainStore(), work, [this, c, totals, fromShown = m_from->text(), toShown = m_to->text()](const QString& error) {
        if (!error.isEmpty()) return ui::critical(this, error, kErrorTitle);
        ui::storeGuard(this, [&] {
            m_model->query(mainStore(), c);
            m_cost->setText(totals->cost.toString());
            m_gross->setText(totals->gross.toString());
            m_net->setText(totals->net.toString());
            m_shownFrom = fromShown;
            m_shownTo = toShown;
            // Selecting row 0 shows the first bill's lines. showLines is also called directly, so
            // an empty result still clears the previous bill's lines.
            if (m_model->rowCount() > 0) m_view->selectRow(0);
            showLines();
        });
    });
}

void ProfitAnalysisDialog::showLines() {
    const QModelIndex i = m_view->currentIndex();
    QList<QStringList> rows;
    // Checks that the current index is valid and within the model's row count before reading;
    // otherwise rows stays empty and the table is cleared.
    if (i.isValid() && i.row() < m_model->rowCount())
        ui::storeGuard(this, [&] {
            // Column 0 of the current row is the key passed to lines::ofBill.
            for (const ConsumptionLine& l : lines::ofBill(mainStore(), m_model->rowCells(i.row()).value(0))) rows << profitLineCells(l);
        });
    m_lineModel->setRows(rows);
}

void ProfitAnalysisDialog::exportList() {
    GridReport r{.title = QStringLiteral("营业利润分析"), .sheetName = QStringLiteral("营业利润分析")};
    ui::storeGuard(this, [&] {
        takeViewRows(r, *m_view, {0});
        ExportGridReport(this, r);
    });
}

void ProfitAnalysisDialog::print() {
    if (m_model->rowCount() == 0) {
        ui::info(this, kEmptyReport);
        return;
    }
    QList<int> widths;
    // Each column's on-screen pixel width is converted to twips at the view's DPI, so the printout
    // keeps the widths the operator set on screen.
    for (int c = 0; c < m_model->columnCount(); ++c) widths << twipsOfPixels(m_view->columnWidth(c), m_view->logicalDpiX());
    ui::storeGuard(this, [&] { PrintGridReport(this, profitReport(*m_model, widths, m_shownFrom, m_shownTo)); });
}

// ---- entry points ------------------------------------------------------------------------

template <class D> static bool runScreen(QWidget* parent) {
    try {
        D d(parent);
        d.exec();
    } catch (const DbError& e) {
        ui::critical(parent, e.message(), kErrorTitle);
    }
    return false;
}

bool statisticsScreen(QWidget* parent) { return runScreen<StatisticsDialog>(parent); }
bool profitAnalysisScreen(QWidget* parent) { return runScreen<ProfitAnalysisDialog>(parent); }

} // namespace kw
