/*
 * Fills a restaurant store with demo data, or tops up an existing store with a large generated
 * catalog and member list. DemoBuilder first turns the fixed tables below into products and dining
 * tables held in memory. It then writes, in order, the catalog, staff and members, inventory
 * masters, tables with their open bills, stock and settled-bill history. Open bills lower the
 * in-memory stock before stock is written. BigCatalogBuilder adds generated products and members
 * until the requested totals are reached, giving each product a name no other product has. Both
 * builders send bulk rows through BatchInsert, use a fixed random seed, and run inside one
 * transaction opened by the public entry points.
 */
#include "demo/demo_data.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <QTime>
#include <iterator>
#include <vector>
#include "backoffice/catalog.h"
#include "data/clock.h"
#include "data/database.h"
#include "data/password.h"
#include "data/tables.h"
#include "data/money.h"
#include "data/consumption_line.h"

namespace kw {

namespace {

// The text pair written to the flag columns that store text rather than a boolean.
const QString kYes = QStringLiteral("是");
const QString kNo = QStringLiteral("否");
// Empty but not null: a null QString binds as NULL, and the free-table columns read ''.
const QString kBlank = QStringLiteral("");
// Warehouse name put on every stock-detail row and every bill line written in this file.
const QString kMainWarehouse = QStringLiteral("总仓库");
// A product whose category equals this is a set meal; Product::isSetMeal compares against it.
const QString kSetMeal = QStringLiteral("套餐");
// Products in this category are kept out of m_orderable and out of the set-meal component pools.
const QString kConsumable = QStringLiteral("消耗品");
// Billing mode given to every hall and booth table.
const QString kFreeMode = QStringLiteral("房台免费");
const QString kOperator = QStringLiteral("admin");
const QString kWalkIn = QStringLiteral("普通宾客");
// Placeholder employee number in commission rows; settlement books such a row to the bill's waiter
// instead.
const QString kDutyNumber = QStringLiteral("DB0000");

// Money's raw unit is a hundredth of a fen, so fen(1200) gives raw 120000, which is 12 yuan.
Money fen(qint64 f) { return Money::fromRaw(f * 100); }
// The definition tables hold char16_t literals; this turns one into a QString.
QString str(const char16_t* s) { return QString::fromUtf16(s); }

// Rows of one table gathered into multi-row INSERTs of a fixed size, so the bulk runs through
// one prepared statement (one round trip per statement on PostgreSQL). About 900 values per
// statement keeps below the bound-parameter limit of either engine.
class BatchInsert {
public:
    // Rows per statement is 900 divided by the column count, at least 1. With 13 columns that is
    // 69 rows, or 897 values. m_perStatement reads m_width, so m_width must stay declared before
    // it.
    BatchInsert(Database& db, const QString& table, const QStringList& columns)
        : m_db(db), m_width(int(columns.size())), m_perStatement(qMax(1, 900 / m_width)) {
        m_head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns.join(QStringLiteral(", ")));
        // One row's placeholder group; with three columns it is "(?, ?, ?)".
        m_row = QLatin1Char('(') + QStringList(m_width, QStringLiteral("?")).join(QStringLiteral(", ")) + QLatin1Char(')');
        m_pending.reserve(m_width * m_perStatement);
    }
    // Values must come in column order, one per column. The batch flushes itself when it reaches
    // m_perStatement rows, so callers only flush the remainder.
    void add(const QVariantList& values) {
        Q_ASSERT(values.size() == m_width);
        m_pending.append(values);
        if (++m_rows == m_perStatement) flush();
    }
    // Writes what is left; must be called before the transaction commits.
    void flush() {
        if (m_rows == 0) return;
        // Every full batch sends the same cached SQL text. Only the last, shorter batch builds its
        // own statement.
        m_db.exec(m_rows == m_perStatement ? fullSql() : sqlFor(m_rows), m_pending);
        m_pending.clear();
        m_rows = 0;
    }

private:
    // Repeats the row group: two rows of three columns give "INSERT INTO t (a, b, c) VALUES (?, ?,
    // ?), (?, ?, ?)".
    QString sqlFor(int rows) const { return m_head + QStringList(rows, m_row).join(QStringLiteral(", ")); }
    // Built lazily on the first full batch, so tables that never fill a batch never build it.
    const QString& fullSql() {
        if (m_full.isEmpty()) m_full = sqlFor(m_perStatement);
        return m_full;
    }
    Database& m_db;
    int m_width;
    int m_perStatement;
    QString m_head, m_row, m_full;
    // Values of all pending rows, flattened row after row in placeholder order.
    QVariantList m_pending;
    int m_rows = 0;
};

// ---- the fixed house ----------------------------------------------------------------------

struct DishDef {
    const char16_t* name;
    const char* pinyin;        // upper-case initials, one per character of the name
    const char16_t* category;
    const char16_t* unit;
    int price, cost;           // fen
    // Only tracked products get stock rows; alarm and stock matter only for them.
    bool tracked = false;
    double alarm = 0, stock = 0;
    double ratio = 1;          // below 1: a product discount applies
    // Must be set on any product that kCommissions names, as buildCatalog asserts.
    bool commission = false;
};

// Products are numbered 1, 2, … in this order. Set meals and commissions find dishes by name, so
// names here must be unique. Fields left out of an entry take the defaults above.
const DishDef kDishes[] = {
    {u"拍黄瓜", "PHG", u"凉菜", u"份", 1200, 300},
    {u"凉拌木耳", "LBME", u"凉菜", u"份", 1600, 450},
    {u"夫妻肺片", "FQFP", u"凉菜", u"份", 3200, 1200},
    {u"口水鸡", "KSJ", u"凉菜", u"份", 3800, 1500},
    {u"皮蛋豆腐", "PDDF", u"凉菜", u"份", 1400, 400},
    {u"酱牛肉", "JNR", u"凉菜", u"份", 4200, 1800},
    {u"老醋花生", "LCHS", u"凉菜", u"盘", 1200, 300},
    {u"蒜泥白肉", "SNBR", u"凉菜", u"份", 2800, 1000},
    {u"宫保鸡丁", "GBJD", u"热菜", u"盘", 3800, 1300},
    {u"鱼香肉丝", "YXRS", u"热菜", u"盘", 3200, 1100},
    {u"麻婆豆腐", "MPDF", u"热菜", u"盘", 2200, 600},
    {u"回锅肉", "HGR", u"热菜", u"盘", 3600, 1300},
    {u"水煮鱼", "SZY", u"热菜", u"份", 6800, 2600},
    {u"红烧肉", "HSR", u"热菜", u"份", 4800, 1800},
    {u"糖醋里脊", "TCLJ", u"热菜", u"盘", 4200, 1500},
    {u"干锅花菜", "GGHC", u"热菜", u"份", 2800, 900},
    {u"地三鲜", "DSX", u"热菜", u"盘", 2400, 700},
    {u"京酱肉丝", "JJRS", u"热菜", u"盘", 3600, 1200},
    {u"辣子鸡", "LZJ", u"热菜", u"盘", 5200, 2000},
    {u"东坡肘子", "DPZZ", u"热菜", u"份", 7800, 3200, false, 0, 0, 0.9},
    {u"清炒时蔬", "QCSS", u"热菜", u"盘", 1800, 500},
    {u"番茄炒蛋", "FQCD", u"热菜", u"盘", 2000, 500},
    {u"蚂蚁上树", "MYSS", u"热菜", u"盘", 2400, 700},
    {u"北京烤鸭", "BJKY", u"热菜", u"只", 16800, 7000, false, 0, 0, 0.9, true},
    {u"清蒸石斑鱼", "QZSBY", u"海鲜", u"条", 16800, 8500},
    {u"蒜蓉扇贝", "SRSB", u"海鲜", u"份", 6800, 3000},
    {u"油爆大虾", "YBDX", u"海鲜", u"份", 9800, 4500},
    {u"椒盐皮皮虾", "JYPPX", u"海鲜", u"份", 8800, 4000, false, 0, 0, 0.8},
    {u"香辣蟹", "XLX", u"海鲜", u"份", 12800, 6000, false, 0, 0, 0.8, true},
    {u"白灼基围虾", "BZJWX", u"海鲜", u"份", 7800, 3500},
    {u"米饭", "MF", u"主食", u"碗", 200, 50},
    {u"扬州炒饭", "YZCF", u"主食", u"份", 2200, 600},
    {u"手工水饺", "SGSJ", u"主食", u"份", 2600, 800},
    {u"葱油饼", "CYB", u"主食", u"份", 1200, 300},
    {u"牛肉面", "NRM", u"主食", u"碗", 2800, 900},
    {u"馒头", "MT", u"主食", u"个", 200, 40},
    {u"西湖牛肉羹", "XHNRG", u"汤羹", u"位", 1800, 600},
    {u"酸辣汤", "SLT", u"汤羹", u"例", 2200, 600},
    {u"番茄蛋汤", "FQDT", u"汤羹", u"例", 1800, 400},
    {u"玉米排骨汤", "YMPGT", u"汤羹", u"例", 4800, 1800},
    {u"紫菜蛋花汤", "ZCDHT", u"汤羹", u"例", 1600, 400},
    {u"青岛啤酒", "QDPJ", u"酒水", u"瓶", 1000, 500, true, 24, 240},
    {u"雪花啤酒", "XHPJ", u"酒水", u"瓶", 800, 400, true, 24, 240},
    {u"燕京啤酒", "YJPJ", u"酒水", u"瓶", 800, 400, true, 24, 120},
    {u"哈尔滨啤酒", "HEBPJ", u"酒水", u"瓶", 900, 450, true, 24, 120},
    {u"红星二锅头", "HXEGT", u"酒水", u"瓶", 2500, 1200, true, 10, 60},
    {u"五粮液", "WLY", u"酒水", u"瓶", 128000, 98000, true, 2, 12, 1, true},
    {u"剑南春", "JNC", u"酒水", u"瓶", 48000, 35000, true, 3, 18, 1, true},
    {u"长城干红", "CCGH", u"酒水", u"瓶", 16800, 9000, true, 6, 36, 1, true},
    {u"可口可乐", "KKKL", u"饮料", u"听", 600, 250, true, 24, 144},
    {u"雪碧", "XB", u"饮料", u"听", 600, 250, true, 24, 144},
    {u"王老吉", "WLJ", u"饮料", u"听", 600, 300, true, 24, 120},
    {u"农夫山泉", "NFSQ", u"饮料", u"瓶", 400, 120, true, 24, 96},
    {u"椰汁", "YZ", u"饮料", u"听", 800, 350, true, 12, 72},
    {u"鲜榨橙汁", "XZCZ", u"饮料", u"壶", 3800, 1200},
    {u"酸梅汤", "SMT", u"饮料", u"壶", 2800, 800},
    // Consumables: stocked and issued from the warehouse, never ordered.
    {u"餐巾纸", "CJZ", u"消耗品", u"包", 0, 300, true, 20, 200},
    {u"一次性筷子", "YCXKZ", u"消耗品", u"包", 0, 1500, true, 5, 40},
};

// Each part names a dish from kDishes together with the quantity per meal.
struct SetMealDef {
    const char16_t* name;
    const char* pinyin;
    std::vector<std::pair<const char16_t*, double>> parts;   // component name, quantity
};

// Price and cost are summed from the parts. For 双人套餐 the price is 3800 + 3200 + 2200 + 2×200 +
// 2×1000 = 11600 fen, which is 116 yuan.
const SetMealDef kSetMeals[] = {
    {u"双人套餐", "SRTC", {{u"宫保鸡丁", 1}, {u"鱼香肉丝", 1}, {u"酸辣汤", 1}, {u"米饭", 2}, {u"青岛啤酒", 2}}},
    {u"商务套餐", "SWTC", {{u"水煮鱼", 1}, {u"红烧肉", 1}, {u"清炒时蔬", 1}, {u"凉拌木耳", 1}, {u"米饭", 4}, {u"雪花啤酒", 4}}},
};

// Category master rows; the big builder also ensures they exist before adding products.
const char16_t* const kCategories[] = {u"凉菜", u"热菜", u"海鲜", u"主食", u"汤羹", u"酒水", u"饮料"};
const char16_t* const kUnits[] = {u"份", u"盘", u"例", u"位", u"碗", u"个", u"条", u"只", u"瓶", u"听", u"壶", u"包", u"套"};

// Every position except 大堂经理 makes the employee a waiter whom bills can be assigned to.
struct EmployeeDef {
    const char16_t* number;
    const char16_t* name;
    const char* pinyin;
    const char16_t* sex;
    const char16_t* position;
    const char* phone;
};

const EmployeeDef kEmployees[] = {
    {u"001", u"张伟", "ZW", u"男", u"大堂经理", "13801010001"},
    {u"002", u"李娜", "LN", u"女", u"领班", "13801010002"},
    {u"003", u"刘洋", "LY", u"男", u"领班", "13801010003"},
    {u"004", u"王芳", "WF", u"女", u"服务员", "13801010004"},
    {u"005", u"陈静", "CJ", u"女", u"服务员", "13801010005"},
    {u"006", u"杨磊", "YL", u"男", u"服务员", "13801010006"},
    {u"007", u"赵敏", "ZM", u"女", u"服务员", "13801010007"},
    {u"008", u"孙浩", "SH", u"男", u"服务员", "13801010008"},
};

// Commission per unit sold; "DB0000" is whoever served the bill.
struct CommissionDef { const char16_t* product; const char16_t* employee; int amount; };
// Amounts are in fen per unit sold. A product may have several rows. Within each product the
// DB0000 row comes first, and writeCatalog keeps this order.
const CommissionDef kCommissions[] = {
    {u"北京烤鸭", u"DB0000", 500},
    {u"香辣蟹", u"DB0000", 300},
    {u"五粮液", u"DB0000", 2000}, {u"五粮液", u"002", 1000}, {u"五粮液", u"003", 1000},
    {u"剑南春", u"DB0000", 1000}, {u"剑南春", u"002", 500},
    {u"长城干红", u"DB0000", 800},
};

// Discount ratio and starting points for each member type.
struct MemberTypeDef { const char16_t* name; double ratio; int points; };
const MemberTypeDef kMemberTypes[] = {{u"普通卡", 1.0, 0}, {u"银卡", 0.95, 100}, {u"金卡", 0.9, 300}};

struct MemberDef {
    const char16_t* number;
    const char16_t* name;
    const char16_t* sex;
    const char* birthday;
    const char* phone;
    const char16_t* card;
    const char16_t* type;
    int points;
    int spentYuan, balanceYuan;
    const char* password;      // empty: none
    int validDays;             // 0: no expiry; else days from today
    // Registration date is today minus this many days; a stored-value card's top-up row is dated
    // the same.
    int registeredDaysAgo;
};

// Stored-value cards also get a top-up row equal to balance plus spending; for member 8002 that is
// 1200 + 3650 = 4850 yuan.
const MemberDef kMembers[] = {
    {u"8001", u"王建国", u"男", "1975-05-12", "13901230001", u"折扣卡", u"普通卡", 120, 1860, 0, "", 0, 420},
    {u"8002", u"李秀英", u"女", "1982-11-03", "13901230002", u"存储卡", u"银卡", 460, 3650, 1200, "135790", 0, 380},
    {u"8003", u"张丽", u"女", "1990-02-18", "13901230003", u"折扣卡", u"金卡", 880, 5420, 0, "", 365, 300},
    {u"8004", u"刘强", u"男", "1978-08-25", "13901230004", u"存储卡", u"金卡", 1250, 9860, 3580, "246810", 730, 260},
    {u"8005", u"陈晓明", u"男", "1988-12-01", "13901230005", u"存储卡", u"普通卡", 60, 640, 300, "", 0, 120},
    {u"8006", u"赵雪", u"女", "1995-06-16", "13901230006", u"折扣卡", u"银卡", 150, 980, 0, "", 0, 45},
};

// ---- generated products ---------------------------------------------------------------------

struct Piece { const char16_t* text; const char* pinyin; };
// 20 cooking words times 24 ingredients give 480 distinct generated names per round.
const Piece kCookings[] = {
    {u"红烧", "HS"}, {u"清蒸", "QZ"}, {u"干锅", "GG"}, {u"香煎", "XJ"}, {u"爆炒", "BC"},
    {u"铁板", "TB"}, {u"酸菜", "SC"}, {u"椒盐", "JY"}, {u"蒜香", "SX"}, {u"麻辣", "ML"},
    {u"清炒", "QC"}, {u"油炸", "YZ"}, {u"糖醋", "TC"}, {u"葱爆", "CB"}, {u"酱爆", "JB"},
    {u"水煮", "SZ"}, {u"香辣", "XL"}, {u"黑椒", "HJ"}, {u"小炒", "XC"}, {u"家常", "JC"},
};
const Piece kIngredients[] = {
    {u"牛肉", "NR"}, {u"排骨", "PG"}, {u"鸡翅", "JC"}, {u"豆腐", "DF"}, {u"茄子", "QZ"},
    {u"草鱼", "CY"}, {u"土豆", "TD"}, {u"羊肉", "YR"}, {u"虾仁", "XR"}, {u"肥肠", "FC"},
    {u"牛蛙", "NW"}, {u"鸭血", "YX"}, {u"花菜", "HC"}, {u"里脊", "LJ"}, {u"鸡块", "JK"},
    {u"猪蹄", "ZT"}, {u"豆角", "DJ"}, {u"青菜", "QC"}, {u"腊肉", "LR"}, {u"鱼片", "YP"},
    {u"牛柳", "NL"}, {u"带鱼", "DY"}, {u"藕片", "OP"}, {u"鸡蛋", "JD"},
};
// Indexed by decimal digit value. A round number is spelled digit by digit, so round 12 adds 一二
// and the initials "YE".
const Piece kDigits[] = {
    {u"零", "L"}, {u"一", "Y"}, {u"二", "E"}, {u"三", "S"}, {u"四", "S"},
    {u"五", "W"}, {u"六", "L"}, {u"七", "Q"}, {u"八", "B"}, {u"九", "J"},
};

// ---- the store's rows in memory ------------------------------------------------------------

struct Product {
    QString number, name, pinyin, category, unit;
    Money cost, price;
    bool tracked = false;
    // A ratio below 1 marks the product as discounted when it is written.
    double alarm = 0, stock = 0, ratio = 1;
    bool commission = false;
    std::vector<std::pair<int, double>> parts;   // set meal: product index, quantity
    bool isSetMeal() const { return category == kSetMeal; }
};

// A bill in this area is topped up to the minimum at settlement; zero means no minimum.
struct Area { QString name; Money minimum; };

// area indexes m_areas. mode must match a billing mode name that writeBillingModes inserts or that
// the free mode uses.
struct DiningTable {
    QString number;
    int area = 0;
    int seats = 4;
    QString mode;
};

struct Waiter { QString number, name; };

// For the duty row, employee is DB0000 and position is "DB".
struct Commission { QString employee, name; Money amount; QString position; };

// Builds the fixed demo restaurant: the catalog and the house are built in memory, then every
// table is written inside the caller's transaction.
class DemoBuilder {
public:
    // m_now is read once, so every open-table time is measured from the same instant. m_today is
    // computed from m_now, so m_now must stay declared before it.
    DemoBuilder(Database& db, const DemoScale& scale, const DemoProgress& progress)
        : m_db(db), m_scale(scale), m_progress(progress), m_rng(20240501), m_now(now()), m_today(m_now.date()) {}

