#pragma once
// The four bill-move screens: "账单合并", "账单拆分", "宾客换台" and "菜品转台". Each shows its
// refusals and store errors itself and returns true when the board must be refreshed.
#include <QDialog>
#include <memory>

class QComboBox;
class QListWidget;
class QTreeWidget;

namespace kw {
struct CommandOutcome;
struct LineKey;
class TableLease;
using LeasePtr = std::shared_ptr<TableLease>;

// o.table is the main table, leased by the dispatcher.
bool mergeBillsScreen(QWidget* parent, const CommandOutcome& o);
bool splitBillsScreen(QWidget* parent);
// o.table is the table whose guests move, leased by the dispatcher.
bool changeTableScreen(QWidget* parent, const CommandOutcome& o);
// The board's selected line, under the lease of its table.
bool transferDishScreen(QWidget* parent, const LineKey& key, const LeasePtr& lease);

class MergeBillsDialog : public QDialog {
    Q_OBJECT
public:
    MergeBillsDialog(const QString& mainTable, LeasePtr lease, QWidget* parent = nullptr);
    bool merged() const { return m_merged; }
private:
    void save();
    QString m_mainTable;
    LeasePtr m_lease;
    QListWidget* m_candidates = nullptr;
    QListWidget* m_chosen = nullptr;
    bool m_merged = false;
};

class SplitBillsDialog : public QDialog {
    Q_OBJECT
public:
    explicit SplitBillsDialog(QWidget* parent = nullptr);
    bool split() const { return m_split; }
private:
    void takeSelected();
    void save();
    QTreeWidget* m_bills = nullptr;
    QListWidget* m_chosen = nullptr;
    bool m_split = false;
};

class ChangeTableDialog : public QDialog {
    Q_OBJECT
public:
    ChangeTableDialog(const QString& table, LeasePtr lease, QWidget* parent = nullptr);
    bool changed() const { return m_changed; }
private:
    void save();
    QString m_table;
    LeasePtr m_lease;
    QComboBox* m_free = nullptr;
    bool m_changed = false;
};

class TransferDishDialog : public QDialog {
    Q_OBJECT
public:
    TransferDishDialog(const LineKey& key, const QString& name, const QString& quantity, const QString& amount,
                       LeasePtr lease, QWidget* parent = nullptr);
    bool moved() const { return m_moved; }
private:
    void save();
    QString m_table, m_product, m_orderId, m_amount;
    LeasePtr m_lease;
    QComboBox* m_targets = nullptr;
    bool m_moved = false;
};

} // namespace kw
