/*
 * Declares the member-type management dialog and its add/modify form; the accessors give callers
 * outside the classes the form's boxes and save button and the list's CellTableView.
 */
#pragma once
// 会员类型管理 and its form ("会员类型添加" / "会员类型修改").
#include <QDialog>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace kw {
class CellTableView;

class MemberTypeFormDialog : public QDialog {
    Q_OBJECT
public:
    // Add mode without a row; modify mode with the type's grid row.
    explicit MemberTypeFormDialog(QWidget* parent, const QStringList* row = nullptr);
    QLineEdit* typeBox() const { return m_type; }
    QLineEdit* ratioBox() const { return m_ratio; }
    QLineEdit* pointsBox() const { return m_points; }
    QPushButton* saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void save();
    bool m_adding;
    // Last ratio text that passed RatioInputRefusal; the form puts it back when an edit is
    // refused.
    QString m_previousRatio;
    QLineEdit *m_type, *m_ratio, *m_points;
    QPushButton *m_save, *m_exit;
};

class MemberTypeDialog : public QDialog {
    Q_OBJECT
public:
    explicit MemberTypeDialog(QWidget* parent = nullptr);
    CellTableView* view() const { return m_view; }
    void reload();
    void addType();
    void modifyType();
    void deleteType();

private:
    CellTableView* m_view;
};

} // namespace kw
