/*
 * Builds the management screen of one document kind: a date range, a choice between the documents
 * view and the every-line details view on a stacked widget, totals labels and a side column of
 * buttons. query reads totals for the range, then fill requeries both paged models and the details
 * totals whichever page is showing, and selects the first document so that loadLines shows its
 * lines below. Switching views runs through the radio buttons and requeries each time. Adding
 * opens the entry screen and requeries when a document was saved; deleting asks first and
 * requeries afterwards.
 */
#include "inventory/document_manager_dialog.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableView>
#include <QVBoxLayout>

#include "ui/screen_support.h"
#include "data/clock.h"
#include "data/formats.h"
#include "data/stores.h"
#include "inventory/document_query_dialog.h"
#include "inventory/document_screens.h"
#include "report_engine/grid_report.h"
#include "report_engine/grid_report_gui.h"
#include "report_engine/paged_query_model.h"
#include "report_engine/report_layout.h"
#include "ui/button_row.h"
#include "ui/date_edit.h"
#include "ui/grid.h"
#include "ui/text_table_model.h"

namespace kw {

namespace {

QDateEdit* dateBox(const QDate& d, QWidget* parent, const char* name) {
    auto* e = new ui::DateEdit(d, parent);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(120);
    return e;
}

// "caption value" pairs in a row, left to right.
QHBoxLayout* figures(QWidget* parent, std::initializer_list<std::pair<QString, QLabel*>> items) {
    auto* row = new QHBoxLayout;
    for (const auto& [caption, label] : items) {
        if (!label) continue;
        row->addWidget(new QLabel(caption, parent));
        row->addWidget(label);
        row->addSpacing(16);
    }
    row->addStretch();
    return row;
}

QString amountText(const Money& m) { return formatQuantity(m.toDouble()); }

// A wait cursor while a query reads the store (three years of documents take a moment).
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

QString addCaption(DocKind kind) {
    switch (kind) {
    case DocKind::Purchase: return QStringLiteral("采购添加");
    case DocKind::Return: return QStringLiteral("退货添加");
    case DocKind::Transfer: return QStringLiteral("调拨添加");
    case DocKind::Issue: break;
    }
    // Issue breaks out of the switch and takes this caption, as does any value outside the kinds.
    return QStringLiteral("消耗出库");
}

} // namespace

DocumentManagerDialog::DocumentManagerDialog(DocKind kind, QWidget* parent) : QDialog(parent), m_kind(kind) {
    const DocKindInfo& k = docKind(kind);
    setWindowTitle(k.managerTitle);
    setObjectName(QStringLiteral("documentManagerDialog"));
    const QDate today = now().date();
    m_from = dateBox(today, this, "from");
    m_to = dateBox(today, this, "to");
    m_documentsOption = new QRadioButton(viewName(kind, false), this);
    m_documentsOption->setObjectName(QStringLiteral("documentsOption"));
    m_detailsOption = new QRadioButton(viewName(kind, true), this);
    m_detailsOption->setObjectName(QStringLiteral("detailsOption"));
    m_documentsOption->setChecked(true);
    auto* options = new QButtonGroup(this);
    options->addButton(m_documentsOption);
    options->addButton(m_detailsOption);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("从"), this));
    top->addWidget(m_from);
    top->addWidget(new QLabel(QStringLiteral("至"), this));
    top->addWidget(m_to);
    top->addSpacing(24);
    top->addWidget(m_documentsOption);
    top->addWidget(m_detailsOption);
    top->addStretch();
    m_viewCaption = new QLabel(viewName(kind, false), this);
    m_viewCaption->setObjectName(QStringLiteral("viewCaption"));
    m_viewCaption->setProperty("role", "strong");

    // Documents, with the lines of the selected one below.
    m_documentModel = documentListModel(kind, this);
    m_documents = ui::listView(m_documentModel, this);
    m_documents->setObjectName(QStringLiteral("documents"));
    ui::setColumnWidths(m_documents, k.hasSupplier() ? QList<int>{0, 130, 90, 150, 90, 80, 80, 80, 80, 80, 100}
                                                     : QList<int>{130, 90, 90, 80, 90, 90, 80, 80, 100});
    // With a supplier the first column is the supplier number: width 0 and hidden.
    if (k.hasSupplier()) m_documents->setColumnHidden(0, true);   // the supplier number
    m_count = ui::totalLabel(this, QStringLiteral("documentCount"));
    m_count->setText(QStringLiteral("0"));
    m_amount = ui::totalLabel(this, QStringLiteral("documentAmount"));
    if (!k.paidColumn.isEmpty()) m_paid = ui::totalLabel(this, QStringLiteral("documentPaid"));
    const QString amountCaption = k.hasSupplier() ? k.amountColumn + u'：' : QStringLiteral("合计金额：");

    m_lineModel = new ui::TextTableModel(documentLineHeaders(kind), this);
    m_lines = ui::listView(m_lineModel, this);
    m_lines->setObjectName(QStringLiteral("lines"));
    ui::setColumnWidths(m_lines, {0, 100, 160, 80, 60, 80, 80, 90});
    m_lines->setColumnHidden(0, true);   // category
    m_lineCount = ui::totalLabel(this, QStringLiteral("lineCount"));
    m_lineQuantity = ui::totalLabel(this, QStringLiteral("lineQuantity"));
    m_lineAmount = ui::totalLabel(this, QStringLiteral("lineAmount"));
    auto* linesBox = new QGroupBox(QStringLiteral("单据信息"), this);
    auto* linesLayout = new QVBoxLayout(linesBox);
    linesLayout->addWidget(m_lines, 1);
    linesLayout->addLayout(figures(this, {{QStringLiteral("项目个数："), m_lineCount},
                                          {QStringLiteral("合计数量："), m_lineQuantity},
                                          {QStringLiteral("合计金额："), m_lineAmount}}));
    auto* documentsPage = new QWidget(this);
    auto* documentsLayout = new QVBoxLayout(documentsPage);
    documentsLayout->setContentsMargins(0, 0, 0, 0);
    documentsLayout->addWidget(m_documents, 3);
    documentsLayout->addLayout(figures(this, {{QStringLiteral("单据合计："), m_count}, {amountCaption, m_amount},
                                              {k.paidColumn + u'：', m_paid}}));
    documentsLayout->addWidget(linesBox, 2);

    // Every line of the range.
    m_detailModel = lineListModel(kind, this);
    m_details = ui::listView(m_detailModel, this);
    m_details->setObjectName(QStringLiteral("details"));
    ui::setColumnWidths(m_details, k.hasSupplier() ? QList<int>{0, 0, 100, 150, 0, 60, 80, 80, 90, 90, 80, 80, 80, 150}
                                                   : QList<int>{0, 0, 100, 150, 0, 60, 80, 80, 90, 90, 90, 90, 80, 80});
    for (int c : {0, 1, 4}) m_details->setColumnHidden(c, true);   // number, category, pinyin
    m_detailCount = ui::totalLabel(this, QStringLiteral("detailCount"));
    m_detailQuantity = ui::totalLabel(this, QStringLiteral("detailQuantity"));
    m_detailAmount = ui::totalLabel(this, QStringLiteral("detailAmount"));
    auto* detailsPage = new QWidget(this);
    auto* detailsLayout = new QVBoxLayout(detailsPage);
    detailsLayout->setContentsMargins(0, 0, 0, 0);
    detailsLayout->addWidget(m_details, 1);
    detailsLayout->addLayout(figures(this, {{QStringLiteral("项目个数："), m_detailCount},
                                            {QStringLiteral("合计数量："), m_detailQuantity},
                                            {QStringLiteral("合计金额："), m_detailAmount}}));
    for (QTableView* v : {m_documents, m_lines, m_details}) v->horizontalHeader()->setStretchLastSection(true);
    m_pages = new QStackedWidget(this);
    m_pages->addWidget(documentsPage);
    m_pages->addWidget(detailsPage);

    auto* side = new QVBoxLayout;
    auto addButton = [&](const QString& caption, const char* name, auto slot) {
        QPushButton* b = ui::addButton(side, caption, name, this);
        b->setMinimumHeight(32);
        connect(b, &QPushButton::clicked, this, slot);
    };
    side->addSpacing(48);
    addButton(QStringLiteral("查询"), "queryButton", &DocumentManagerDialog::query);
    addButton(addCaption(kind), "addButton", &DocumentManagerDialog::addDocument);
    addButton(QStringLiteral("删除单据"), "deleteButton", &DocumentManagerDialog::deleteDocument);
    addButton(QStringLiteral("高级查询"), "advancedQueryButton", &DocumentManagerDialog::advancedQuery);
    addButton(QStringLiteral("导出Excel"), "exportButton", &DocumentManagerDialog::exportSheet);
    addButton(QStringLiteral("打印单据"), "printButton", &DocumentManagerDialog::print);
    addButton(QStringLiteral("退出管理"), "exitButton", &QDialog::accept);
    side->addStretch();

    auto* main = new QVBoxLayout;
    main->addLayout(top);
    main->addWidget(m_viewCaption);
    main->addWidget(m_pages, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(main, 1);
    layout->addLayout(side);
    resize(1180, 720);

    // Only the documents option is connected; in the exclusive group every switch toggles it, so
    // one handler covers both directions.
    connect(m_documentsOption, &QRadioButton::toggled, this, [this](bool on) { setDetailsView(!on); });
    connect(m_documents->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { loadLines(); });
    connect(m_documents, &QTableView::doubleClicked, this, &DocumentManagerDialog::printDocument);
    // The first query covers today alone, as both dates start on today.
    query();
}

