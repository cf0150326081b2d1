#pragma once
// The view of a CellTableModel as the back-office lists show it: whole rows selected, one at a
// time, by a left or a right click; column widths in twips, width 0 hidden.
#include <QList>
#include <QTableView>
#include "ui/cell_table_model.h"

class QLineEdit;

namespace kw {

// Pieces the back-office screens share.
namespace money_ui {
// A box for a whole number from 0 to max (digits only); a larger one typed or pasted is refused
// with label + "过大！" and the text stays as it was, never cut.
QLineEdit* digitsBox(const QString& text, qint64 max, const QString& label, QWidget* parent);
// A text box that ignores the space character.
QLineEdit* textBox(QWidget* parent);
// The box selects its whole text whenever it takes the focus (by mouse too), so typing replaces it.
void selectAllOnFocus(QLineEdit* box);
} // namespace money_ui

class CellTableView : public QTableView {
    Q_OBJECT
public:
    CellTableView(const QStringList& headers, const QList<int>& twips, QWidget* parent = nullptr);

    CellTableModel* cells() const { return m_model; }
    void setRows(QList<QStringList> rows);
    void setRows(QList<QStringList> rows, bool more, CellTableModel::Fetch fetch);
    int selectedRow() const;                      // -1 when none (or only the blank row)
    QStringList selectedCells() const { return m_model->rowCells(selectedRow()); }
    void selectRow(int row);
    void applyTwips(const QList<int>& twips);

signals:
    void rowActivated(int row);                   // double click on a data row

protected:
    void mousePressEvent(QMouseEvent* e) override;

private:
    CellTableModel* m_model;
};

} // namespace kw