    // The order matters. writeStaffAndMembers fills m_waiters, which the bill writers draw from.
    // The open bills lower in-memory stock before writeStock writes it. All random draws share one
    // generator, so reordering these calls changes all later data.
    void run() {
        buildCatalog();
        buildHouse();
        writeCatalog();
        writeStaffAndMembers();
        writeInventoryMasters();
        writeTablesAndOpenBills();   // moves the stock of what the open tables ordered
        writeStock();
        writeSettledBills();
    }

private:
    // Returns a value in 0..n-1; for example pick(71) gives 0 to 70. For n of 1 or less it returns
    // 0 without drawing, which keeps later draws unchanged.
    int pick(int n) { return n <= 1 ? 0 : int(m_rng.bounded(quint32(n))); }

    // -- catalog --

    void buildCatalog() {
        // Fixed dishes come first, so their numbers run from 1 in table order.
        for (const DishDef& d : kDishes) {
            Product p;
            p.name = str(d.name);
            p.pinyin = QString::fromLatin1(d.pinyin);
            p.category = str(d.category);
            p.unit = str(d.unit);
            p.price = fen(d.price);
            p.cost = fen(d.cost);
            p.tracked = d.tracked;
            p.alarm = d.alarm;
            p.stock = d.stock;
            p.ratio = d.ratio;
            p.commission = d.commission;
            add(std::move(p));
        }
        for (const SetMealDef& s : kSetMeals) {
            Product p;
            p.name = str(s.name);
            p.pinyin = QString::fromLatin1(s.pinyin);
            p.category = kSetMeal;
            p.unit = QStringLiteral("套");
            // Components are looked up by name and must already have been added, which is why
            // dishes go in before set meals.
            for (const auto& [name, qty] : s.parts) {
                const int i = m_byName.value(str(name), -1);
                Q_ASSERT(i >= 0);
                p.parts.push_back({i, qty});
                p.price += m_products[i].price.times(qty);
                p.cost += m_products[i].cost.times(qty);
            }
            add(std::move(p));
        }
        // Generated dishes are numbered after the set meals.
        addGeneratedProducts(m_scale.extraProducts);
        // Orderable means everything but consumables, set meals included; both bill writers draw
        // their lines from this list.
        for (int i = 0; i < int(m_products.size()); ++i)
            if (m_products[i].category != kConsumable) m_orderable.push_back(i);

        const QHash<QString, QString> positions = [] {
            QHash<QString, QString> h;
            for (const EmployeeDef& e : kEmployees) h.insert(str(e.number), str(e.position));
            return h;
        }();
        const QHash<QString, QString> names = [] {
            QHash<QString, QString> h;
            for (const EmployeeDef& e : kEmployees) h.insert(str(e.number), str(e.name));
            return h;
        }();
        for (const CommissionDef& c : kCommissions) {
            const int i = m_byName.value(str(c.product), -1);
            Q_ASSERT(i >= 0 && m_products[i].commission);
            const QString emp = str(c.employee);
            // The duty row gets a fixed name and position. Other rows copy the employee's name and
            // position; an unknown number would get empty strings from QHash::value.
            if (emp == kDutyNumber)
                m_commissions[i].push_back({emp, QStringLiteral("当班员工"), fen(c.amount), QStringLiteral("DB")});
            else
                m_commissions[i].push_back({emp, names.value(emp), fen(c.amount), positions.value(emp)});
        }
    }

