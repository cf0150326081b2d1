/*
 * Provides a single-selection, read-only table view over its own CellTableModel, plus small
 * line-edit helpers for the back-office screens. Column widths come in twips and are converted to
 * pixels, and a width of 0 hides the column. Loading rows selects the first data row, and clicks
 * or double clicks on the blank row never report a row.
 */
#include "ui/cell_table_view.h"

#include "ui/numeric_edit.h"
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRegularExpressionValidator>
#include <QTimer>
#include "ui/message.h"
#include "ui/screen_fit.h"

namespace kw {

namespace money_ui {

namespace {
class SelectAllOnFocus : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::FocusIn)
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                QTimer::singleShot(0, box, &QLineEdit::selectAll);   // after the click has placed the cursor
        // Returning false lets the focus event still reach the box.
        return false;
    }
};
} // namespace

// The filter is a child of the box, so it is destroyed with it.
void selectAllOnFocus(QLineEdit* box) { box->installEventFilter(new SelectAllOnFocus(box)); }

QLineEdit* digitsBox(const QString& text, qint64 max, const QString& label, QWidget* parent) {
    auto* box = new ui::NumericEdit(parent);
    box->setWholeRange(max, label);
    box->setText(text);
    return box;
}

QLineEdit* textBox(QWidget* parent) {
    auto* box = new QLineEdit(parent);
    // The pattern matches only text without the space character, so a typed or pasted space is
    // refused.
    box->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^ ]*")), box));
    selectAllOnFocus(box);
    return box;
}


} // namespace money_ui

CellTableView::CellTableView(const QStringList& headers, const QList<int>& twips, QWidget* parent)
    : QTableView(parent), m_model(new CellTableModel(headers, this)) {
    setModel(m_model);
    // Cells are never edited in place.
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setWordWrap(false);
    setAlternatingRowColors(true);
    verticalHeader()->hide();
    // Row height is the font height plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    horizontalHeader()->setStretchLastSection(true);
    applyTwips(twips);
    // The twips are where the columns start; shown, they take what their rows need.
    ui::keepColumnsFitted(this);
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        // A double click on the blank row emits nothing.
        if (i.row() < m_model->dataRows()) emit rowActivated(i.row());
    });
}

void CellTableView::applyTwips(const QList<int>& twips) {
    // 15 twips to a pixel at 96 dots per inch.
    for (int c = 0; c < m_model->columnCount(); ++c) {
        // A column with no width given gets 1200 twips, which is 80 pixels; 3000 twips gives 200
        // pixels, and a negative value keeps the column shown at its current width.
        const int t = twips.value(c, 1200);
        setColumnHidden(c, t == 0);
        if (t > 0) setColumnWidth(c, t / 15);
    }
}

void CellTableView::setRows(QList<QStringList> rows) { setRows(std::move(rows), false, {}); }

void CellTableView::setRows(QList<QStringList> rows, bool more, CellTableModel::Fetch fetch) {
    m_model->setRows(std::move(rows), more, std::move(fetch));
    // An empty list leaves the blank row unselected.
    if (m_model->dataRows() > 0) selectRow(0);
}

int CellTableView::selectedRow() const {
    const QModelIndexList rows = selectionModel()->selectedRows();
    if (rows.isEmpty()) return -1;
    const int r = rows.first().row();
    // A selection on the blank row counts as none.
    return r < m_model->dataRows() ? r : -1;
}

void CellTableView::selectRow(int row) {
    // rowCount includes the blank row, so row 0 of an empty list can still be selected.
    if (row < 0 || row >= m_model->rowCount()) return;
    QTableView::selectRow(row);
    scrollTo(m_model->index(row, 0));
}

void CellTableView::mousePressEvent(QMouseEvent* e) {
    // A right click selects the row under the pointer as a left click does.
    if (e->button() == Qt::RightButton) {
        const QModelIndex i = indexAt(e->position().toPoint());
        if (i.isValid()) selectRow(i.row());
        // The base handler is skipped, so a right click does nothing beyond selecting the row.
        return;
    }
    QTableView::mousePressEvent(e);
}

} // namespace kw
