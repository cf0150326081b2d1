#pragma once
// What the back-office screens share: the store guard (ui/store_guard.h), list views and
// the name list dialogs (categories, units, positions).
#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>
#include "data/database.h"
#include "data/refusal.h"
#include "ui/message.h"
#include "ui/store_guard.h"

class QListWidget;
class QLineEdit;
class QTableView;

namespace kw {

// A table view as every list here shows it: whole rows selected, one at a time, no editing.
void setUpListView(QTableView* view);
// The selected row of a view, -1 when none.
int selectedRow(const QTableView* view);

// One name in a small dialog ("类别添加" with "类别名称：" …); nullopt when cancelled.
// check gets the trimmed text and returns the refusal to show (the dialog then stays open).
std::optional<QString> askName(QWidget* parent, const QString& title, const QString& label, const QString& initial,
                               const std::function<Refusal(const QString&)>& check);

// A one-column list of names with add, modify and delete buttons.
struct NameListSpec {
    QString title, header;
    QString addCaption, modifyCaption, deleteCaption;
    QString addTitle, modifyTitle, label;
    QString askDelete;                                   // "确定删除…： " + name + "？" …
    QString noneToModify, noneToDelete;                  // nothing selected
    std::function<QStringList()> list;
    std::function<Refusal(const QString&)> add;
    std::function<Refusal(const QString& oldName, const QString& name)> rename;
    std::function<Refusal(const QString&)> remove;
    std::function<Refusal(const QString&)> beforeModify;   // built-in names
    std::function<Refusal(const QString&)> beforeDelete;
};

class NameListDialog : public QDialog {
    Q_OBJECT
public:
    NameListDialog(NameListSpec spec, QWidget* parent = nullptr);
    QListWidget* list() const { return m_list; }
    bool changed() const { return m_changed; }
    void addName();
    void modifyName();
    void deleteName();

private:
    void reload();
    QString current() const;
    NameListSpec m_spec;
    QListWidget* m_list;
    bool m_changed = false;
};

} // namespace kw