    // The number is the 1-based position as text. m_byName maps the name to the index, and a
    // repeated name would point only at the later product.
    void add(Product p) {
        p.number = QString::number(m_products.size() + 1);
        m_byName.insert(p.name, int(m_products.size()));
        m_products.push_back(std::move(p));
    }

    // Dishes named cooking + ingredient; once every pair is used, a numeral and 号 follow.
    void addGeneratedProducts(int count) {
        const int nc = int(std::size(kCookings)), ni = int(std::size(kIngredients));
        for (qint64 c = 0; count > 0; ++c) {
            const qint64 round = c / (nc * ni);
            const int within = int(c % (nc * ni));
            const Piece& cook = kCookings[within % nc];
            const Piece& ingr = kIngredients[(within / nc + within % nc) % ni];
            QString name = str(cook.text) + str(ingr.text);
            QString pinyin = QString::fromLatin1(cook.pinyin) + QString::fromLatin1(ingr.pinyin);
            if (round > 0) {
                for (const QChar digit : QString::number(round)) {
                    const Piece& d = kDigits[digit.unicode() - '0'];
                    name += str(d.text);
                    pinyin += QString::fromLatin1(d.pinyin);
                }
                name += QStringLiteral("号");
                pinyin += QLatin1Char('H');
            }
            // Generated names can clash with fixed dishes, for example 干锅花菜 or 糖醋里脊. Such names
            // are skipped without using up count, so exactly count products are added.
            if (m_byName.contains(name)) continue;
            Product p;
            p.name = name;
            p.pinyin = pinyin;
            const QString ingredient = str(ingr.text);
            // Ingredients holding 鱼 or 虾 make seafood, for example 草鱼, 虾仁 and 带鱼; all others make
            // hot dishes.
            p.category = ingredient.contains(u'鱼') || ingredient.contains(u'虾') ? QStringLiteral("海鲜") : QStringLiteral("热菜");
            p.unit = QStringLiteral("份");
            // A whole-yuan price from 18 to 88.
            p.price = Money::fromYuan(18 + pick(71));
            // Cost between 30 % and 45 % of the price, to the jiao.
            p.cost = Money::fromRaw(p.price.raw() * (30 + pick(16)) / 100 / 1000 * 1000);
            add(std::move(p));
            --count;
        }
    }

