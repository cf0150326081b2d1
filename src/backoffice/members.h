#pragma once
// Members (hyb) and member types (hydj): the member list and its search, the member form's
// checks and writes, deletion, and the member type list and form.
//
// Points and the stored-value balance change only through checkout, recharge and the deletion
// of a recharge, each by an atomic `SET x = x ± ?`: the member form never writes them, so an
// edit made while a checkout runs on another workstation loses nothing.
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include "data/refusal.h"

namespace kw {
class Database;
namespace rec { struct Member; }

inline const QString kDiscountCard = QStringLiteral("折扣卡");
inline const QString kStoredValueCard = QStringLiteral("存储卡");

// ---- member list ---------------------------------------------------------------------------

// The 16 hyb column names in table order: the list's headers.
QStringList MemberListHeaders();
// Columns of the list that stay hidden (密码, 启动失效日期, 失效日期, 是否使用密码) and the
// widths in twips of the others.
inline constexpr int kMemberHiddenColumns[] = {0, 6, 8, 15};
int MemberColumnTwips(int column);
// Positions of the list columns the screens read back.
enum MemberColumn { McPassword = 0, McNumber = 1, McName = 2, McCardType = 9, McMemberType = 10, McPoints = 11,
                    McSpent = 12, McBalance = 13, McState = 14, McUsesPassword = 15 };

// One member as a list row, every column as its text (money "0.00").
QStringList MemberCells(const rec::Member& m);
// Empty search: every member in entry order; else the member with exactly that number, or,
// when there is none, the members with exactly that name.
QList<QStringList> MemberRows(Database& db, const QString& search);
// The same list a window at a time, as the screen shows it: each row carries its key after
// the 16 columns (kMemberKeyColumn, not shown); the next window starts after the key of the
// last row. A search is answered whole (it finds one number or the few of one name).
inline constexpr int kMemberKeyColumn = 16;
struct MemberPage {
    QList<QStringList> rows;
    bool more = false;
};
MemberPage MemberRowsAfter(Database& db, const QString& search, qint64 afterKey, int limit);
int MemberCount(Database& db, const QString& search);
// The member with this number as a list row, its key included; nullopt when there is none.
std::optional<QStringList> MemberRow(Database& db, const QString& number);

// ---- member form ---------------------------------------------------------------------------

struct MemberForm {
    QString number, name, gender = QStringLiteral("男"), birthday, phone;
    bool expires = false;
    QString expiryDate;
    QString cardType = kDiscountCard, memberType;
    int points = 0;                       // add only: edit never writes points
    QString state = QStringLiteral("可用");
    bool usesPassword = false;
    // On edit of a member that has a password, both boxes left empty keep the stored one.
    QString password, confirmation;
};

// Where the focus goes; PasswordAgain: both password boxes are emptied first.
enum class MemberField { None, Number, Name, Password, PasswordAgain };
using MemberRefusal = FieldRefusal<MemberField>;

// "密码长度必须为6位，请重新输入！" for a password box left with another length than 6.
Refusal PasswordLengthRefusal(const QString& password);
// The checks of "保存" in their order, without the store. keepsPassword: edit of a member
// whose password is set (empty boxes then keep it).
MemberRefusal CheckMemberForm(const MemberForm& f, bool adding, bool keepsPassword = false);
// Checks, then inserts (number and name trimmed; the password stored as a hash, 是否使用密码
// and 启动失效日期 always written). "此会员编号已经存在！" also when another workstation took
// the number meanwhile.
MemberRefusal AddMember(Database& db, const MemberForm& f);
// Checks, then updates the member with the (trimmed) number: every form column but card type,
// points and balance. "此会员已经不存在！" when it was deleted meanwhile.
MemberRefusal EditMember(Database& db, const MemberForm& f);
// Deletes the member only while its stored balance is 0 in the store, whatever the list showed.
Refusal DeleteMember(Database& db, const QString& number);
// "此存储卡余额不为0，禁止删除！" when the stored balance is not 0: asked before the question.
Refusal MemberDeleteRefusal(Database& db, const QString& number);
bool MemberUsesPassword(Database& db, const QString& number);

// ---- member types --------------------------------------------------------------------------

QStringList MemberTypeHeaders();
// 会员类型, 打折比率 ("0.##" between 0 and 1), 初始积分; entry order.
QList<QStringList> MemberTypeRows(Database& db);
QStringList MemberTypeNames(Database& db);
std::optional<int> InitialPoints(Database& db, const QString& type);

struct MemberTypeForm { QString type, ratio = QStringLiteral("1"), points = QStringLiteral("100"); };
// "输入打折比率错误！  " for a ratio above 1 or below 0 while it is typed ("" and "." pass).
Refusal RatioInputRefusal(const QString& text);
// The ratio as it reads after leaving its box: "0.##" between 0 and 1, "" and 0 become "1".
QString NormalizedRatio(const QString& text);
Refusal AddMemberType(Database& db, const MemberTypeForm& f);
Refusal EditMemberType(Database& db, const MemberTypeForm& f);
bool MemberTypeInUse(Database& db, const QString& type);
// Refused while a member has this type (guarded in the delete itself).
Refusal DeleteMemberType(Database& db, const QString& type);

} // namespace kw