bool DocumentManagerDialog::detailsView() const { return m_detailsOption->isChecked(); }

// When the requested view differs from the checked option, checking the option fires toggled,
// which calls back here with matching state; that second call switches the page and requeries, so
// the work happens once.
void DocumentManagerDialog::setDetailsView(bool details) {
    if (details != detailsView()) {
        (details ? m_detailsOption : m_documentsOption)->setChecked(true);   // toggled: back here
        return;
    }
    m_viewCaption->setText(viewName(m_kind, details));
    m_pages->setCurrentIndex(details ? 1 : 0);
    query();
}

void DocumentManagerDialog::query() {
    const DocumentFilter f{.from = m_from->date(), .to = m_to->date()};
    DocumentTotals totals;
    const BusyCursor busy;
    if (!ui::storeGuard(this, [&] { totals = documentTotals(mainStore(), m_kind, documentCondition(m_kind, f)); }).done()) return;
    fill(f, totals);
}

// Unlike query, this reports its result; on no match only the count label changes and the lists
// keep their rows.
DocumentManagerDialog::FilterOutcome DocumentManagerDialog::applyFilter(const DocumentFilter& f) {
    DocumentTotals totals;
    const BusyCursor busy;
    if (!ui::storeGuard(this, [&] { totals = documentTotals(mainStore(), m_kind, documentCondition(m_kind, f)); }).done()) return FilterOutcome::Failed;
    m_count->setText(QString::number(totals.count));
    if (totals.count == 0) return FilterOutcome::NoMatch;
    fill(f, totals);
    return FilterOutcome::Shown;
}

