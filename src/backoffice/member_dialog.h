/*
 * Declares three modal dialogs for member upkeep. MemberFormDialog adds or edits one member, and
 * RechargeDialog tops up one member's card. MemberManageDialog lists members and recharges and
 * opens the other two. After exec(), the manager reads number() from the form and recharged() from
 * the recharge dialog to decide which row to refresh. Widget accessors expose each dialog's boxes
 * and buttons.
 */
#pragma once
// 会员信息管理 (tabs "会员信息维护" and "会员充值查询"), the member form and the recharge dialog.
#include <QDialog>
#include <QStringList>
#include "backoffice/members.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace kw {
class CellTableView;

class MemberFormDialog : public QDialog {
    Q_OBJECT
public:
    // Add mode without a row; edit mode with the member's list row.
    explicit MemberFormDialog(QWidget* parent, const QStringList* row = nullptr);
    // This is fixed at construction: true only when no row was given.
    bool adding() const { return m_adding; }
    // Returns the trimmed number, which differs from form().number when the box has surrounding
    // spaces.
    QString number() const;
    // Returns the widget values as they stand. Points read 0 when the box is empty or not numeric.
    MemberForm form() const;

    QLineEdit* numberBox() const { return m_number; }
    QLineEdit* nameBox() const { return m_name; }
    QLineEdit* pointsBox() const { return m_points; }
    QComboBox* cardTypeBox() const { return m_card; }
    QComboBox* memberTypeBox() const { return m_type; }
    QCheckBox* passwordCheck() const { return m_usesPassword; }
    QLineEdit* passwordBox() const { return m_password; }
    QLineEdit* confirmationBox() const { return m_confirmation; }
    QPushButton* saveButton() const { return m_save; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void save();
    bool m_adding;
    QLineEdit *m_number, *m_name, *m_phone, *m_points, *m_password, *m_confirmation;
    QComboBox *m_gender, *m_card, *m_type, *m_state;
    QDateEdit *m_birthday, *m_expiry;
    QCheckBox *m_expires, *m_usesPassword;
    QPushButton *m_save, *m_cancel;
};

class RechargeDialog : public QDialog {
    Q_OBJECT
public:
    RechargeDialog(const QString& number, const QString& name, const QString& balance, QWidget* parent);
    // True only once RechargeMember ran without a refusal. A cancelled or refused dialog reports
    // false.
    bool recharged() const { return m_done; }
    QLineEdit* amountBox() const { return m_amount; }
    QLineEdit* bonusBox() const { return m_bonus; }
    QLineEdit* pointsBox() const { return m_points; }
    QPushButton* rechargeButton() const { return m_recharge; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void recharge();
    // This is the number passed in, which the recharge goes to. It is shown read-only and never
    // edited.
    QString m_number;
    QLineEdit *m_amount, *m_bonus, *m_points;
    QPushButton *m_recharge, *m_cancel;
    bool m_done = false;
};

class MemberManageDialog : public QDialog {
    Q_OBJECT
public:
    explicit MemberManageDialog(QWidget* parent = nullptr);

    QTabWidget* tabs() const { return m_tabs; }
    CellTableView* memberView() const { return m_members; }
    CellTableView* rechargeView() const { return m_recharges; }
    QLineEdit* memberSearch() const { return m_memberSearch; }
    QLineEdit* rechargeSearch() const { return m_rechargeSearch; }
    QLabel* memberCount() const { return m_memberCount; }
    QLabel* rechargeCount() const { return m_rechargeCount; }

private:
    void queryMembers();
    void queryRecharges();
    void addMember();
    void editMember();
    void deleteMember();
    void rechargeMember();
    void printMembers();
    void exportMembers();
    void deleteRecharge();
    void printRecharges();
    void exportRecharges();
    void updateCounts();
    QTabWidget* m_tabs;
    CellTableView *m_members, *m_recharges;
    QLineEdit *m_memberSearch, *m_rechargeSearch;
    QLabel *m_memberTitle, *m_memberCount, *m_rechargeTitle, *m_rechargeCount;
    // The count of members matching the last search across all windows, not just the rows loaded
    // so far. Add and delete keep it in step with the list without a new query.
    int m_memberTotal = 0;
};

} // namespace kw
