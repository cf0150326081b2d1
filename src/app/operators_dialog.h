#pragma once
// "操作员设置" (the list), "添加操作员"/"修改操作员" and "修改口令".
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;

namespace kw {
namespace ui { class Grid; }
struct OperatorForm;

class OperatorsDialog : public QDialog {
    Q_OBJECT
public:
    explicit OperatorsDialog(QWidget* parent = nullptr);
    ui::Grid* grid() const { return m_grid; }
    void addOperator();
    void editOperator();
    void deleteOperator();

private:
    void reload();
    ui::Grid* m_grid;
};

class OperatorEditDialog : public QDialog {
    Q_OBJECT
public:
    // Empty number: "添加操作员"; else "修改操作员" of that operator.
    OperatorEditDialog(const QString& number, QWidget* parent = nullptr);
    bool loaded() const { return m_loaded; }
    void save();

    QLineEdit* numberEdit() const { return m_number; }
    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* passwordEdit() const { return m_password; }
    QLineEdit* confirmEdit() const { return m_confirm; }
    QComboBox* stateBox() const { return m_state; }
    QListWidget* rightsList() const { return m_rights; }
    QCheckBox* allBox() const { return m_all; }
    QCheckBox* kitchenBox() const { return m_kitchen; }

private:
    OperatorForm form() const;
    QLineEdit *m_number, *m_name, *m_password, *m_confirm;
    QComboBox* m_state;
    QListWidget* m_rights;
    QCheckBox *m_all, *m_kitchen;
    bool m_adding;
    bool m_loaded = true;
};

class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget* parent = nullptr);
    void save();
    QLineEdit* oldEdit() const { return m_old; }
    QLineEdit* newEdit() const { return m_new; }
    QLineEdit* confirmEdit() const { return m_confirm; }

private:
    QLineEdit *m_old, *m_new, *m_confirm;
};

} // namespace kw
