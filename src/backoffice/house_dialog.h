/*
 * Declares the back-office dialogs for dining tables, table areas and billing modes. TablesDialog
 * owns a House built from the two databases it receives. The single-table form, the batch form,
 * the area list and the billing-mode form each keep only a House reference, so that House must
 * outlive them. Each dialog exposes its widgets through getters and its actions as public methods.
 * TablesDialog and AreasDialog report through changed(), and BillingModeDialog through saved();
 * all three flags start false.
 */
#pragma once
// The house screens: "房台管理" with "房台添加", "餐台添加" (batch) and "餐台修改",
// "餐台区域管理" with "区域添加"/"区域修改", and "添加计费方式".
#include <QDialog>
#include <array>
#include "backoffice/house.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QTableView;

namespace kw {
class RowsModel;
namespace ui { class NumericEdit; }

class TablesDialog : public QDialog {
    Q_OBJECT
public:
    TablesDialog(Database& main, Database& lock, QWidget* parent = nullptr);
    bool changed() const { return m_changed; }
    QTableView* view() const { return m_view; }
    RowsModel* model() const { return m_model; }
    QComboBox* areaFilter() const { return m_area; }
    QLineEdit* numberSearch() const { return m_number; }
    QLabel* countLabel() const { return m_count; }
    // Uses at(), so any i outside 0 to 4 throws std::out_of_range. A negative i turns into a huge
    // size_t and throws the same way.
    QRadioButton* stateButton(int i) const { return m_states.at(size_t(i)); }
    void addTable();
    void addTables();
    void modifyTable(bool checkOccupied = true);
    void deleteTable();
    void manageAreas();
    void print();
    void exportSheet();
    void refill();

private:
    void fillAreas();
    House m_house;
    RowsModel* m_model;
    QTableView* m_view;
    QComboBox* m_area;
    QLineEdit* m_number;
    QLabel* m_count;
    // Five state buttons, value-initialised to null until the constructor creates them.
    std::array<QRadioButton*, 5> m_states{};
    bool m_changed = false;
};

// "房台添加" (no table) or "餐台修改".
class TableFormDialog : public QDialog {
    Q_OBJECT
public:
    // Passing a null table opens the add form. A non-null table opens the modify form.
    TableFormDialog(House& house, const rec::DiningTable* table, QWidget* parent = nullptr);
    QComboBox* areaBox() const { return m_area; }
    QLineEdit* numberEdit() const { return m_number; }
    QComboBox* modeBox() const { return m_mode; }
    QLineEdit* seatsEdit() const { return m_seats; }
    void save();

private:
    // Only a reference is held, so the House passed in must live at least as long as the dialog.
    House& m_house;
    QString m_oldNumber;
    QComboBox *m_area, *m_mode;
    QLineEdit *m_number, *m_seats;
};

// "餐台添加": a range of numbers under one prefix.
class BatchTablesDialog : public QDialog {
    Q_OBJECT
public:
    BatchTablesDialog(House& house, QWidget* parent = nullptr);
    QComboBox* areaBox() const { return m_area; }
    QLineEdit* prefixEdit() const { return m_prefix; }
    QLineEdit* firstEdit() const { return m_first; }
    QLineEdit* lastEdit() const { return m_last; }
    QComboBox* modeBox() const { return m_mode; }
    QLineEdit* seatsEdit() const { return m_seats; }
    void save();

private:
    House& m_house;
    QComboBox *m_area, *m_mode;
    QLineEdit *m_prefix, *m_first, *m_last, *m_seats;
};

// "餐台区域管理".
class AreasDialog : public QDialog {
    Q_OBJECT
public:
    AreasDialog(House& house, QWidget* parent = nullptr);
    bool changed() const { return m_changed; }
    QTableView* view() const { return m_view; }
    void addArea();
    void modifyArea();
    void deleteArea();

private:
    void refill();
    // old points at the area being changed. The bool result is what the caller receives back.
    bool editArea(const QString& title, const rec::Area* old);
    House& m_house;
    QList<rec::Area> m_areas;
    RowsModel* m_model;
    QTableView* m_view;
    bool m_changed = false;
};

// "添加计费方式": opened from the settings screen to add a mode, or with a name to change it.
class BillingModeDialog : public QDialog {
    Q_OBJECT
public:
    BillingModeDialog(House& house, const QString& existing = {}, QWidget* parent = nullptr);
    bool saved() const { return m_saved; }
    QLineEdit* nameEdit() const { return m_name; }
    // The start, end and price getters all use at(), so any segment outside 0 to 3 throws
    // std::out_of_range.
    QComboBox* startBox(int segment) const { return m_start.at(size_t(segment)); }
    QComboBox* endBox(int segment) const { return m_end.at(size_t(segment)); }
    ui::NumericEdit* priceEdit(int segment) const { return m_price.at(size_t(segment)); }
    void save();

private:
    void endChosen(int segment);
    void startChosen(int segment);
    void setSegmentEnabled(int segment, bool on);
    House& m_house;
    bool m_modifying;
    QLineEdit* m_name;
    // Four segments per billing mode, and every pointer starts null.
    std::array<QComboBox*, 4> m_start{}, m_end{};
    std::array<ui::NumericEdit*, 4> m_price{};
    bool m_saved = false;
};

} // namespace kw
