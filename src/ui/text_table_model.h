#pragma once
// Rows of text cells under one header row, with an optional text colour per row: the model
// behind the read-only lists that can grow long (a view asks only for the rows it shows).
#include <QAbstractTableModel>
#include <QColor>
#include <QList>
#include <QStringList>

namespace kw::ui {

class TextTableModel : public QAbstractTableModel {
public:
    explicit TextTableModel(QStringList headers, QObject* parent = nullptr);

    void setRows(QList<QStringList> rows, QList<QColor> colors = {});
    void setRowColor(int row, const QColor& color);
    const QList<QStringList>& rows() const { return m_rows; }
    QStringList row(int r) const { return m_rows.value(r); }

    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_headers.size()); }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    QStringList m_headers;
    QList<QStringList> m_rows;
    QList<QColor> m_colors;   // per row; invalid = the view's own colour
};

} // namespace kw::ui