    void writeCatalog() {
        // Master rows are inserted one statement each, since there are only a few.
        for (const char16_t* c : kCategories) m_db.exec(QStringLiteral("INSERT INTO splb (商品类别) VALUES (?)"), {str(c)});
        for (const char16_t* u : kUnits) m_db.exec(QStringLiteral("INSERT INTO dwb (商品单位) VALUES (?)"), {str(u)});

        BatchInsert spb(m_db, QStringLiteral("spb"),
                        {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"), QStringLiteral("商品类别"),
                         QStringLiteral("商品单位"), QStringLiteral("成本单价"), QStringLiteral("销售单价"), QStringLiteral("是否计算"),
                         QStringLiteral("是否提成"), QStringLiteral("报警库存"), QStringLiteral("是否打折"), QStringLiteral("打折比例"),
                         QStringLiteral("编号类型")});
        // The discount flag is derived from ratio < 1 and is not stored separately.
        for (const Product& p : m_products)
            spb.add({p.number, p.name, p.pinyin, p.category, p.unit, p.cost.toDb(), p.price.toDb(), p.tracked ? kYes : kNo,
                     p.commission ? kYes : kNo, p.alarm, p.ratio < 1 ? kYes : kNo, p.ratio, QStringLiteral("*")});
        spb.flush();
        // Runs only after spb.flush(), so every product row written here is in the store when it
        // is called.
        FillShortCodeVariants(m_db);

        // Products with no parts add no rows. Each component row carries the component's own
        // number, prices and tracked flag.
        for (const Product& p : m_products)
            for (const auto& [i, qty] : p.parts) {
                const Product& c = m_products[i];
                m_db.exec(QStringLiteral("INSERT INTO tccf (套餐编号, 商品编号, 商品名称, 商品单位, 成本单价, 销售单价, 数量, 是否计算) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {p.number, c.number, c.name, c.unit, c.cost.toDb(), c.price.toDb(), qty, c.tracked ? kYes : kNo});
            }

        // Product order, and within a product the 当班员工 row first, as the commission screen saves them.
        for (int i = 0; i < int(m_products.size()); ++i)
            for (const Commission& c : m_commissions.value(i))
                m_db.exec(QStringLiteral("INSERT INTO ygtc (商品编号, 员工编号, 员工姓名, 提成金额, 职务) VALUES (?, ?, ?, ?, ?)"),
                          {m_products[i].number, c.employee, c.name, c.amount.toDb(), c.position});
    }

    void writeStaffAndMembers() {
        for (const EmployeeDef& e : kEmployees) {
            m_db.exec(QStringLiteral("INSERT INTO ygb (员工编号, 员工姓名, 简拼, 员工性别, 职务, 联系电话, 备注) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {str(e.number), str(e.name), QString::fromLatin1(e.pinyin), str(e.sex), str(e.position),
                       QString::fromLatin1(e.phone), kBlank});
            // m_waiters holds the staff whom open and settled bills are served by; 大堂经理 is left
            // out.
            if (str(e.position) != u"大堂经理") m_waiters.push_back({str(e.number), str(e.name)});
        }

        for (const MemberTypeDef& t : kMemberTypes)
            m_db.exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES (?, ?, ?)"), {str(t.name), t.ratio, t.points});

        const QString fmt = QStringLiteral("yyyy-MM-dd");
        for (const MemberDef& m : kMembers) {
            // With no password the column is blank and the password flag is 否; otherwise only the
            // hash is stored.
            const QString password = *m.password ? QString::fromLatin1(m.password) : kBlank;
            // Member 8003 (validDays 365) gets an expiry flag of 是 and an expiry date one year
            // ahead; members with 0 get 否 and a blank date.
            const QString registered = m_today.addDays(-m.registeredDaysAgo).toString(fmt);
            m_db.exec(QStringLiteral("INSERT INTO hyb (密码, 会员编号, 会员姓名, 会员性别, 会员生日, 联系电话, 启动失效日期, 登记日期, "
                                     "失效日期, 卡类型, 会员类型, 当前积分, 累计消费金额, 存储卡余额, 当前状态, 是否使用密码) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      {password.isEmpty() ? kBlank : password::hash(password), str(m.number), str(m.name), str(m.sex), QString::fromLatin1(m.birthday), QString::fromLatin1(m.phone),
                       m.validDays > 0 ? kYes : kNo, registered,
                       m.validDays > 0 ? m_today.addDays(m.validDays).toString(fmt) : kBlank, str(m.card), str(m.type),
                       m.points, Money::fromYuan(m.spentYuan).toDb(), Money::fromYuan(m.balanceYuan).toDb(),
                       QStringLiteral("可用"), password.isEmpty() ? kNo : kYes});
            // A stored-value card was paid in: what is left plus what it paid for.
            if (str(m.card) == u"存储卡")
                // Handed over long ago (JB): no shift of the demo counts it as its cash.
                m_db.exec(QStringLiteral("INSERT INTO czb (会员编号, 会员姓名, 充值金额, 奖励金额, 奖励积分, 充值日期, 操作员, JB) "
                                         "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                          {str(m.number), str(m.name), Money::fromYuan(m.balanceYuan + m.spentYuan).toDb(), Money().toDb(), 0,
                           registered, kOperator, true});
        }
    }

    // Adds a second warehouse and one supplier. Stock written below still goes to kMainWarehouse.
    void writeInventoryMasters() {
        m_db.exec(QStringLiteral("INSERT INTO cklb (仓库名称) VALUES (?)"), {QStringLiteral("酒水仓")});
        m_db.exec(QStringLiteral("INSERT INTO ghs (公司简拼, 供货商编号, 公司名称, 联系人, 固定电话, 手机号码, 联系地址, 备注) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {QStringLiteral("HLJSPFB"), QStringLiteral("001"), QStringLiteral("华联酒水批发部"), QStringLiteral("周强"),
                   QStringLiteral("010-62345678"), QStringLiteral("13911112222"), QStringLiteral("北京市朝阳区建国路88号"),
                   kBlank});
    }

    // Opening stock less what the open tables have ordered, valued at the average price.
    void writeStock() {
        // Columns shared by the stock total table and its per-warehouse detail; the two tables
        // differ only in their last column.
        const QStringList head{QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                               QStringLiteral("商品简拼"), QStringLiteral("商品单位"), QStringLiteral("商品单价"),
                               QStringLiteral("库存数量")};
        BatchInsert kcb(m_db, QStringLiteral("kcb"), head + QStringList{QStringLiteral("库存金额")});
        BatchInsert kcbxx(m_db, QStringLiteral("kcbxx"), head + QStringList{QStringLiteral("仓库名称")});
        for (const Product& p : m_products) {
            if (!p.tracked) continue;
            // By now p.stock has been lowered by moveStock for every open-table order.
            const double qty = p.stock;
            // Value is cost times quantity. For example, 230 bottles left of a 5-yuan-cost beer
            // give 1150 yuan.
            kcb.add({p.category, p.number, p.name, p.pinyin, p.unit, p.cost.toDb(), qty, p.cost.times(qty).toDb()});
            kcbxx.add({p.category, p.number, p.name, p.pinyin, p.unit, p.cost.toDb(), qty, kMainWarehouse});
        }
        kcb.flush();
        kcbxx.flush();
    }

    // -- tables --

    void buildHouse() {
        // Only the private-room area has a minimum consumption, 500 yuan.
        m_areas = {{QStringLiteral("大厅"), Money()}, {QStringLiteral("雅座"), Money()},
                   {QStringLiteral("包间"), Money::fromYuan(500)}};
        const int n = m_scale.tables;
        // Tables are split 50 / 30 / rest. Twenty tables give 10 hall, 6 booths and 4 rooms.
        const int hall = n * 50 / 100, booths = n * 30 / 100, rooms = n - hall - booths;
        // Numbers are zero-padded to the widest count and to at least two digits. Ten hall tables
        // give A01 to A10; 500 give A001 to A500.
        const int width = qMax(2, int(QString::number(qMax(hall, qMax(booths, rooms))).size()));
        auto number = [width](QChar prefix, int i) -> QString { return prefix + QStringLiteral("%1").arg(i, width, 10, QLatin1Char('0')); };
        for (int i = 0; i < hall; ++i)
            m_tables.push_back({number(u'A', i + 1), 0, i % 10 == 9 ? 8 : (i % 5 == 4 ? 6 : 4), kFreeMode});
        for (int i = 0; i < booths; ++i)
            m_tables.push_back({number(u'B', i + 1), 1, i % 2 ? 6 : 4, kFreeMode});
        // The larger private rooms are charged at the dearer rate.
        const int ordinary = qMax(1, rooms * 3 / 5);
        for (int i = 0; i < rooms; ++i)
            m_tables.push_back({number(u'V', i + 1), 2, i < ordinary ? (i % 2 ? 12 : 10) : 16,
                                i < ordinary ? QStringLiteral("包间计时") : QStringLiteral("豪华包间计时")});
    }

    void writeTablesAndOpenBills() {
        for (const Area& a : m_areas)
            m_db.exec(QStringLiteral("INSERT INTO qyb (区域名称, 最低消费) VALUES (?, ?)"), {a.name, a.minimum.toDb()});
        writeBillingModes();

        // Which tables are open: spread evenly over the house.
        QHash<int, int> openSlot;
        // Slot j goes to table j × tables / openBills. Three open bills over 10 tables open tables
        // 0, 3 and 6. FillDemoRestaurant refuses more open bills than tables, so the indexes never
        // repeat. qint64 keeps the product from overflowing.
        for (int j = 0; j < m_scale.openBills; ++j)
            openSlot.insert(int(qint64(j) * int(m_tables.size()) / m_scale.openBills), j);

        BatchInsert ctb(m_db, QStringLiteral("ctb"),
                        {QStringLiteral("餐台编号"), QStringLiteral("餐台区域"), QStringLiteral("餐台状态"), QStringLiteral("计费方式"),
                         QStringLiteral("座位数"), QStringLiteral("宾客人数"), QStringLiteral("预订押金"), QStringLiteral("消费金额"),
                         QStringLiteral("开台时间"), QStringLiteral("占用时间"), QStringLiteral("服务员"), QStringLiteral("备注"),
                         QStringLiteral("员工编号"), QStringLiteral("开台日期"), QStringLiteral("开台时刻"), QStringLiteral("操作锁定"),
                         QStringLiteral("合并状态"), QStringLiteral("主台"), QStringLiteral("主台编号")});
        BatchInsert xfb(m_db, QStringLiteral("xfb"),
                        {QStringLiteral("餐台编号"), QStringLiteral("商品类别"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                         QStringLiteral("商品单价"), QStringLiteral("成本单价"), QStringLiteral("消费数量"), QStringLiteral("打折比例"),
                         QStringLiteral("消费金额"), QStringLiteral("优惠金额"), QStringLiteral("成本金额"), QStringLiteral("毛盈利"),
                         QStringLiteral("净盈利"), QStringLiteral("商品状态"), QStringLiteral("是否提成"), QStringLiteral("操作员"),
                         QStringLiteral("退单备注"), QStringLiteral("点菜ID"), QStringLiteral("退单数量"), QStringLiteral("是否计算"),
                         QStringLiteral("仓库名称"), QStringLiteral("销售日期"), QStringLiteral("上菜状态")});

        for (int t = 0; t < int(m_tables.size()); ++t) {
            const DiningTable& table = m_tables[t];
            const QString area = m_areas[table.area].name;
            if (!openSlot.contains(t)) {
                // A free table has zero guests and amounts, blank time and waiter fields, and
                // every lock or merge flag false.
                ctb.add({table.number, area, QStringLiteral("可用"), table.mode, table.seats, 0, Money().toDb(), Money().toDb(),
                         kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, kBlank, false, false, false, kBlank});
                continue;
            }
            // Opened 10 to 179 minutes, plus 0 to 59 seconds, before m_now; for example 50 and 30
            // give 3630 seconds ago. Shortly after midnight the open date can fall on the previous
            // day.
            const QDateTime opened = m_now.addSecs(-60 * (10 + pick(170)) - pick(60));
            const QString openDate = opened.date().toString(QStringLiteral("yyyy-MM-dd"));
            const Waiter& w = m_waiters[pick(int(m_waiters.size()))];
            Money total;
            // Each line draws any orderable product, so a bill may list the same product twice.
            for (int k = 1; k <= m_scale.linesPerBill; ++k) {
                const int pi = m_orderable[pick(int(m_orderable.size()))];
                const Product& p = m_products[pi];
                const ConsumptionLine l = line(table.number, p, quantityFor(p), openDate);
                total += l.amount;
                // Stock leaves in-memory stock here, so writeStock writes what remains.
                moveStock(pi, l.quantity);
                // The first dishes of a table have reached it already.
                const bool served = k <= m_scale.linesPerBill / 2;
                // 点菜ID is the line number as text, and the returned quantity is zero.
                xfb.add({l.table, l.category, l.product, l.name, l.price.toDb(), l.cost.toDb(), l.quantity, l.ratio,
                         l.amount.toDb(), l.discount.toDb(), l.costAmount.toDb(), l.gross.toDb(), l.net.toDb(), kBlank,
                         yesNoText(l.commission), kOperator, kBlank, QString::number(k), 0.0, yesNoText(l.tracked), kMainWarehouse, openDate, served});
            }
            // Guests run from 1 to the seat count. The table's amount is the sum of its lines.
            ctb.add({table.number, area, QStringLiteral("占用"), table.mode, table.seats, 1 + pick(table.seats), Money().toDb(),
                     total.toDb(), opened.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), kBlank, w.name, kBlank, w.number,
                     openDate, opened.toString(QStringLiteral("HH:mm:ss")), false, false, false, kBlank});
        }
        // Both batches must flush before the transaction commits; any rows left pending would be
        // lost.
        ctb.flush();
        xfb.flush();
    }

    // Each mode has four segments, A to D, each with a used flag, start, end and yuan amount.
    // Segments not given are written as false, blank, blank and zero.
    void writeBillingModes() {
        struct Segment { bool used; const char* start; const char* end; int yuan; };
        auto insertMode = [&](const QString& name, const std::vector<Segment>& s) {
            QVariantList v{name};
            for (int i = 0; i < 4; ++i) v << (i < int(s.size()) && s[i].used);
            for (int i = 0; i < 4; ++i) v << (i < int(s.size()) ? QString::fromLatin1(s[i].start) : kBlank);
            for (int i = 0; i < 4; ++i) v << (i < int(s.size()) ? QString::fromLatin1(s[i].end) : kBlank);
            for (int i = 0; i < 4; ++i) v << (i < int(s.size()) ? Money::fromYuan(s[i].yuan) : Money()).toDb();
            m_db.exec(QStringLiteral("INSERT INTO jflx (name, A, B, C, D, A_S, B_S, C_S, D_S, A_E, B_E, C_E, D_E, AM, BM, CM, DM) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"), v);
        };
        // Three segments cover the day, so segment D stays unused.
        insertMode(QStringLiteral("包间计时"), {{true, "00:00:00", "11:00:00", 20}, {true, "11:00:00", "22:00:00", 40},
                                                 {true, "22:00:00", "24:00:00", 60}});
        insertMode(QStringLiteral("豪华包间计时"), {{true, "00:00:00", "24:00:00", 80}});
    }

    // -- bill lines --

    double quantityFor(const Product& p) {
        // Beer cheaper than 20 yuan comes 2 to 6 at a time; 青岛啤酒 at 10 yuan qualifies, while 红星二锅头
        // at 25 does not.
        if (p.category == u"酒水" && p.price < Money::fromYuan(20)) return 2 + pick(5);   // beer by the round
        // Only tracked drinks come 1 to 4 at a time; untracked jugs such as 鲜榨橙汁 fall through to
        // the default.
        if (p.category == u"饮料" && p.tracked) return 1 + pick(4);
        // Rice and buns, the 主食 items costing 2 yuan or less, come 1 to 4 at a time.
        if (p.category == u"主食" && p.price <= Money::fromYuan(2)) return 1 + pick(4);   // rice, buns
        // All other products: one in ten orders has quantity 2, the rest have 1.
        return pick(10) == 0 ? 2 : 1;
    }

    // Priced the way order entry prices a line; tracked products cost their average price,
    // which here is the catalog cost.
    ConsumptionLine line(const QString& table, const Product& p, double qty, const QString& date) const {
        ConsumptionLine l;
        l.table = table;
        l.category = p.category;
        l.product = p.number;
        l.name = p.name;
        l.price = p.price;
        l.cost = p.cost;
        // Price and cost are set before this call, which is given only the quantity and the
        // product's ratio. Settled bills pass -1 here for a return line.
        l.priceFor(qty, p.ratio);
        l.commission = p.commission;
        l.operatorName = kOperator;
        l.tracked = p.tracked;
        l.warehouse = kMainWarehouse;
        l.saleDate = date;
        return l;
    }

    // A set meal is not tracked itself. Each tracked component drops by the meal count times its
    // quantity per meal, so one 双人套餐 takes two 青岛啤酒.
    void moveStock(int product, double qty) {
        Product& p = m_products[product];
        if (p.tracked) p.stock -= qty;
        for (const auto& [part, perMeal] : p.parts)
            if (m_products[part].tracked) m_products[part].stock -= qty * perMeal;
    }

    // -- history --

    void writeSettledBills() {
        const int n = m_scale.settledBills;
        // With no settled bills nothing is written and progress is never reported.
        if (n <= 0) return;
        BatchInsert zdb(m_db, QStringLiteral("zdb"),
                        {QStringLiteral("结账单号"), QStringLiteral("餐台编号"), QStringLiteral("会员编号"), QStringLiteral("宾客姓名"),
                         QStringLiteral("消费日期"), QStringLiteral("消费时间"), QStringLiteral("结算日期"), QStringLiteral("结算时间"),
                         QStringLiteral("最低消费差额"), QStringLiteral("消费金额"), QStringLiteral("优惠金额"),
                         QStringLiteral("应收金额"), QStringLiteral("实收金额"),
                         QStringLiteral("结账方式"), QStringLiteral("宾客人数"), QStringLiteral("结账状态"), QStringLiteral("是否开发票"),
                         QStringLiteral("服务员工"), QStringLiteral("操作员"), QStringLiteral("备注"), QStringLiteral("员工编号"),
                         QStringLiteral("提成金额"), QStringLiteral("成本金额"), QStringLiteral("毛盈利"), QStringLiteral("净盈利"),
                         QStringLiteral("所属区域"), QStringLiteral("JB")});
        BatchInsert zdxx(m_db, QStringLiteral("zdxx"),
                         {QStringLiteral("结账单号"), QStringLiteral("餐台编号"), QStringLiteral("商品类别"), QStringLiteral("商品编号"),
                          QStringLiteral("商品名称"), QStringLiteral("销售单价"), QStringLiteral("成本单价"), QStringLiteral("消费数量"),
                          QStringLiteral("打折比例"), QStringLiteral("消费金额"), QStringLiteral("优惠金额"), QStringLiteral("成本金额"),
                          QStringLiteral("毛盈利"), QStringLiteral("净盈利"), QStringLiteral("是否提成"), QStringLiteral("操作员"),
                          QStringLiteral("点菜ID"), QStringLiteral("是否计算"), QStringLiteral("仓库名称"), QStringLiteral("销售日期"),
                          QStringLiteral("商品状态"), QStringLiteral("退单数量"), QStringLiteral("退单备注")});
        BatchInsert tcb(m_db, QStringLiteral("tcb"),
                        {QStringLiteral("员工编号"), QStringLiteral("员工姓名"), QStringLiteral("结账单号"), QStringLiteral("结账日期"),
                         QStringLiteral("结账时间"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("销售数量"),
                         QStringLiteral("提成金额")});

        // Columns left out keep their defaults: no room charge, voucher or write-off on any of
        // these bills. One bill in 30 has a line partly sent back (its return line beside it);
        // one in 100 is still owed (挂账). Bills run in date order over the days up to
        // yesterday; serials restart every day.
        const int days = qMax(1, m_scale.historyDays);
        // Bills start this many days back and end yesterday.
        const QDate first = m_today.addDays(-days);
        QDate lastDate;
        int serial = 0;
        // Progress is reported about a hundred times; for 1000 bills, every 10th bill.
        const int step = qMax(1, n / 100);
        for (int b = 0; b < n; ++b) {
            if (m_progress && b % step == 0) m_progress(b, n);
            // Dates never go backward across bills. For 1000 bills over 365 days, bill 0 falls on
            // first and bill 999 on first + 364, which is yesterday. qint64 keeps b × days from
            // overflowing at a million bills over ten years.
            const QDate date = first.addDays(qint64(b) * days / n);
            // Because dates never go backward, a new date always restarts the serial at 1.
            serial = date == lastDate ? serial + 1 : 1;
            lastDate = date;
            const QString dateText = date.toString(QStringLiteral("yyyy-MM-dd"));
            // "JZ", then the date as eight digits, then the serial padded to four digits; the
            // third bill of a day ends in 0003.
            const QString billNo = QStringLiteral("JZ") + date.toString(QStringLiteral("yyyyMMdd")) +
                                   QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
            const DiningTable& table = m_tables[pick(int(m_tables.size()))];
            const Area& area = m_areas[table.area];
            const Waiter& w = m_waiters[pick(int(m_waiters.size()))];
            // Opening falls between 11:00:00 and 20:59:59. Settlement comes 30 minutes to about
            // 2.5 hours later, at most 23:29:58, so both times stay within the same day.
            const int openedAt = 11 * 3600 + pick(10 * 3600);
            const int settledAt = openedAt + 1800 + pick(2 * 3600);
            const QString openTime = QTime::fromMSecsSinceStartOfDay(openedAt * 1000).toString(QStringLiteral("HH:mm:ss"));
            const QString settleTime = QTime::fromMSecsSinceStartOfDay(settledAt * 1000).toString(QStringLiteral("HH:mm:ss"));

            Money amount, discount, cost, gross, net, commission;
            // Between 2 and maxLinesPerBill lines; with 18 that is 2 to 18. qMax keeps the bound
            // at least 1 when the maximum is 2.
            const int lines = 2 + pick(qMax(1, m_scale.maxLinesPerBill - 1));
            const bool withReturn = pick(30) == 0;
            // The return line, if any, is added after the ordinary lines.
            for (int k = 1; k <= lines + (withReturn ? 1 : 0); ++k) {
                const bool returnLine = k > lines;
                const int pi = returnLine ? m_firstPick : m_orderable[pick(int(m_orderable.size()))];
                if (k == 1) m_firstPick = pi;
                const Product& p = m_products[pi];
                const ConsumptionLine l = line(table.number, p, returnLine ? -1.0 : quantityFor(p), dateText);
                amount += l.amount;
                discount += l.discount;
                cost += l.costAmount;
                gross += l.gross;
                net += l.net;
                // A return line has quantity -1, so its amounts subtract from the bill totals. The
                // first line records 1 returned when the bill has a return.
                zdxx.add({billNo, l.table, l.category, l.product, l.name, l.price.toDb(), l.cost.toDb(), l.quantity, l.ratio,
                          l.amount.toDb(), l.discount.toDb(), l.costAmount.toDb(), l.gross.toDb(), l.net.toDb(), yesNoText(l.commission),
                          kOperator, QString::number(k), yesNoText(l.tracked), kMainWarehouse, dateText,
                          returnLine ? QStringLiteral("退单") : kBlank, k == 1 && withReturn ? 1.0 : 0.0,
                          returnLine ? QStringLiteral("上错菜") : kBlank});
                // Returned lines earn no commission.
                if (returnLine) continue;
                // Commission as checkout books it: per unit, the 当班员工 row for the bill's waiter.
                if (!p.commission) continue;
                // Commission is per unit times quantity. Two bottles of 五粮液 give the waiter 2 × 20
                // yuan and employees 002 and 003 2 × 10 yuan each, adding 80 yuan to the bill's
                // commission.
                for (const Commission& c : m_commissions.value(pi)) {
                    const bool duty = c.employee == kDutyNumber;
                    const Money earned = c.amount.times(l.quantity);
                    commission += earned;
                    tcb.add({duty ? w.number : c.employee, duty ? w.name : c.name, billNo, dateText, settleTime, p.number, p.name,
                             l.quantity, earned.toDb()});
                }
            }
            // The area's minimum consumption tops the bill up.
            const Money shortfall = area.minimum > amount ? area.minimum - amount : Money();
            const Money due = amount + shortfall;
            // One bill in a hundred is owed. It records nothing received and the owed method and
            // status. Settled bills are paid cash 65 % of the time and by card otherwise. A braced
            // list evaluates left to right, so the draws below always happen in the same order.
            const bool owed = pick(100) == 0;
            zdb.add({billNo, table.number, kWalkIn, kWalkIn, dateText, openTime, dateText, settleTime,
                     shortfall.toDb(), amount.toDb(), discount.toDb(), due.toDb(), owed ? Money().toDb() : due.toDb(),
                     owed ? QStringLiteral("挂账") : pick(100) < 65 ? QStringLiteral("现金") : QStringLiteral("刷卡"),
                     1 + pick(table.seats), owed ? QStringLiteral("未结账单") : QStringLiteral("已结账单"),
                     pick(10) == 0 ? kYes : kNo, w.name, kOperator, kBlank, w.number,
                     commission.toDb(), cost.toDb(), gross.toDb(), net.toDb(), area.name, true});
        }
        // All three batches flush before returning, so every row reaches the store before the
        // transaction commits.
        zdb.flush();
        zdxx.flush();
        tcb.flush();
        if (m_progress) m_progress(n, n);
    }

    int m_firstPick = 0;         // the product of a bill's first line, which a return sends back
    Database& m_db;
    // A copy, so the scale need not outlive the call.
    const DemoScale m_scale;
    // A reference to the caller's callback; it is empty-checked before each call.
    const DemoProgress& m_progress;
    QRandomGenerator m_rng;      // fixed seed: the same restaurant every time
    const QDateTime m_now;
    const QDate m_today;
    std::vector<Product> m_products;
    // Name to index in m_products, used to resolve set-meal parts and commissions.
    QHash<QString, int> m_byName;
    std::vector<int> m_orderable;
    // Keyed by product index; each list keeps the order of kCommissions.
    QHash<int, std::vector<Commission>> m_commissions;
    std::vector<Area> m_areas;
    std::vector<DiningTable> m_tables;
    std::vector<Waiter> m_waiters;
};

// ---- the big store ------------------------------------------------------------------------

const Piece kStyles[] = {
    {u"招牌", "ZP"}, {u"特色", "TS"}, {u"秘制", "MZ"}, {u"农家", "NJ"}, {u"川味", "CW"}, {u"粤式", "YS"},
    {u"湘味", "XW"}, {u"鲁式", "LS"}, {u"江南", "JN"}, {u"西北", "XB"}, {u"东北", "DB"}, {u"潮汕", "CS"},
    {u"砂锅", "SG"}, {u"石锅", "SG"}, {u"铁锅", "TG"}, {u"老坛", "LT"}, {u"私房", "SF"}, {u"宫廷", "GT"},
    {u"风味", "FW"}, {u"乡村", "XC"}, {u"金牌", "JP"}, {u"经典", "JD"}, {u"滋补", "ZB"}, {u"养生", "YS"},
};
// 18 brands times 10 drink kinds give 180 names per round.
const Piece kBrands[] = {
    {u"青岛", "QD"}, {u"雪花", "XH"}, {u"燕京", "YJ"}, {u"珠江", "ZJ"}, {u"哈尔滨", "HEB"}, {u"崂山", "LS"},
    {u"汇源", "HY"}, {u"统一", "TY"}, {u"康师傅", "KSF"}, {u"农夫", "NF"}, {u"椰树", "YS"}, {u"加多宝", "JDB"},
    {u"茅台", "MT"}, {u"汾酒", "FJ"}, {u"泸州", "LZ"}, {u"古越", "GY"}, {u"张裕", "ZY"}, {u"长城", "CC"},
};
// A drink kind, its category and unit, and its price range in yuan.
struct DrinkKind { Piece piece; const char16_t* category; const char16_t* unit; int low, high; };
// The low and high prices are inclusive whole yuan.
const DrinkKind kDrinkKinds[] = {
    {{u"啤酒", "PJ"}, u"酒水", u"瓶", 6, 20},     {{u"黑啤", "HP"}, u"酒水", u"瓶", 10, 30},
    {{u"白酒", "BJ"}, u"酒水", u"瓶", 30, 600},   {{u"黄酒", "HJ"}, u"酒水", u"瓶", 20, 120},
    {{u"干红", "GH"}, u"酒水", u"瓶", 60, 400},   {{u"果汁", "GZ"}, u"饮料", u"瓶", 6, 30},
    {{u"凉茶", "LC"}, u"饮料", u"听", 5, 10},     {{u"奶茶", "NC"}, u"饮料", u"杯", 8, 25},
    {{u"矿泉水", "KQS"}, u"饮料", u"瓶", 2, 8},   {{u"苏打水", "SDS"}, u"饮料", u"瓶", 4, 12},
};
// Staples and soups: style + ingredient + one of these.
const Piece kStaples[] = {
    {u"炒饭", "CF"}, {u"炒面", "CM"}, {u"水饺", "SJ"}, {u"馄饨", "HT"}, {u"米线", "MX"}, {u"拉面", "LM"},
};
// Three endings; soups draw style × ingredient × ending from these.
const Piece kSoups[] = {{u"汤", "T"}, {u"羹", "G"}, {u"煲", "B"}};
const Piece kSupplies[] = {
    {u"纸巾", "ZJ"}, {u"牙签", "YQ"}, {u"打包盒", "DBH"}, {u"湿巾", "SJ"}, {u"保鲜膜", "BXM"}, {u"吸管", "XG"},
};
// Meal kinds combined with kSetMealWord; every generated set meal also gets a round suffix.
const Piece kMealKinds[] = {
    {u"商务", "SW"}, {u"家庭", "JT"}, {u"情侣", "QL"}, {u"单人", "DR"}, {u"双人", "SR"}, {u"四人", "SR"},
    {u"豪华", "HH"}, {u"经济", "JJ"},
};
const Piece kSetMealWord = {u"套餐", "TC"};
const Piece kSurnames[] = {
    {u"王", "W"}, {u"李", "L"}, {u"张", "Z"}, {u"刘", "L"}, {u"陈", "C"}, {u"杨", "Y"}, {u"赵", "Z"}, {u"黄", "H"},
    {u"周", "Z"}, {u"吴", "W"}, {u"徐", "X"}, {u"孙", "S"}, {u"胡", "H"}, {u"朱", "Z"}, {u"高", "G"}, {u"林", "L"},
};
// A member's name is one surname plus one of these, so names repeat freely.
const char16_t* const kGivenNames[] = {u"伟", u"芳", u"娜", u"敏", u"静", u"丽", u"强", u"磊", u"军", u"洋",
                                       u"勇", u"艳", u"杰", u"娟", u"涛", u"明", u"超", u"秀英", u"华", u"建国"};

// Stock of the generated products is held in 总仓库, the default station warehouse.
class BigCatalogBuilder {
public:
    // The seed differs from DemoBuilder's. The totals given are the targets, not the number of
    // rows to add.
    BigCatalogBuilder(Database& db, int products, int members)
        : m_db(db), m_products(products), m_members(members), m_rng(20240601), m_today(now().date()) {}

    // Masters come first, because writeMembers picks member types that ensureMasters loads.
    void run() {
        ensureMasters();
        writeProducts();
        writeMembers();
    }

private:
    int pick(int n) { return n <= 1 ? 0 : int(m_rng.bounded(quint32(n))); }
    qint64 nextNumber(const QString& table, const QString& column) {
        // Next number is one above the highest value of the column as converted by numericValue.
        // An empty table gives 1.
        const QVariant max = m_db.scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(m_db.numericValue(column), table));
        return max.isNull() ? 1 : max.toLongLong() + 1;
    }

    void ensureMasters() {
        // Inserts a master value only when no row holds it yet, so running this again adds no
        // duplicates.
        auto ensure = [&](const QString& table, const QString& column, const QString& value) {
            if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, column), {value}).toInt() == 0)
                m_db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(table, column), {value});
        };
        for (const char16_t* c : kCategories) ensure(QStringLiteral("splb"), QStringLiteral("商品类别"), str(c));
        for (const char16_t* u : kUnits) ensure(QStringLiteral("dwb"), QStringLiteral("商品单位"), str(u));
        // 杯 is used by the milk-tea drink kind but is missing from kUnits.
        ensure(QStringLiteral("dwb"), QStringLiteral("商品单位"), QStringLiteral("杯"));
        // Member types are seeded only into an empty table; types already there are kept as they
        // are.
        if (m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM hydj")).toInt() == 0)
            for (const MemberTypeDef& t : kMemberTypes)
                m_db.exec(QStringLiteral("INSERT INTO hydj (会员类型, 打折比率, 初始积分) VALUES (?, ?, ?)"), {str(t.name), t.ratio, t.points});
        // Read in ID order; writeMembers picks from this list, and the seeding above means it is
        // not empty.
        for (const Row r : m_db.query(QStringLiteral("SELECT 会员类型 FROM hydj ORDER BY ID"))) m_memberTypes << r.text(tbl::hydj::memberType);
    }

