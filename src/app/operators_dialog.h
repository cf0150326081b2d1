/*
 * Declares the three operator dialogs: the list with add, edit and delete commands, the add/edit
 * form, and the own-password form. Each keeps raw pointers to child widgets that it parents.
 */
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

private:
    void addOperator();
    void editOperator();
    void deleteOperator();
    void reload();
    ui::Grid* m_grid;
};

class OperatorEditDialog : public QDialog {
    Q_OBJECT
public:
    // Empty number: "添加操作员"; else "修改操作员" of that operator.
    OperatorEditDialog(const QString& number, QWidget* parent = nullptr);
    bool loaded() const { return m_loaded; }

private:
    void save();
    OperatorForm form() const;
    QLineEdit *m_number, *m_name, *m_password, *m_confirm;
    QComboBox* m_state;
    QListWidget* m_rights;
    QCheckBox *m_all, *m_kitchen;
    bool m_adding;
    // Stays true when adding; when editing, the constructor sets it from the result of the load.
    bool m_loaded = true;
};

class ChangePasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit ChangePasswordDialog(QWidget* parent = nullptr);

private:
    void save();
    QLineEdit *m_old, *m_new, *m_confirm;
};

} // namespace kw
