#pragma once
// A read-only grid of text cells under one header row, for the lists that screens read back
// by column number. Columns given a width share divide the grid's width; the others are
// hidden but keep their values. An empty grid still shows one blank row, as the lists of
// this system always do.
#include <QList>
#include <QPair>
#include <QStringList>
#include <QTableWidget>

class QLabel;

namespace kw::ui {

// Sets the widths of the listed columns to their percent of the view's width; the last one
// takes the rounding rest.
void applyColumnShares(QTableView* view, const QList<QPair<int, int>>& shares);

// A read-only list over a model: whole rows selected one at a time, no row numbers, headers
// left-aligned. Lists that can grow use this with a model instead of a Grid.
QTableView* listView(QAbstractItemModel* model, QWidget* parent);
// Column widths in pixels, from the first column on.
void setColumnWidths(QTableView* view, const QList<int>& widths);
// A total beside a list ("应收合计：" …): "0.00" until set, in the figures' colour.
QLabel* totalLabel(QWidget* parent, const QString& objectName = {});

class Grid : public QTableWidget {
    Q_OBJECT
public:
    explicit Grid(const QStringList& headers, QWidget* parent = nullptr);

    // (column, percent of the width); every other column is hidden.
    void setShares(const QList<QPair<int, int>>& shares);
    void setAlignment(int column, Qt::Alignment alignment);

    void setRows(const QList<QStringList>& rows);
    void resetEmpty();                              // one blank row, nothing selected
    QStringList rowCells(int row) const;            // every column, hidden ones included
    QString cell(int row, int column) const;
    int selectedRow() const;                        // -1 when none

signals:
    // A right click selected this row (the first row when the click was on the header);
    // emitted on release with the pointer's position.
    void rowMenuRequested(int row, const QPoint& globalPos);

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyShares();
    QList<QPair<int, int>> m_shares;
    QHash<int, Qt::Alignment> m_align;
    int m_rightRow = -1;
    int m_insertedAt = -1;   // first row of an insertion under way
};

} // namespace kw::ui