    // A name not used yet: the pieces, then a numeral and 号 for every round after the first.
    bool nameFor(const QList<const Piece*>& pieces, qint64 round, QString& name, QString& code) {
        name.clear();
        code.clear();
        for (const Piece* p : pieces) {
            name += str(p->text);
            code += QString::fromLatin1(p->pinyin);
        }
        if (round > 0) {
            for (const QChar digit : QString::number(round)) {
                const Piece& d = kDigits[digit.unicode() - '0'];
                name += str(d.text);
                code += QString::fromLatin1(d.pinyin);
            }
            name += QStringLiteral("号");
            code += QLatin1Char('H');
        }
        if (m_names.contains(name)) return false;
        m_names.insert(name);
        return true;
    }

    void writeProducts() {
        const qint64 have = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM spb")).toLongLong();
        // Nothing is added when the store already holds the requested number of products.
        if (m_products <= have) return;
        // Existing names are loaded so that no generated name repeats one in the store, the fixed
        // demo products included.
        for (const Row r : m_db.query(QStringLiteral("SELECT 商品名称 FROM spb"))) m_names.insert(r.text(tbl::spb::productName));
        qint64 number = nextNumber(QStringLiteral("spb"), QStringLiteral("商品编号"));

        const QStringList stockHead{QStringLiteral("商品类型"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
                                    QStringLiteral("商品简拼"), QStringLiteral("商品单位"), QStringLiteral("商品单价"),
                                    QStringLiteral("库存数量")};
        BatchInsert spb(m_db, QStringLiteral("spb"),
                        {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品简拼"), QStringLiteral("商品类别"),
                         QStringLiteral("商品单位"), QStringLiteral("成本单价"), QStringLiteral("销售单价"), QStringLiteral("是否计算"),
                         QStringLiteral("是否提成"), QStringLiteral("报警库存"), QStringLiteral("是否打折"), QStringLiteral("打折比例"),
                         QStringLiteral("编号类型")});
        BatchInsert kcb(m_db, QStringLiteral("kcb"), stockHead + QStringList{QStringLiteral("库存金额")});
        BatchInsert kcbxx(m_db, QStringLiteral("kcbxx"), stockHead + QStringList{QStringLiteral("仓库名称")});
        BatchInsert tccf(m_db, QStringLiteral("tccf"),
                         {QStringLiteral("套餐编号"), QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("商品单位"),
                          QStringLiteral("成本单价"), QStringLiteral("销售单价"), QStringLiteral("数量"), QStringLiteral("是否计算")});

        const int ns = int(std::size(kStyles)), nc = int(std::size(kCookings)), ni = int(std::size(kIngredients));
        const int nb = int(std::size(kBrands)), nk = int(std::size(kDrinkKinds)), nm = int(std::size(kMealKinds));
        const int nu = int(std::size(kSupplies));
        qint64 dishes = 0, drinks = 0, supplies = 0, meals = 0, staples = 0, soups = 0;
        std::vector<Product> recentDishes, recentDrinks;   // set meals are made of these

        // k counts products added, and the new number is the next free number plus k.
        for (qint64 k = 0; have + k < m_products; ++k) {
            Product p;
            p.number = QString::number(number + k);
            // Per 1 000 products: 150 drinks, 10 consumables, 60 staples, 60 soups, 2 set
            // meals, the rest dishes.
            const int slot = int(k % 1000);
            if (slot % 500 == 499 && !recentDishes.empty() && !recentDrinks.empty()) {
                // The meal counter keeps rising across calls, so a name that was rejected is never
                // tried again.
                for (;;) {
                    const qint64 c = meals++;
                    if (nameFor({&kMealKinds[c % nm], &kSetMealWord}, c / nm + 1, p.name, p.pinyin)) break;
                }
                p.category = kSetMeal;
                p.unit = QStringLiteral("套");
                std::vector<std::pair<const Product*, double>> parts;
                // Two to four dishes, one of each, taken from the recent pool; a dish may be
                // picked twice.
                for (int d = 0; d < 2 + pick(3); ++d) parts.push_back({&recentDishes[size_t(pick(int(recentDishes.size())))], 1});
                parts.push_back({&recentDrinks[size_t(pick(int(recentDrinks.size())))], double(1 + pick(4))});
                // The pointers point into the recent pools. They stay valid because nothing is
                // added to a pool until this product is finished.
                for (const auto& [c, qty] : parts) {
                    p.price += c->price.times(qty);
                    p.cost += c->cost.times(qty);
                    tccf.add({p.number, c->number, c->name, c->unit, c->cost.toDb(), c->price.toDb(), qty, c->tracked ? kYes : kNo});
                }
            } else if (slot % 100 < 15) {
                for (;;) {
                    const qint64 c = drinks++;
                    const int within = int(c % (nb * nk));
                    if (nameFor({&kBrands[within % nb], &kDrinkKinds[within / nb].piece}, c / (nb * nk), p.name, p.pinyin)) {
                        const DrinkKind& kind = kDrinkKinds[within / nb];
                        p.category = str(kind.category);
                        p.unit = str(kind.unit);
                        p.price = Money::fromYuan(kind.low + pick(kind.high - kind.low + 1));
                        break;
                    }
                }
                // Cost is 40 to 60 % of the price, truncated to the fen; 8 yuan at 47 % gives 3.76
                // yuan.
                p.cost = Money::fromRaw(p.price.raw() * (40 + pick(21)) / 100 / 100 * 100);
                p.tracked = true;
                p.alarm = 12;
                p.stock = 24 + pick(480);
            } else if (slot % 100 == 15) {
                for (;;) {
                    const qint64 c = supplies++;
                    if (nameFor({&kSupplies[c % nu]}, c / nu + 1, p.name, p.pinyin)) break;
                }
                p.category = kConsumable;
                p.unit = QStringLiteral("包");
                p.cost = Money::fromYuan(2 + pick(20));
                p.tracked = true;
                p.alarm = 5;
                p.stock = 10 + pick(200);
            } else if (slot % 100 >= 20 && slot % 100 < 32) {
                const bool soup = slot % 100 >= 26;
                const Piece* endings = soup ? kSoups : kStaples;
                const int ne = soup ? int(std::size(kSoups)) : int(std::size(kStaples));
                for (;;) {
                    const qint64 c = soup ? soups++ : staples++;
                    const int within = int(c % (ns * ni * ne));
                    if (nameFor({&kStyles[within % ns], &kIngredients[(within / ns) % ni], &endings[within / (ns * ni)]},
                                c / (ns * ni * ne), p.name, p.pinyin))
                        break;
                }
                p.category = soup ? QStringLiteral("汤羹") : QStringLiteral("主食");
                p.unit = soup ? QStringLiteral("例") : QStringLiteral("碗");
                // The price is 12 to 48 yuan, and the cost 25 to 40 % of it, to the jiao.
                p.price = Money::fromYuan(12 + pick(37));
                p.cost = Money::fromRaw(p.price.raw() * (25 + pick(16)) / 100 / 1000 * 1000);
            } else {
                // There are 24 × 20 × 24 = 11520 dish names per round. As in DemoBuilder, the
                // ingredient index is shifted by the cooking index.
                for (;;) {
                    const qint64 c = dishes++;
                    const int within = int(c % (ns * nc * ni));
                    const Piece& style = kStyles[within % ns];
                    const Piece& cook = kCookings[(within / ns) % nc];
                    const Piece& ingr = kIngredients[(within / (ns * nc) + (within / ns) % nc) % ni];
                    if (!nameFor({&style, &cook, &ingr}, c / (ns * nc * ni), p.name, p.pinyin)) continue;
                    const QString ingredient = str(ingr.text);
                    // 鱼 or 虾 makes seafood; 菜 or 豆, as in 花菜, 青菜, 豆腐 or 豆角, makes a cold dish; all
                    // others make hot dishes.
                    p.category = ingredient.contains(u'鱼') || ingredient.contains(u'虾') ? QStringLiteral("海鲜")
                                 : ingredient.contains(u'菜') || ingredient.contains(u'豆') ? QStringLiteral("凉菜")
                                                                                           : QStringLiteral("热菜");
                    break;
                }
                p.unit = pick(3) ? QStringLiteral("份") : QStringLiteral("盘");
                p.price = Money::fromYuan(18 + pick(71));
                p.cost = Money::fromRaw(p.price.raw() * (30 + pick(16)) / 100 / 1000 * 1000);
                // One dish in twenty is discounted to 0.9.
                if (pick(20) == 0) p.ratio = 0.9;
            }
            // Generated products never carry commission.
            spb.add({p.number, p.name, p.pinyin, p.category, p.unit, p.cost.toDb(), p.price.toDb(), p.tracked ? kYes : kNo,
                     kNo, p.alarm, p.ratio < 1 ? kYes : kNo, p.ratio, QStringLiteral("*")});
            if (p.tracked) {
                kcb.add({p.category, p.number, p.name, p.pinyin, p.unit, p.cost.toDb(), p.stock, p.cost.times(p.stock).toDb()});
                kcbxx.add({p.category, p.number, p.name, p.pinyin, p.unit, p.cost.toDb(), p.stock, kMainWarehouse});
            }
            // A set meal takes its parts from the last few hundred products.
            if (p.isSetMeal() || p.category == kConsumable) continue;
            // Tracked products that reach this point are drinks. Each pool keeps 200 copies; once
            // full, each new product replaces a random entry.
            std::vector<Product>& recent = p.tracked ? recentDrinks : recentDishes;
            if (recent.size() < 200) recent.push_back(p);
            else recent[size_t(pick(200))] = p;
        }
        spb.flush();
        kcb.flush();
        kcbxx.flush();
        tccf.flush();
        // Runs after the product batch is flushed, like its call in the demo catalog.
        FillShortCodeVariants(m_db);
    }

    void writeMembers() {
        const qint64 have = m_db.scalar(QStringLiteral("SELECT COUNT(*) FROM hyb")).toLongLong();
        // Nothing is added when the store already holds the requested number of members.
        if (m_members <= have) return;
        // Numbers start at least at 10000, above the demo's 8001–8006.
        const qint64 first = qMax<qint64>(10000, nextNumber(QStringLiteral("hyb"), QStringLiteral("会员编号")));
        BatchInsert hyb(m_db, QStringLiteral("hyb"),
                        {QStringLiteral("密码"), QStringLiteral("会员编号"), QStringLiteral("会员姓名"), QStringLiteral("会员性别"),
                         QStringLiteral("会员生日"), QStringLiteral("联系电话"), QStringLiteral("启动失效日期"), QStringLiteral("登记日期"),
                         QStringLiteral("失效日期"), QStringLiteral("卡类型"), QStringLiteral("会员类型"), QStringLiteral("当前积分"),
                         QStringLiteral("累计消费金额"), QStringLiteral("存储卡余额"), QStringLiteral("当前状态"),
                         QStringLiteral("是否使用密码")});
        BatchInsert czb(m_db, QStringLiteral("czb"),
                        {QStringLiteral("会员编号"), QStringLiteral("会员姓名"), QStringLiteral("充值金额"), QStringLiteral("奖励金额"),
                         QStringLiteral("奖励积分"), QStringLiteral("充值日期"), QStringLiteral("操作员"), QStringLiteral("JB")});
        const QString fmt = QStringLiteral("yyyy-MM-dd");
        const int nsur = int(std::size(kSurnames)), ngiven = int(std::size(kGivenNames));
        // Card passwords are stored hashed; hashing is slow by design, so the generated
        // members draw from a small pool of passwords hashed once each.
        QStringList hashedPool;
        for (int i = 0; i < 8; ++i) hashedPool << password::hash(QStringLiteral("%1").arg(pick(1000000), 6, 10, QLatin1Char('0')));
        for (qint64 k = 0; have + k < m_members; ++k) {
            const QString number = QString::number(first + k);
            const QString name = str(kSurnames[pick(nsur)].text) + str(kGivenNames[pick(ngiven)]);
            const bool stored = pick(10) < 3;
            const bool expires = pick(10) < 4;
            // One member in five gets a password hash from the pool; all others have none.
            const QString password = pick(5) == 0 ? hashedPool.at(pick(int(hashedPool.size()))) : kBlank;
            // Registered 1 to 1500 days ago; top-up rows carry the same date.
            const QString registered = m_today.addDays(-1 - pick(1500)).toString(fmt);
            const Money spent = Money::fromYuan(pick(20000));
            const Money balance = stored ? Money::fromYuan(pick(3000)) : Money();
            // Days run only to 28, so every month gives a valid birthday. The phone is 139
            // followed by the member number padded to 8 digits, so 10000 gives 13900010000. A
            // braced list evaluates left to right, so the order of draws is fixed.
            hyb.add({password, number, name, pick(2) ? QStringLiteral("男") : QStringLiteral("女"),
                     QDate(1950 + pick(55), 1 + pick(12), 1 + pick(28)).toString(fmt),
                     QStringLiteral("139%1").arg(first + k, 8, 10, QLatin1Char('0')), expires ? kYes : kNo, registered,
                     expires ? m_today.addDays(1 + pick(1000)).toString(fmt) : kBlank,
                     stored ? QStringLiteral("存储卡") : QStringLiteral("折扣卡"), m_memberTypes.at(pick(int(m_memberTypes.size()))),
                     pick(3000), spent.toDb(), balance.toDb(), QStringLiteral("可用"), password.isEmpty() ? kNo : kYes});
            // As with the demo members, a stored-value card gets a top-up of balance plus
            // spending.
            if (stored)
                czb.add({number, name, (balance + spent).toDb(), Money().toDb(), 0, registered, kOperator, true});
        }
        hyb.flush();
        czb.flush();
    }

    Database& m_db;
    const int m_products, m_members;
    QRandomGenerator m_rng;
    const QDate m_today;
    QSet<QString> m_names;
    QStringList m_memberTypes;
};

} // namespace

