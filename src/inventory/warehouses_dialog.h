#pragma once
// "仓库管理": "总仓库" first, then the stored warehouses; add, modify, delete, 设为默认.
#include <QDialog>

class QLabel;
class QTableView;

namespace kw {
class RowsModel;

class WarehousesDialog : public QDialog {
    Q_OBJECT
public:
    explicit WarehousesDialog(QWidget* parent = nullptr);
    QTableView* view() const { return m_view; }
    QLabel* stationLabel() const { return m_station; }
    void addWarehouse();
    void modifyWarehouse();
    void deleteWarehouse();
    void makeDefault();

private:
    void reload();
    QString current() const;
    RowsModel* m_model;
    QTableView* m_view;
    QLabel* m_station;
};

} // namespace kw
