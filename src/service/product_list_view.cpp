/*
 * Sets up the read-only table used for product lists and keeps its column widths in step with its
 * own width. setShares hides every column that no share names, then applyShares hands the shares
 * to ui::applyColumnShares, which runs again after each resize. A right-button press on a row
 * selects that row and is consumed. On the header it selects the first row, through the event
 * filter installed on the header's viewport.
 */
#include "service/product_list_view.h"

#include <QHeaderView>
#include <QMouseEvent>
#include "ui/grid.h"

namespace kw {

ProductListView::ProductListView(QWidget* parent) : QTableView(parent) {
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setDragEnabled(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    // Every row the same height: the view then never measures rows it does not show.
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Row height is the line height of the font the view has when it is built, plus 8 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The filter goes on the viewport because that widget receives the header's mouse presses;
    // eventFilter below checks for this same object.
    horizontalHeader()->viewport()->installEventFilter(this);
}

void ProductListView::setShares(const QList<QPair<int, int>>& shares) {
    m_shares = shares;
    const int columns = model() ? model()->columnCount() : 0;
    // A column stays shown when any share names it. With no model yet there are no columns to
    // walk, so shares set before setModel hide nothing until setShares is called again.
    for (int c = 0; c < columns; ++c) {
        bool shown = false;
        for (const auto& s : shares) shown = shown || s.first == c;
        setColumnHidden(c, !shown);
    }
    applyShares();
}

void ProductListView::applyShares() { ui::applyColumnShares(this, m_shares); }

void ProductListView::resizeEvent(QResizeEvent* e) {
    QTableView::resizeEvent(e);
    applyShares();
}

// Returns -1 before a model is set or when nothing is selected; with SelectRows and
// SingleSelection at most one row is selected.
int ProductListView::selectedRow() const {
    if (!selectionModel()) return -1;
    const QModelIndexList rows = selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.first().row();
}

void ProductListView::mousePressEvent(QMouseEvent* e) {
    // A right press only selects the row under it and goes no further than here, never reaching
    // QTableView. Below the last row, rowAt gives -1 and the selection stays as it was.
    if (e->button() == Qt::RightButton) {
        const int row = rowAt(e->position().toPoint().y());
        if (row >= 0) selectRow(row);
        e->accept();
        return;
    }
    QTableView::mousePressEvent(e);
}

bool ProductListView::eventFilter(QObject* watched, QEvent* e) {
    // Returning true swallows the header press; the row count check keeps selectRow(0) off an
    // empty model.
    if (watched == horizontalHeader()->viewport() && e->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(e)->button() == Qt::RightButton && model() && model()->rowCount() > 0) {
        selectRow(0);
        return true;
    }
    return QTableView::eventFilter(watched, e);
}

} // namespace kw
