#pragma once
// "预定管理" (list, add, edit, delete, seat), the form "预订登记"/"修改预订信息" and the per-table
// view "预订情况" with "宾客开单", "预订入座" and "取消开单".
#include <QDialog>
#include <QList>
#include <optional>
#include "data/records.h"
#include "service/open_bill.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableView;
class QTimeEdit;

namespace kw {
namespace ui { class TextTableModel; class NumericEdit; }
struct CommandOutcome;

// Each returns true when table states changed (the board refreshes).
bool reservationsScreen(QWidget* parent);
bool reservationSituationScreen(QWidget* parent, const CommandOutcome& o);

class ReservationFormDialog : public QDialog {
    Q_OBJECT
public:
    // Without a reservation: "预订登记"; with one: "修改预订信息" filled from it.
    explicit ReservationFormDialog(const std::optional<rec::Reservation>& editing, QWidget* parent = nullptr);
    bool saved() const { return m_saved; }
private:
    void save();
    std::optional<rec::Reservation> m_editing;
    QLineEdit* m_guest = nullptr;
    QLineEdit* m_phone = nullptr;
    ui::NumericEdit* m_deposit = nullptr;
    QDateEdit* m_date = nullptr;
    QTimeEdit* m_time = nullptr;
    QComboBox* m_area = nullptr;
    QComboBox* m_table = nullptr;
    QPlainTextEdit* m_remark = nullptr;
    bool m_saved = false;
};

class ReservationsDialog : public QDialog {
    Q_OBJECT
public:
    explicit ReservationsDialog(QWidget* parent = nullptr);
    bool changed() const { return m_changed; }
    // Seating chosen: the open-bill inputs, handed on once this screen has closed.
    const std::optional<OpenBillContext>& seating() const { return m_seating; }
private:
    void query();
    void add();
    void edit();
    void remove();
    void seat();
    const rec::Reservation* selected() const;
    QComboBox* m_state = nullptr;
    QLineEdit* m_search = nullptr;
    QLabel* m_count = nullptr;
    QTableView* m_view = nullptr;
    ui::TextTableModel* m_model = nullptr;
    QList<rec::Reservation> m_rows;
    std::optional<OpenBillContext> m_seating;
    bool m_changed = false;
};

class ReservationSituationDialog : public QDialog {
    Q_OBJECT
public:
    ReservationSituationDialog(const CommandOutcome& table, QWidget* parent = nullptr);
    const std::optional<OpenBillContext>& seating() const { return m_seating; }
private:
    void openWithout();
    void seatSelected();
    QString m_table;
    OpenBillContext m_plain;
    QTableView* m_view = nullptr;
    ui::TextTableModel* m_model = nullptr;
    QList<rec::Reservation> m_rows;
    std::optional<OpenBillContext> m_seating;
};

} // namespace kw