// Two years give 200,000 settled bills over 730 days with up to 18 lines each; the other fields
// keep their DemoScale defaults.
DemoScale HistoryScale(int years) {
    DemoScale s;
    s.settledBills = 100000 * years;
    s.historyDays = 365 * years;
    s.maxLinesPerBill = 18;
    return s;
}

DemoRequest ParseDemoRequest(const QStringList& arguments) {
    DemoRequest r;
    // Index 0 is the program name, and a missing flag gives -1. Only a positive index turns on
    // history mode, and history mode implies the demo.
    const qsizetype at = arguments.indexOf(QStringLiteral("--history"));
    r.history = at > 0;
    r.wanted = r.history || arguments.contains(QStringLiteral("--demo"));
    if (!r.history) return r;
    bool ok = false;
    // A missing year argument yields an empty string, which toInt rejects, so it gets the same
    // error as an out-of-range year. The scale is set only on success.
    const int years = arguments.value(at + 1).toInt(&ok);
    if (!ok || years < 1 || years > 10) r.error = QStringLiteral("--history 需要 1 到 10 之间的年数");
    else r.scale = HistoryScale(years);
    return r;
}

// True only when both the dining-table and product tables are empty.
bool CanFillDemoRestaurant(Database& db) {
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM ctb")).toLongLong() == 0 &&
           db.scalar(QStringLiteral("SELECT COUNT(*) FROM spb")).toLongLong() == 0;
}