// The document totals come from the caller, while the details totals are read here for the same
// range.
void DocumentManagerDialog::fill(const DocumentFilter& f, const DocumentTotals& totals) {
    LineTotals lines;
    ui::storeGuard(this, [&] {
        m_documentModel->query(mainStore(), documentCondition(m_kind, f));
        const QueryPart lineRange = lineCondition(m_kind, f);
        m_detailModel->query(mainStore(), lineRange);
        lines = lineTotals(mainStore(), m_kind, lineRange);
    });
    m_count->setText(QString::number(totals.count));
    m_amount->setText(amountText(totals.amount));
    if (m_paid) m_paid->setText(amountText(totals.paid));
    m_detailCount->setText(QString::number(lines.count));
    m_detailQuantity->setText(formatQuantity(lines.quantity));
    m_detailAmount->setText(amountText(lines.amount));
    // Selecting loads the document's lines; with nothing to select they are cleared.
    m_documents->clearSelection();
    if (m_documentModel->rowCount() > 0) m_documents->selectRow(0);
    // If nothing was selected before and the list is empty now, no selectionChanged fires, so the
    // lines are cleared here.
    if (selectedRow(m_documents) < 0) loadLines();
}

QStringList DocumentManagerDialog::selectedDocument() const {
    const int row = selectedRow(m_documents);
    // The cells of the selected document row, or an empty list when none is selected.
    return row < 0 ? QStringList() : m_documentModel->rowCells(row);
}

void DocumentManagerDialog::loadLines() {
    const QStringList doc = selectedDocument();
    DocumentLines lines;
    // On a failed read the lines are emptied so the lower grid does not keep another document's
    // lines.
    if (!doc.isEmpty() && !ui::storeGuard(this, [&] { lines = documentLines(mainStore(), m_kind, documentNumber(m_kind, doc)); }).done()) lines = {};
    m_lineModel->setRows(lines.rows);
    m_lineCount->setText(QString::number(lines.totals.count));
    m_lineQuantity->setText(formatQuantity(lines.totals.quantity));
    m_lineAmount->setText(amountText(lines.totals.amount));
}

