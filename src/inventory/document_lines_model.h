#pragma once
// The lines of an unsaved document as a grid: category, number, name, pinyin initials, unit,
// price, quantity, amount. The entry screens and the pickers' chosen lists share it; only
// their headers differ. An empty list shows one blank row, as the system's grids do.
#include <QAbstractTableModel>
#include <QStringList>
#include "inventory/documents.h"

namespace kw {

class DocumentLinesModel : public QAbstractTableModel {
public:
    explicit DocumentLinesModel(QStringList headers, QObject* parent = nullptr);

    const QList<DocumentLine>& lines() const { return m_lines; }
    int lineCount() const { return int(m_lines.size()); }
    bool hasLine(int row) const { return row >= 0 && row < m_lines.size(); }
    const DocumentLine& line(int row) const { return m_lines.at(row); }
    int findProduct(const QString& productNo) const;   // -1 when none
    Money total() const;

    void append(const QList<DocumentLine>& lines);
    void replace(int row, const DocumentLine& line);
    void remove(int row);
    void clear();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QStringList m_headers;
    QList<DocumentLine> m_lines;
};

} // namespace kw
