#include "data/schema.h"

#include <functional>
#include <utility>
#include <vector>
#include "data/database.h"
#include "data/password.h"

// Column order is part of the contract: many screens read and write rows by 0-based position
// and grids show the column names as headers. Never reorder, only append.
//
// Names chosen here for columns that no screen addresses by name:
//   czydlxx  操作员编号, 操作员姓名, 登录时间
//   jzqzsz   取整状态, 取整方式
//   mlsz     抹零状态, 抹零金额
//   jfsz     积分状态, 积分单位
//   jfdh     商品编号, 商品名称, 所需积分   (no screen uses its rows)
//   qyb, splb, dwb  ID (column 0, auto-numbered, never read or written)
//   xfb      备用 (position 22, keeps 上菜状态 at 23)
//   zdb      the by-name columns fill positions 5, 7–11, 13, 14, 16, 17, 19 and 23 onward

namespace kw::schema {

namespace {

// The few type spellings that differ between the engines.
struct Types {
    QString real;      // quantities and ratios
    QString boolFalse; // yes/no column starting False
    QString key;       // auto-numbered key
};

Types typesFor(const Database& db) {
    const bool pg = db.isPostgres();
    return {pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL"),
            pg ? QStringLiteral("BOOLEAN DEFAULT FALSE") : QStringLiteral("BOOLEAN DEFAULT 0"),
            db.autoKey()};
}

using Column = std::pair<const char16_t*, QString>;
struct Table {
    const char16_t* name;
    std::vector<Column> columns;
};

// The 22 rights of an operator, in table order (czyh positions 4–25).
const char16_t* const kRights[] = {
    u"宾客开单", u"宾客退单", u"宾客结账", u"增加消费", u"宾客赠菜", u"宾客退菜", u"菜品转台", u"账单合并",
    u"账单拆分", u"宾客换台", u"预订管理", u"宾客消费查询", u"商品销售查询", u"宾客退单查询", u"挂单查询",
    u"账单查询", u"营业统计", u"系统管理", u"物品管理", u"会员管理", u"数据维护", u"餐台停用及恢复"};

std::vector<Table> mainTables(const Types& ty) {
    // Money is an integer of ten-thousandths of a yuan; an unwritten amount reads as zero.
    const QString T = QStringLiteral("TEXT");
    const QString E = QStringLiteral("TEXT DEFAULT ''");
    const QString No = QStringLiteral("TEXT DEFAULT '否'");       // 是/否 held as text
    const QString Star = QStringLiteral("TEXT DEFAULT '*'");     // optional document text
    const QString M = QStringLiteral("BIGINT DEFAULT 0");
    const QString I = QStringLiteral("INTEGER");
    const QString I0 = QStringLiteral("INTEGER DEFAULT 0");
    const QString R = ty.real;
    const QString R0 = ty.real + QStringLiteral(" DEFAULT 0");
    const QString B = ty.boolFalse;

    std::vector<Table> t;

    // ---- operators and settings ----
    {
        Table czyh{u"czyh", {{u"操作员编号", T}, {u"操作员姓名", T}, {u"操作员密码", T},
                             {u"操作员状态", QStringLiteral("TEXT DEFAULT '可用'")}}};
        for (const char16_t* r : kRights) czyh.columns.push_back({r, B});
        t.push_back(std::move(czyh));
    }
    t.push_back({u"czydlxx", {{u"操作员编号", T}, {u"操作员姓名", T}, {u"登录时间", T}}});
    t.push_back({u"jzqzsz", {{u"取整状态", T}, {u"取整方式", T}}});
    t.push_back({u"mlsz", {{u"抹零状态", T}, {u"抹零金额", M}}});
    t.push_back({u"jfsz", {{u"积分状态", T}, {u"积分单位", I0}}});
    t.push_back({u"jfdh", {{u"商品编号", T}, {u"商品名称", T}, {u"所需积分", I0}}});

    // ---- service ----
    // A row inserted with only its number is a free table: the state checkout writes back.
    t.push_back({u"ctb", {
        {u"餐台编号", T}, {u"餐台区域", E}, {u"餐台状态", QStringLiteral("TEXT DEFAULT '可用'")},
        {u"计费方式", QStringLiteral("TEXT DEFAULT '房台免费'")}, {u"座位数", I0}, {u"宾客人数", I0},
        {u"预订押金", M}, {u"消费金额", M}, {u"开台时间", E}, {u"占用时间", E}, {u"服务员", E},
        {u"备注", E}, {u"员工编号", E}, {u"开台日期", E}, {u"开台时刻", E}, {u"操作锁定", B},
        {u"合并状态", B}, {u"主台", B}, {u"主台编号", E}}});
    t.push_back({u"qyb", {{u"ID", ty.key}, {u"区域名称", T}, {u"最低消费", M}}});
    t.push_back({u"xfb", {
        {u"餐台编号", T}, {u"商品类别", T}, {u"商品编号", T}, {u"商品名称", T}, {u"商品单价", M},
        {u"成本单价", M}, {u"消费数量", R0}, {u"打折比例", QStringLiteral("%1 DEFAULT 1").arg(R)},
        {u"消费金额", M}, {u"优惠金额", M}, {u"成本金额", M}, {u"毛盈利", M}, {u"净盈利", M},
        {u"商品状态", E}, {u"是否提成", No}, {u"操作员", T}, {u"退单备注", T}, {u"点菜ID", T},
        {u"退单数量", R0}, {u"是否计算", No}, {u"仓库名称", T}, {u"销售日期", T}, {u"备用", T},
        {u"上菜状态", B}}});
    t.push_back({u"zdb", {
        {u"结账单号", T}, {u"餐台编号", T}, {u"会员编号", T}, {u"宾客姓名", T}, {u"消费日期", T},
        {u"消费时间", T}, {u"结算日期", T}, {u"结算时间", T}, {u"房间费", M}, {u"最低消费差额", M},
        {u"消费金额", M}, {u"优惠金额", M}, {u"应收金额", M}, {u"代金券", M}, {u"抹零金额", M},
        {u"实收金额", M}, {u"结账方式", T}, {u"宾客人数", I0}, {u"结账状态", T}, {u"是否开发票", No},
        {u"服务员工", T}, {u"操作员", T}, {u"备注", T}, {u"员工编号", T}, {u"提成金额", M},
        {u"成本金额", M}, {u"毛盈利", M}, {u"净盈利", M}, {u"所属区域", T}, {u"JB", B}}});
    // The xfb lines of a bill behind its number; position 5 is named 销售单价.
    t.push_back({u"zdxx", {
        {u"结账单号", T}, {u"餐台编号", T}, {u"商品类别", T}, {u"商品编号", T}, {u"商品名称", T},
        {u"销售单价", M}, {u"成本单价", M}, {u"消费数量", R0}, {u"打折比例", QStringLiteral("%1 DEFAULT 1").arg(R)},
        {u"消费金额", M}, {u"优惠金额", M}, {u"成本金额", M}, {u"毛盈利", M}, {u"净盈利", M},
        {u"商品状态", E}, {u"是否提成", No}, {u"操作员", T}, {u"退单备注", T}, {u"点菜ID", T},
        {u"退单数量", R0}, {u"是否计算", No}, {u"仓库名称", T}, {u"销售日期", T}}});
    t.push_back({u"btzt", {{u"主台", T}}});
    t.push_back({u"btxx", {{u"主台", T}, {u"子台", T}}});
    t.push_back({u"tcb", {
        {u"员工编号", T}, {u"员工姓名", T}, {u"结账单号", T}, {u"结账日期", T}, {u"结账时间", T},
        {u"商品编号", T}, {u"商品名称", T}, {u"销售数量", R0}, {u"提成金额", M}}});

    // ---- catalog, members, staff ----
    t.push_back({u"spb", {
        {u"商品编号", T}, {u"商品名称", T}, {u"商品简拼", T}, {u"商品类别", T}, {u"商品单位", T},
        {u"成本单价", M}, {u"销售单价", M}, {u"是否计算", No}, {u"是否提成", No}, {u"报警库存", R0},
        {u"是否打折", No}, {u"打折比例", QStringLiteral("%1 DEFAULT 1").arg(R)}, {u"编号类型", T}}});
    t.push_back({u"splb", {{u"ID", ty.key}, {u"商品类别", T}}});
    t.push_back({u"dwb", {{u"ID", ty.key}, {u"商品单位", T}}});
    t.push_back({u"tccf", {
        {u"套餐编号", T}, {u"商品编号", T}, {u"商品名称", T}, {u"商品单位", T}, {u"成本单价", M},
        {u"销售单价", M}, {u"数量", R}, {u"是否计算", No}}});
    t.push_back({u"bhlx", {{u"编号类型", QStringLiteral("TEXT DEFAULT '*'")}}});
    t.push_back({u"hyb", {
        {u"密码", E}, {u"会员编号", T}, {u"会员姓名", T}, {u"会员性别", T}, {u"会员生日", T},
        {u"联系电话", T}, {u"启动失效日期", No}, {u"登记日期", T}, {u"失效日期", E}, {u"卡类型", T},
        {u"会员类型", T}, {u"当前积分", I0}, {u"累计消费金额", M}, {u"存储卡余额", M},
        {u"当前状态", QStringLiteral("TEXT DEFAULT '可用'")}, {u"是否使用密码", No}}});
    t.push_back({u"hydj", {{u"会员类型", T}, {u"打折比率", QStringLiteral("%1 DEFAULT 1").arg(R)}, {u"初始积分", I0}}});
    t.push_back({u"czb", {
        {u"会员编号", T}, {u"会员姓名", T}, {u"充值金额", M}, {u"奖励金额", M}, {u"奖励积分", I0},
        {u"充值日期", T}, {u"操作员", T}}});
    t.push_back({u"ygb", {
        {u"员工编号", T}, {u"员工姓名", T}, {u"简拼", T}, {u"员工性别", T}, {u"职务", T},
        {u"联系电话", T}, {u"备注", T}}});
    t.push_back({u"zwb", {{u"职务名称", T}}});
    t.push_back({u"ygtc", {{u"商品编号", T}, {u"员工编号", T}, {u"员工姓名", T}, {u"提成金额", M}, {u"职务", T}}});
    {
        // Billing modes: a flag, start hour, end hour and price per hour for each segment A–D.
        Table jflx{u"jflx", {{u"name", T}}};
        for (const char16_t* c : {u"A", u"B", u"C", u"D"}) jflx.columns.push_back({c, B});
        for (const char16_t* c : {u"A_S", u"B_S", u"C_S", u"D_S"}) jflx.columns.push_back({c, E});
        for (const char16_t* c : {u"A_E", u"B_E", u"C_E", u"D_E"}) jflx.columns.push_back({c, E});
        for (const char16_t* c : {u"AM", u"BM", u"CM", u"DM"}) jflx.columns.push_back({c, M});
        t.push_back(std::move(jflx));
    }
    t.push_back({u"ydxx", {
        {u"餐台区域", T}, {u"预订餐台", T}, {u"客人姓名", T}, {u"预订日期", T}, {u"预订时间", T},
        {u"预订押金", M}, {u"联系电话", T}, {u"状态", QStringLiteral("TEXT DEFAULT '未开单'")}, {u"备注", T},
        {u"预订ID", I}}});
    t.push_back({u"jbb", {
        {u"操作员姓名", T}, {u"当班前余额", M}, {u"当班日期", T}, {u"当班时间", T},
        {u"交班状态", QStringLiteral("TEXT DEFAULT '未交班'")}, {u"交班日期", E}, {u"交班时间", E},
        {u"当班营业额", M}, {u"额外收入", M}, {u"额外支出", M}, {u"预留金额", M}, {u"上交金额", M}}});
    t.push_back({u"srzc", {
        {u"项目编号", T}, {u"项目名称", T}, {u"项目金额", M}, {u"记录时间", T}, {u"负责人", T},
        {u"操作员", T}, {u"项目类型", T}, {u"项目说明", T}, {u"负责人编号", T}, {u"JB", B}}});
    t.push_back({u"srxm", {{u"项目名称", T}, {u"项目类型", T}}});

    // ---- inventory ----
    // Stock value (库存金额) is kept as money so purchase and issue amounts move it exactly.
    t.push_back({u"kcb", {
        {u"商品类型", T}, {u"商品编号", T}, {u"商品名称", T}, {u"商品简拼", T}, {u"商品单位", T},
        {u"商品单价", M}, {u"库存数量", R0}, {u"库存金额", M}}});
    t.push_back({u"kcbxx", {
        {u"商品类型", T}, {u"商品编号", T}, {u"商品名称", T}, {u"商品简拼", T}, {u"商品单位", T},
        {u"商品单价", M}, {u"库存数量", R0}, {u"仓库名称", T}}});
    t.push_back({u"cklb", {{u"仓库名称", T}}});
    t.push_back({u"ghs", {
        {u"公司简拼", T}, {u"供货商编号", T}, {u"公司名称", T}, {u"联系人", T}, {u"固定电话", T},
        {u"手机号码", T}, {u"联系地址", T}, {u"备注", T}}});
    // Purchase and purchase-return documents share one layout.
    auto supplierHeader = [&](const char16_t* name, const char16_t* number, const char16_t* date,
                              const char16_t* due, const char16_t* paid, const char16_t* remark) {
        return Table{name, {
            {u"供货商编号", T}, {number, T}, {u"原始单号", Star}, {u"供货单位", T}, {date, T}, {due, M},
            {paid, M}, {u"仓库名称", T}, {u"经手员工", T}, {u"操作员", T}, {remark, Star}, {u"员工编号", T}}};
    };
    // Columns 1–8 of every line table: one line of the entry grid.
    auto lineColumns = [&](const char16_t* number, const char16_t* quantity) {
        return std::vector<Column>{
            {number, T}, {u"商品类型", T}, {u"商品编号", T}, {u"商品名称", T}, {u"商品简拼", T},
            {u"商品单位", T}, {u"商品单价", M}, {quantity, R0}, {u"合计金额", M}};
    };
    auto withTail = [&](const char16_t* name, std::vector<Column> cols, std::vector<Column> tail) {
        for (auto& c : tail) cols.push_back(std::move(c));
        return Table{name, std::move(cols)};
    };
    t.push_back(supplierHeader(u"cgjl", u"采购单号", u"采购日期", u"应付金额", u"实付金额", u"采购备注"));
    t.push_back(withTail(u"cgxx", lineColumns(u"采购单号", u"采购数量"),
                         {{u"采购日期", T}, {u"仓库名称", T}, {u"经手员工", T}, {u"操作员", T}, {u"供货单位", T}}));
    t.push_back(supplierHeader(u"thd", u"退货单号", u"退货日期", u"应退金额", u"实退金额", u"退货备注"));
    t.push_back(withTail(u"thxx", lineColumns(u"退货单号", u"退货数量"),
                         {{u"退货日期", T}, {u"仓库名称", T}, {u"经手员工", T}, {u"操作员", T}, {u"供货单位", T}}));
    t.push_back({u"dbb", {
        {u"调拨单号", T}, {u"原始单号", Star}, {u"调拨日期", T}, {u"调拨金额", M}, {u"调出仓库", T},
        {u"调入仓库", T}, {u"经手员工", T}, {u"操作员", T}, {u"调拨备注", Star}}});
    t.push_back(withTail(u"dbxx", lineColumns(u"调拨单号", u"调拨数量"),
                         {{u"调出仓库", T}, {u"调入仓库", T}, {u"调拨日期", T}, {u"经手员工", T}, {u"操作员", T}}));
    t.push_back({u"xhb", {
        {u"出库单号", T}, {u"原始单号", Star}, {u"出库日期", T}, {u"出库金额", M}, {u"仓库名称", T},
        {u"经手员工", T}, {u"操作员", T}, {u"出货备注", Star}}});
    t.push_back(withTail(u"xhck", lineColumns(u"出库单号", u"出库数量"),
                         {{u"仓库名称", T}, {u"出库日期", T}, {u"经手员工", T}, {u"操作员", T}}));
    t.push_back({u"pdb", {
        {u"商品类型", T}, {u"商品编号", T}, {u"商品名称", T}, {u"商品简拼", T}, {u"商品单位", T},
        {u"库存均价", M}, {u"库存数量", R0}, {u"盘点数量", R0}, {u"盈亏数量", R0}, {u"合计金额", M},
        {u"盘点仓库", T}}});

    return t;
}

struct Index {
    bool unique;
    const char16_t* table;
    const char16_t* columns;   // comma-separated
};

// Unique indexes back the uniqueness the screens test before inserting (the screens keep
// their test for the message); the others serve the lookups and date ranges of the screens.
const Index kMainIndexes[] = {
    {true, u"czyh", u"操作员编号"}, {true, u"czyh", u"操作员姓名"},
    {true, u"ctb", u"餐台编号"}, {true, u"qyb", u"区域名称"},
    {false, u"xfb", u"餐台编号"}, {false, u"xfb", u"餐台编号, 商品编号, 点菜ID"},
    {true, u"zdb", u"结账单号"}, {false, u"zdb", u"结算日期"}, {false, u"zdb", u"消费日期"},
    {false, u"zdxx", u"结账单号"}, {false, u"zdxx", u"销售日期"},
    {true, u"btzt", u"主台"}, {false, u"btxx", u"主台"},
    {false, u"tcb", u"结账单号"}, {false, u"tcb", u"结账日期"},
    {true, u"spb", u"商品编号"}, {true, u"splb", u"商品类别"}, {true, u"dwb", u"商品单位"},
    {false, u"tccf", u"套餐编号"},
    {true, u"hyb", u"会员编号"}, {true, u"hydj", u"会员类型"},
    {true, u"ygb", u"员工编号"}, {true, u"zwb", u"职务名称"}, {false, u"ygtc", u"商品编号"},
    {true, u"jflx", u"name"}, {false, u"ydxx", u"预订餐台"},
    {false, u"jbb", u"操作员姓名, 交班状态"}, {true, u"srxm", u"项目名称"},
    {true, u"kcb", u"商品编号"}, {true, u"kcbxx", u"商品编号, 仓库名称"},
    {true, u"cklb", u"仓库名称"}, {true, u"ghs", u"供货商编号"},
    {true, u"cgjl", u"采购单号"}, {false, u"cgjl", u"采购日期"},
    {false, u"cgxx", u"采购单号"}, {false, u"cgxx", u"采购日期"},
    {true, u"thd", u"退货单号"}, {false, u"thd", u"退货日期"},
    {false, u"thxx", u"退货单号"}, {false, u"thxx", u"退货日期"},
    {true, u"dbb", u"调拨单号"}, {false, u"dbb", u"调拨日期"}, {false, u"dbxx", u"调拨单号"},
    {true, u"xhb", u"出库单号"}, {false, u"xhb", u"出库日期"}, {false, u"xhck", u"出库单号"},
    // Version 2. Order entry: short-code prefix search, a category's products in entry
    // order one window at a time, names scanned without reading whole rows. One line number
    // per table. Member expiry sweep.
    {false, u"spb", u"商品简拼"}, {false, u"spb", u"商品类别, ID"}, {false, u"spb", u"商品名称, ID"},
    {true, u"xfb", u"餐台编号, 点菜ID"}, {false, u"hyb", u"失效日期"},
};

// Every table without a key of its own gets a trailing auto-numbered ID: lists show rows in
// entry order ("ORDER BY ID"), which neither engine guarantees without one. Being last, it
// moves no column that screens address by position.
void createTable(Database& db, const Table& table, const Types& ty) {
    QStringList cols;
    for (const auto& [name, type] : table.columns) cols << QString::fromUtf16(name) + QLatin1Char(' ') + type;
    if (QString::fromUtf16(table.columns.front().first) != u"ID") cols << QStringLiteral("ID ") + ty.key;
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(QString::fromUtf16(table.name), cols.join(QStringLiteral(", "))));
}

// Index names are ASCII and numbered per table: PostgreSQL wants them unique per schema.
void createIndexes(Database& db, const Index* begin, const Index* end) {
    QHash<QString, int> perTable;
    for (const Index* ix = begin; ix != end; ++ix) {
        const QString table = QString::fromUtf16(ix->table);
        const int n = ++perTable[table];
        db.exec(QStringLiteral("CREATE %1INDEX %2_%3_%4 ON %3 (%5)")
                    .arg(ix->unique ? QStringLiteral("UNIQUE ") : QString(),
                         ix->unique ? QStringLiteral("ux") : QStringLiteral("ix"), table, QString::number(n),
                         QString::fromUtf16(ix->columns)));
    }
}

void insertInitialContents(Database& db) {
    QStringList cols{QStringLiteral("操作员编号"), QStringLiteral("操作员姓名"), QStringLiteral("操作员密码"),
                     QStringLiteral("操作员状态")};
    QVariantList values{QStringLiteral("001"), QStringLiteral("admin"), password::hash(QString()),
                        QStringLiteral("可用")};
    for (const char16_t* r : kRights) { cols << QString::fromUtf16(r); values << true; }
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO czyh (%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);

    db.exec(QStringLiteral("INSERT INTO jzqzsz (取整状态, 取整方式) VALUES (?, ?)"), {QStringLiteral("停用"), QStringLiteral("T")});
    db.exec(QStringLiteral("INSERT INTO mlsz (抹零状态, 抹零金额) VALUES (?, ?)"), {QStringLiteral("停用"), qint64(0)});
    db.exec(QStringLiteral("INSERT INTO jfsz (积分状态, 积分单位) VALUES (?, ?)"), {QStringLiteral("停用"), 0});
    db.exec(QStringLiteral("INSERT INTO bhlx (编号类型) VALUES (?)"), {QStringLiteral("*")});
}

void writeVersion(Database& db, int v) {
    db.exec(QStringLiteral("UPDATE kw_schema SET version = ?"), {v});
}

// Migration steps: steps()[v - 1] brings a store from version v to v + 1. A new version
// appends its step here and raises kCurrentVersion.
const std::vector<std::function<void(Database&)>>& steps() {
    static const std::vector<std::function<void(Database&)>> list = {
        // 1 → 2: the indexes appended to kMainIndexes for version 2, under the names that
        // createMain gives them (numbered per table over the whole list). IF NOT EXISTS
        // keeps the step harmless on a store that has some of them already. A store whose
        // xfb holds one line number twice for a table fails here and stays at version 1.
        [](Database& db) {
            constexpr std::size_t kFirst = 46, kEnd = kFirst + 5;
            static_assert(std::size(kMainIndexes) >= kEnd);
            QHash<QString, int> perTable;
            for (std::size_t i = 0; i < kEnd; ++i) {
                const Index& ix = kMainIndexes[i];
                const QString table = QString::fromUtf16(ix.table);
                const int n = ++perTable[table];
                if (i < kFirst) continue;
                db.exec(QStringLiteral("CREATE %1INDEX IF NOT EXISTS %2_%3_%4 ON %3 (%5)")
                            .arg(ix.unique ? QStringLiteral("UNIQUE ") : QString(),
                                 ix.unique ? QStringLiteral("ux") : QStringLiteral("ix"), table, QString::number(n),
                                 QString::fromUtf16(ix.columns)));
            }
        },
    };
    return list;
}

} // namespace

