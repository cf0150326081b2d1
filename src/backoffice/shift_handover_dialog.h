/*
 * Declares the handover dialog. Its public accessors expose the computed figures, the tabs and the
 * inner widgets, while the slots stay private and are reached only through the connections made in
 * the constructor.
 */
#pragma once
// 交班管理: tabs "操作员交班", "收银信息" and "交班信息".
#include <QDialog>
#include <QHash>
#include "backoffice/shift_handover.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QTabWidget;

namespace kw {
class CellTableView;
namespace ui { class NumericEdit; }

class ShiftHandoverDialog : public QDialog {
    Q_OBJECT
public:
    explicit ShiftHandoverDialog(QWidget* parent = nullptr);
    bool handedOver() const { return m_handedOver; }
    const ShiftFigures& figures() const { return m_figures; }

    QTabWidget* tabs() const { return m_tabs; }
    // The value label after a caption ("交接总额：", "现金：", …) on either summary tab.
    QLabel* figure(const QString& caption) const { return m_values.value(caption); }
    ui::NumericEdit* keptBackBox() const { return m_keptBack; }
    QLabel* handedInLabel() const { return m_handedIn; }
    CellTableView* shiftView() const { return m_shifts; }
    QComboBox* operatorBox() const { return m_operator; }
    QCheckBox* dateCheck() const { return m_useDate; }

private:
    void handOver();
    void queryShifts();
    void printShifts();
    void showFigures();
    void keptBackEdited();
    // Computed once at construction and passed to HandOver by address; showFigures and
    // keptBackEdited both read it.
    ShiftFigures m_figures;
    bool m_handedOver = false;
    QTabWidget* m_tabs;
    // Keyed by caption plus owner address, and by the bare caption for the first label made with
    // it.
    QHash<QString, QLabel*> m_values;
    ui::NumericEdit* m_keptBack;
    QLabel* m_handedIn;
    QPushButton *m_handOver, *m_cancel;
    CellTableView* m_shifts;
    QComboBox* m_operator;
    QCheckBox* m_useDate;
    QDateEdit* m_date;
};

} // namespace kw
