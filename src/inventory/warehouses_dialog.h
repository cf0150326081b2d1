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

private:
    void addWarehouse();
    void modifyWarehouse();
    void deleteWarehouse();
    void makeDefault();
    void reload();
    QString current() const;
    RowsModel* m_model;
    QTableView* m_view;
    QLabel* m_station;
};

} // namespace kw
