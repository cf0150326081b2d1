/*
 * Builds read-only table widgets and list views with whole-row single selection, plus helpers for
 * column widths and total labels. Grid fills a QTableWidget from rows of strings, keeps one blank
 * row when it is empty, and gives the listed columns percentages of the viewport width, recomputed
 * on each resize. It replaces the view's handling of a growing row count with a partial repaint,
 * and turns right clicks on a row or on the header into rowMenuRequested on release.
 */
#include "ui/grid.h"

#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>

namespace kw::ui {

QTableView* listView(QAbstractItemModel* model, QWidget* parent) {
    auto* v = new QTableView(parent);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->hide();
    // Unlike Grid, a fixed 24-pixel row height.
    v->verticalHeader()->setDefaultSectionSize(24);
    v->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return v;
}

void setColumnWidths(QTableView* view, const QList<int>& widths) {
    // Columns past the end of the list keep their widths.
    for (int c = 0; c < widths.size(); ++c) view->setColumnWidth(c, widths[c]);
}

QLabel* totalLabel(QWidget* parent, const QString& objectName) {
    auto* l = new QLabel(QStringLiteral("0.00"), parent);
    l->setObjectName(objectName);
    // The dynamic property lets a style sheet selector pick out the figure labels.
    l->setProperty("role", "figure");
    return l;
}


Grid::Grid(const QStringList& headers, QWidget* parent) : QTableWidget(0, int(headers.size()), parent) {
    setHorizontalHeaderLabels(headers);
    setEditTriggers(NoEditTriggers);
    setSelectionBehavior(SelectRows);
    setSelectionMode(SingleSelection);
    setDragEnabled(false);
    setWordWrap(false);
    setAlternatingRowColors(true);
    // No horizontal scroll bar: the shares fill the width.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 8);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionsClickable(false);
    horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Right clicks on the header are handled in eventFilter.
    horizontalHeader()->viewport()->installEventFilter(this);
    // Rows added repaint from the first of them down; the view's own handling of a growing row
    // count lays out and repaints the whole list, which a screen adding a line at a time pays for
    // on every line. Fewer rows keep that handling.
    disconnect(verticalHeader(), SIGNAL(sectionCountChanged(int,int)), this, SLOT(rowCountChanged(int,int)));
    // Records the first inserted row before the header reports the new count.
    connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this, [this](const QModelIndex&, int first) { m_insertedAt = first; });
    connect(verticalHeader(), &QHeaderView::sectionCountChanged, this, [this](int oldCount, int newCount) {
        // Shrinking, a count change that is not an insertion, or a hidden grid keeps the view's
        // full handling.
        if (newCount < oldCount || m_insertedAt < 0 || !isVisible()) {
            rowCountChanged(oldCount, newCount);
        } else {
            updateGeometries();
            // The new rows and those they pushed down; below the last row there is nothing.
            const int top = rowViewportPosition(m_insertedAt);
            // For example, inserting two rows at 10 so that 12 are held repaints from the top of
            // row 10 to the bottom of row 11.
            const int bottom = rowViewportPosition(newCount - 1) + rowHeight(newCount - 1);
            viewport()->update(0, top, viewport()->width(), bottom - top);
        }
        // Cleared so that a later count change that is not an insertion gets the full handling.
        m_insertedAt = -1;
    });
    resetEmpty();
}

void Grid::setShares(const QList<QPair<int, int>>& shares) {
    m_shares = shares;
    for (int c = 0; c < columnCount(); ++c) {
        bool shown = false;
        // A column is shown only if some share names it.
        for (const auto& s : shares) shown = shown || s.first == c;
        setColumnHidden(c, !shown);
    }
    applyShares();
}

void Grid::setAlignment(int column, Qt::Alignment alignment) {
    m_align.insert(column, alignment);
    // Items that already exist are realigned here; setRows aligns new items from m_align.
    for (int r = 0; r < rowCount(); ++r)
        if (QTableWidgetItem* it = item(r, column)) it->setTextAlignment(alignment);
}

