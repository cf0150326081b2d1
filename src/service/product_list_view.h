#pragma once
// The view of order entry's product list and the kitchen board's dishes: read-only rows under one header, the lists' look
// (columns given a width share divide the width, the others are hidden), and a right-button
// press that selects the row under the pointer (the first row when on the header).
#include <QList>
#include <QPair>
#include <QTableView>

namespace kw {

class ProductListView : public QTableView {
    Q_OBJECT
public:
    explicit ProductListView(QWidget* parent = nullptr);

    // (column, percent of the width); every other column is hidden.
    void setShares(const QList<QPair<int, int>>& shares);
    int selectedRow() const;   // -1 when none

protected:
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void applyShares();
    QList<QPair<int, int>> m_shares;
};

} // namespace kw
