#pragma once
// System settings: the house's checkout rules (jfsz, mlsz, jzqzsz), the station's switches
// and receipt printers in KW.ini, the billing-mode list, and where the stores live.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "data/refusal.h"

namespace kw {
class Database;
struct PrinterSettings;
struct SessionState;
struct ReceiptDoc;

// KW.ini keeps at most this many bytes of a value; longer texts are refused, not cut.
inline constexpr int kSettingMaxBytes = 127;
bool fitsSetting(const QString& text);

// ---- "基本设置" ----
struct BasicSettings {
    bool pointsOn = false;
    int yuanPerPoint = 0;
    bool zeroingOn = false;
    Money zeroingLimit;
    bool roundingOn = false;
    bool roundingTruncate = true;   // "方法1（取整）"; false = "方法2：（四舍五入）"
    bool tray = false;
    bool vouchers = false;
    bool operator==(const BasicSettings&) const = default;
};
inline const QString kPointsMinimumMessage = QStringLiteral("消费积分金额最少为1元！");
inline const QString kRestartMessage = QStringLiteral("重新启动软件设置生效。");
BasicSettings LoadBasicSettings(Database& main);
// All three tables in one transaction, then KW.ini. A refusal writes nothing.
Refusal SaveBasicSettings(Database& main, const BasicSettings& s);

// ---- "计费设置" ----
inline const QString kFreeBillingMode = QStringLiteral("房台免费");
// The list's rows: "房台免费" first, then one per jflx row in entry order (5 cells each).
QList<QStringList> BillingModeRows(Database& main);
// "8-12点5元/小时" for a used segment; hours are the first two characters without leading zero.
QString BillingSegmentText(const QString& start, const QString& end, Money price);
Refusal BillingModeEditRefusal(const QString& name);
// Before asking: the built-in mode and a mode some table uses are refused.
Refusal BillingModeDeleteRefusal(Database& main, const QString& name);
// The delete itself, guarded: a table given the mode meanwhile keeps it.
Refusal DeleteBillingMode(Database& main, const QString& name);

// ---- "打印设置" ----
// Writes the printer's section of KW.ini and copies it into the session. A disabled printer
// may be saved without a name.
Refusal SavePrinter(bool kitchen, const PrinterSettings& p, SessionState& s);
// The front printer's sample receipt, from the frame's current values.
ReceiptDoc FrontTestReceipt(const PrinterSettings& p, const QString& operatorName, const QDateTime& at);
// The kitchen printer's test ticket (GBK, the kitchen ticket's line format).
QByteArray KitchenTestTicket(const PrinterSettings& p);
inline const QString kKitchenDisabledMessage = QStringLiteral("小票打印机未启用。");

// ---- data location ----
struct StoreChoice {
    enum Kind { Local, SharedFolder, Server } kind = Local;
    QString path;                                  // SharedFolder
    QString host, port = QStringLiteral("5432"), dbname, user;   // Server
    QString password;                              // Server; never kept in KW.ini
    bool operator==(const StoreChoice&) const = default;
};
inline const QString kBadNetworkPathMessage = QStringLiteral("路径错误！无法访问数据库。");
StoreChoice LoadStoreChoice();                     // password left empty
QString DefaultDataDir();                          // program directory's data folder
// "路径错误！无法访问数据库。" when the folder holds no kwcy.dat.
Refusal NetworkPathRefusal(const QString& folder);
// libpq keywords for the server choice, without a password.
QString PgConnectionText(const StoreChoice& c);
// The libpq password file of this program (owner-only), and writing one entry into a file:
// the entry for the same host, port, database and user is replaced, others stay.
QString PgPasswordFile();
bool WritePgPassword(const QString& file, const StoreChoice& c);
// [dt] yxfs / Path / pglj, and for a server with a password the password file.
Refusal SaveStoreChoice(const StoreChoice& c);

// "测试连接": connects with the typed values (password included) within a few seconds and
// reads the schema version. Blocking: run it off the GUI thread. The text to show when the
// store can be used ("连接成功。…"), else the refusal (shown as a warning).
Result<QString> TestPgConnection(const StoreChoice& c);

} // namespace kw