// The documents page totals as one line, read from the labels as they are shown; 实际 is added only
// where the kind has a paid column.
QString DocumentManagerDialog::documentFigures() const {
    QString out = QStringLiteral("单据合计：%1 金额：%2").arg(m_count->text(), m_amount->text());
    if (m_paid) out += QStringLiteral(" 实际：") + m_paid->text();
    return out;
}

QString DocumentManagerDialog::lineFigures() const {
    return QStringLiteral("项目个数：%1 合计数量：%2 合计金额：%3").arg(m_lineCount->text(), m_lineQuantity->text(), m_lineAmount->text());
}

QString DocumentManagerDialog::detailFigures() const {
    return QStringLiteral("项目个数：%1 合计数量：%2 合计金额：%3").arg(m_detailCount->text(), m_detailQuantity->text(), m_detailAmount->text());
}

void DocumentManagerDialog::addDocument() {
    // Switching back to the documents view requeries through setDetailsView.
    if (detailsView()) setDetailsView(false);
    if (!documentEntryScreen(this, m_kind).isEmpty()) query();
}

void DocumentManagerDialog::deleteDocument() {
    // Reloaded first so the lower grid matches the selection the question refers to.
    loadLines();
    const QString noun = docKind(m_kind).noun;
    if (detailsView()) {
        ui::info(this, QStringLiteral("必须整单删除，请选择%1单据！").arg(noun));
        return;
    }
    const QStringList doc = selectedDocument();
    if (doc.isEmpty()) {
        ui::info(this, QStringLiteral("请选择要删除的%1单据！").arg(noun));
        return;
    }
    if (!ui::ask(this, QStringLiteral("删除后无法恢复，确定删除此%1单据吗？\r\n(注：删除此%1单据将调整库存)").arg(noun))) return;
    Refusal refusal;
    // A failure may have left the store changed (a lost commit): the lists show it as it is.
    if (ui::storeGuard(this, [&] { refusal = Documents(mainStore(), m_kind).remove(documentNumber(m_kind, doc)); }).done() &&
        ui::refusalShown(this, refusal))
        return;
    query();
}

void DocumentManagerDialog::advancedQuery() {
    DocumentQueryDialog d(this);
    // Modal; nothing is read back from it.
    d.exec();
}

// The view decides the title, sheet, exported columns and which of them go out as text; each
// column is 1400 wide. Rows are taken inside the guard because the paged model may read the store.
void DocumentManagerDialog::exportSheet() {
    const bool details = detailsView();
    GridReport r{.title = viewName(m_kind, details), .sheetName = sheetName(m_kind, details)};
    const QList<int> columns = details ? lineExportColumns(m_kind) : documentExportColumns(m_kind);
    const QList<int> text = details ? lineTextColumns(m_kind) : documentTextColumns(m_kind);
    QList<ModelColumn> taken;
    for (int c : columns) taken << ModelColumn{.column = c, .widthTwips = 1400, .text = text.contains(c)};
    ui::storeGuard(this, [&] {
        takeModelRows(r, *(details ? m_detailModel : m_documentModel), taken);
        ExportGridReport(this, r);
    });
}

void DocumentManagerDialog::print() {
    const bool details = detailsView();
    QTableView* view = details ? m_details : m_documents;
    // The paged models report no rows for an empty range.
    if (view->model()->rowCount() == 0) {
        ui::info(this, kEmptyReport);
        return;
    }
    GridReport r{.title = viewName(m_kind, details), .subtitle = QString(),
                 .grandTotalSpec = details ? QString::fromUtf8(kLineTotalSpec) : documentTotalSpec(m_kind)};
    ui::storeGuard(this, [&] {
        takeViewRows(r, *view, details ? lineTextColumns(m_kind) : documentTextColumns(m_kind));
        PrintGridReport(this, r);
    });
}

// Needs a selected document and at least one line below; prints the lower grid with column 1 taken
// as text and a subtitle built from the document's cells.
void DocumentManagerDialog::printDocument() {
    const QStringList doc = selectedDocument();
    if (doc.isEmpty() || m_lineModel->rowCount() == 0) {
        ui::info(this, kEmptyReport);
        return;
    }
    GridReport r{.title = QStringLiteral("单据信息"), .subtitle = documentPrintSubtitle(m_kind, doc),
                 .grandTotalSpec = QString::fromUtf8(kLineTotalSpec)};
    takeViewRows(r, *m_lines, {1});
    PrintGridReport(this, r);
}

void documentManagerScreen(QWidget* parent, DocKind kind) {
    DocumentManagerDialog d(kind, parent);
    d.exec();
}

} // namespace kw