void FillDemoRestaurant(Database& db, const DemoScale& scale, const DemoProgress& progress) {
    // Checked before the transaction opens, so a bad scale writes nothing.
    if (scale.tables < 1 || scale.extraProducts < 0 || scale.openBills < 0 || scale.linesPerBill < 0 || scale.settledBills < 0 ||
        scale.historyDays < 1 || scale.maxLinesPerBill < 2)
        throw DbError(QStringLiteral("演示数据的规模不正确"));
    // Without this rule, open-bill slots could land on the same table.
    if (scale.openBills > scale.tables)
        throw DbError(QStringLiteral("开台数不能多于餐台数"));
    if (!CanFillDemoRestaurant(db))
        throw DbError(kStoreInUseForDemo);
    // commit is reached only when run returns; an exception leaves the transaction uncommitted.
    Transaction tx(db);
    DemoBuilder(db, scale, progress).run();
    tx.commit();
}

// No emptiness check here: existing rows count toward the totals, and only the difference is
// added.
void FillBigCatalog(Database& db, int products, int members) {
    if (products < 0 || members < 0) throw DbError(QStringLiteral("演示数据的规模不正确"));
    Transaction tx(db);
    BigCatalogBuilder(db, products, members).run();
    tx.commit();
}

} // namespace kw
