#pragma once
// Operators and their rights (czyh): the list, add, edit, delete and the own password change.
// Passwords are kept as Argon2id hashes; login names are unique (also by index), and an
// operator with an open shift keeps his name, since shifts and bills record the name.
#include <QList>
#include <QString>
#include <array>
#include <optional>
#include "data/refusal.h"

namespace kw {
class Database;

inline constexpr int kRightCount = 22;

struct OperatorListRow { QString number, name, state; };

struct OperatorForm {
    QString number, name, password, confirm;
    QString state = QStringLiteral("可用");
    std::array<bool, kRightCount> rights{};   // in the order of rightColumns()
};

// The default user that the list screen never edits nor deletes.
inline const QString kDefaultOperator = QStringLiteral("admin");

// The field a refusal concerns, so the screen can put the focus there.
enum class OperatorField { None, Number, Name, Password, OldPassword, NewPassword };
using OperatorRefusal = FieldRefusal<OperatorField>;

class OperatorService {
public:
    explicit OperatorService(Database& main) : m_main(main) {}

    QList<OperatorListRow> list();                       // store order (entry order)
    // The form of an existing operator (password fields hold no secret); nullopt when gone.
    std::optional<OperatorForm> load(const QString& number);

    // No refusal when done.
    OperatorRefusal add(const OperatorForm& form);
    OperatorRefusal edit(const OperatorForm& form);      // by number; the password stays
    // Refusal for the list's selection before asking: empty, "admin".
    static Refusal deleteRefusal(const QString& name);
    void remove(const QString& number);
    // The logged-in operator's own password, found by his number.
    OperatorRefusal changeOwnPassword(const QString& operatorNumber, const QString& oldPassword,
                                      const QString& newPassword, const QString& confirm);
    // Before asking "确定修改口令吗？": the same checks as changeOwnPassword, writing nothing.
    OperatorRefusal checkOwnPassword(const QString& operatorNumber, const QString& oldPassword,
                                     const QString& newPassword, const QString& confirm);

private:
    bool nameTaken(const QString& name, const QString& exceptNumber);
    Database& m_main;
};

} // namespace kw
