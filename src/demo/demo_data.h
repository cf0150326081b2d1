#pragma once
// A believable demo restaurant for a new store: areas, tables, billing modes, the catalog with
// set meals and stock, staff with commissions, member types and members, a supplier. A scale
// adds generated products, open tables with their lines and a history of settled bills, for
// trying the screens and measuring reports on a realistic amount of data.
#include <QString>
#include <QStringList>
#include <functional>

namespace kw {
class Database;

struct DemoScale {
    int tables = 40;          // split about 50 % 大厅 (A..), 30 % 雅座 (B..), 20 % 包间 (V..)
    int extraProducts = 0;    // generated dishes after the fixed catalog, numbered on
    int openBills = 0;        // tables opened today, spread over the house
    int linesPerBill = 0;     // xfb lines of every open table
    int settledBills = 0;     // zdb bills with 2–maxLinesPerBill zdxx lines each over the last historyDays days
    int historyDays = 730;
    int maxLinesPerBill = 8;
};

// A busy house's history: 100,000 bills a year of 2–18 lines (3 years: 300,000 bills, about
// 3,000,000 lines), with a few returns and credit bills among them.
DemoScale HistoryScale(int years);

// What the command line asks for: `--demo`, or `--history YEARS` (1–10, the demo restaurant
// with that many years of settled bills).
struct DemoRequest {
    bool wanted = false;
    bool history = false;
    DemoScale scale;
    QString error;   // a bad `--history` value: the message for the operator
};
DemoRequest ParseDemoRequest(const QStringList& arguments);

// True when the store has no table and no product yet: only then may demo data be filled in.
bool CanFillDemoRestaurant(Database& db);
// Why demo data cannot go into a store that already has tables or products.
inline const QString kStoreInUseForDemo = QStringLiteral("数据库中已有营业数据，不能生成演示数据");

// Called now and then while the settled bills are written: bills written so far, of total.
using DemoProgress = std::function<void(qint64 done, qint64 total)>;

// Fills the store in one transaction, or nothing at all. Throws DbError when the store
// already has tables or products, when the scale makes no sense, or on a store failure.
// Dates are relative to kw::now(); the contents are otherwise the same on every run.
void FillDemoRestaurant(Database& db, const DemoScale& scale = {}, const DemoProgress& progress = {});

// A big store for measuring: brings the catalog to `products` products (dishes, drinks and
// consumables with stock in 总仓库, a set meal per 500) and the member list to `members`
// members, numbered on after what is there. Works on the demo restaurant or an empty store
// (adding the categories, units and member types it uses); one transaction, batched inserts.
void FillBigCatalog(Database& db, int products, int members);

} // namespace kw