void applyColumnShares(QTableView* view, const QList<QPair<int, int>>& shares) {
    if (shares.isEmpty()) return;
    const int width = view->viewport()->width();
    int used = 0;
    for (int i = 0; i < shares.size(); ++i) {
        const auto& s = shares.at(i);
        // The last column takes the rounding rest so the row fills the width exactly.
        const int w = i + 1 == shares.size() ? qMax(20, width - used) : width * s.second / 100;
        view->setColumnWidth(s.first, w);
        used += w;
    }
}

void Grid::applyShares() { applyColumnShares(this, m_shares); }

void Grid::resizeEvent(QResizeEvent* e) {
    QTableWidget::resizeEvent(e);
    // The viewport width changes with the size, so the shares are applied again.
    applyShares();
}

void Grid::setRows(const QList<QStringList>& rows) {
    clearSelection();
    // Dropping to 0 first discards every old item, so no cell survives from the previous rows.
    setRowCount(0);
    setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const QStringList& cells = rows.at(r);
        for (int c = 0; c < columnCount(); ++c) {
            // Short rows are padded with empty cells; cells past the last column are ignored.
            auto* it = new QTableWidgetItem(c < cells.size() ? cells.at(c) : QString());
            if (m_align.contains(c)) it->setTextAlignment(m_align.value(c));
            setItem(r, c, it);
        }
    }
    // resetEmpty calls back in with one row of empty cells, which is not empty, so this recursion
    // goes only one level deep.
    if (rows.isEmpty()) resetEmpty();
}

void Grid::resetEmpty() {
    // One row holding as many empty strings as there are columns.
    setRows({QStringList(QList<QString>(columnCount()))});
}

QString Grid::cell(int row, int column) const {
    const QTableWidgetItem* it = item(row, column);
    return it ? it->text() : QString();
}

QStringList Grid::rowCells(int row) const {
    QStringList cells;
    if (row < 0 || row >= rowCount()) return cells;
    for (int c = 0; c < columnCount(); ++c) cells << cell(row, c);
    return cells;
}

int Grid::selectedRow() const {
    const QList<QTableWidgetSelectionRange> ranges = selectedRanges();
    // With single selection, the first range's top row is the selected row.
    return ranges.isEmpty() ? -1 : ranges.first().topRow();
}

void Grid::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // rowAt gives -1 below the last row; then nothing is selected and the release emits
        // nothing.
        m_rightRow = rowAt(e->position().toPoint().y());
        if (m_rightRow >= 0) selectRow(m_rightRow);
        e->accept();
        return;
    }
    QTableWidget::mousePressEvent(e);
}

void Grid::mouseReleaseEvent(QMouseEvent* e) {
    if (e->button() == Qt::RightButton) {
        // The row comes from the press, not from where the pointer is released.
        if (m_rightRow >= 0) emit rowMenuRequested(m_rightRow, e->globalPosition().toPoint());
        m_rightRow = -1;
        e->accept();
        return;
    }
    QTableWidget::mouseReleaseEvent(e);
}

bool Grid::eventFilter(QObject* watched, QEvent* e) {
    // A right click on the header acts on the first row.
    if (watched == horizontalHeader()->viewport() && rowCount() > 0) {
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::RightButton) {
            m_rightRow = 0;
            selectRow(0);
            // Returning true keeps the header from handling the press itself.
            return true;
        }
        // m_rightRow of 0 here means the press began on the header.
        if (e->type() == QEvent::MouseButtonRelease && m_rightRow == 0) {
            auto* me = static_cast<QMouseEvent*>(e);
            if (me->button() == Qt::RightButton) {
                m_rightRow = -1;
                emit rowMenuRequested(0, me->globalPosition().toPoint());
                return true;
            }
        }
    }
    // All other events, and every event once the grid has no rows, go to the base filter.
    return QTableWidget::eventFilter(watched, e);
}

} // namespace kw::ui