bool isInitialized(Database& db) {
    return db.hasTable(QStringLiteral("kw_schema"));
}

void createMain(Database& db) {
    const Types ty = typesFor(db);
    Transaction tx(db);
    for (const Table& t : mainTables(ty)) createTable(db, t, ty);
    createIndexes(db, std::begin(kMainIndexes), std::end(kMainIndexes));
    insertInitialContents(db);
    db.exec(QStringLiteral("CREATE TABLE kw_schema (version INTEGER NOT NULL)"));
    db.exec(QStringLiteral("INSERT INTO kw_schema (version) VALUES (?)"), {kCurrentVersion});
    tx.commit();
}

void createLock(Database& db) {
    Transaction tx(db);
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS czs (cid TEXT, 工作站 TEXT, 锁定时间 TEXT)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_czs_cid ON czs (cid)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_czs_station ON czs (工作站)"));
    tx.commit();
}

int version(Database& db) {
    if (!isInitialized(db)) return 0;
    const QVariant v = db.scalar(QStringLiteral("SELECT MAX(version) FROM kw_schema"));
    return v.isNull() ? 0 : v.toInt();
}

void migrate(Database& db) {
    int v = version(db);
    if (v > kCurrentVersion)
        throw DbError(QStringLiteral("数据库版本(%1)高于本程序支持的版本(%2)，请升级软件").arg(v).arg(kCurrentVersion));
    if (v < 1)
        throw DbError(QStringLiteral("无法识别数据库版本，数据库可能已损坏"));
    for (; v < kCurrentVersion; ++v) {
        if (std::size_t(v - 1) >= steps().size())
            throw DbError(QStringLiteral("缺少数据库版本 %1 的升级步骤").arg(v));
        Transaction tx(db);
        steps()[std::size_t(v - 1)](db);
        writeVersion(db, v + 1);
        tx.commit();
    }
}

} // namespace kw::schema
