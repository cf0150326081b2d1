#include "data/schema.h"

#include <functional>
#include <utility>
#include <vector>
#include "data/database.h"
#include "data/password.h"
#include "data/states.h"
#include "data/tables.h"

// Column order is part of the contract: many screens read and write rows by 0-based position
// and grids show the column names as headers. Never reorder, only append. The names are the
// constants of data/tables.h; this list adds order, types and defaults.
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

using Column = std::pair<QStringView, QString>;
struct Table {
    QStringView name;
    std::vector<Column> columns;
};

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
    const QString R1 = ty.real + QStringLiteral(" DEFAULT 1");   // ratios: 1 = full price
    const QString B = ty.boolFalse;
    const QString Free = QStringLiteral("TEXT DEFAULT '可用'");

    std::vector<Table> t;

    // ---- operators and settings ----
    {
        namespace c = tbl::czyh;
        Table czyh{c::name, {{c::operatorNo, T}, {c::loginName, T}, {c::operatorPassword, T}, {c::operatorState, Free}}};
        for (QStringView r : c::rights) czyh.columns.push_back({r, B});
        t.push_back(std::move(czyh));
    }
    {
        namespace c = tbl::czydlxx;
        t.push_back({c::name, {{c::operatorNo, T}, {c::loginName, T}, {c::loginTime, T}}});
    }
    t.push_back({tbl::jzqzsz::name, {{tbl::jzqzsz::roundingState, T}, {tbl::jzqzsz::roundingMode, T}}});
    t.push_back({tbl::mlsz::name, {{tbl::mlsz::zeroingState, T}, {tbl::mlsz::zeroingAmount, M}}});
    t.push_back({tbl::jfsz::name, {{tbl::jfsz::pointsState, T}, {tbl::jfsz::yuanPerPoint, I0}}});
    {
        namespace c = tbl::jfdh;
        t.push_back({c::name, {{c::productNo, T}, {c::productName, T}, {c::pointsNeeded, I0}}});
    }

    // ---- service ----
    // A row inserted with only its number is a free table: the state checkout writes back.
    {
        namespace c = tbl::ctb;
        t.push_back({c::name, {
            {c::tableNo, T}, {c::tableArea, E}, {c::tableState, Free},
            {c::billingMode, QStringLiteral("TEXT DEFAULT '房台免费'")}, {c::seats, I0}, {c::guests, I0},
            {c::deposit, M}, {c::amount, M}, {c::openedAt, E}, {c::occupiedFor, E}, {c::waiter, E},
            {c::remark, E}, {c::employeeNo, E}, {c::openDate, E}, {c::openTime, E}, {c::locked, B},
            {c::merged, B}, {c::mainTable, B}, {c::mainTableNo, E}}});
    }
    t.push_back({tbl::qyb::name, {{tbl::qyb::id, ty.key}, {tbl::qyb::areaName, T}, {tbl::qyb::minimumCharge, M}}});
    {
        namespace c = tbl::xfb;
        t.push_back({c::name, {
            {c::tableNo, T}, {c::category, T}, {c::productNo, T}, {c::productName, T}, {c::unitPrice, M},
            {c::costPrice, M}, {c::quantity, R0}, {c::discountRatio, R1},
            {c::amount, M}, {c::discountAmount, M}, {c::costAmount, M}, {c::grossProfit, M}, {c::netProfit, M},
            {c::lineState, E}, {c::earnsCommission, No}, {c::operatorName, T}, {c::returnRemark, T}, {c::orderId, T},
            {c::returnedQty, R0}, {c::stockTracked, No}, {c::warehouse, T}, {c::saleDate, T}, {c::spare, T},
            {c::served, B}}});
    }
    {
        namespace c = tbl::zdb;
        t.push_back({c::name, {
            {c::billNo, T}, {c::tableNo, T}, {c::memberNo, T}, {c::guestName, T}, {c::consumptionDate, T},
            {c::consumptionTime, T}, {c::settleDate, T}, {c::settleTime, T}, {c::roomCharge, M}, {c::minimumShortfall, M},
            {c::amount, M}, {c::discountAmount, M}, {c::amountDue, M}, {c::voucher, M}, {c::zeroingAmount, M},
            {c::amountReceived, M}, {c::paymentKind, T}, {c::guests, I0}, {c::billState, T}, {c::invoiced, No},
            {c::servedBy, T}, {c::operatorName, T}, {c::remark, T}, {c::employeeNo, T}, {c::commission, M},
            {c::costAmount, M}, {c::grossProfit, M}, {c::netProfit, M}, {c::billArea, T}, {c::handedOver, B}}});
    }
    // The xfb lines of a bill behind its number; position 5 is named 销售单价.
    {
        namespace c = tbl::zdxx;
        t.push_back({c::name, {
            {c::billNo, T}, {c::tableNo, T}, {c::category, T}, {c::productNo, T}, {c::productName, T},
            {c::salePrice, M}, {c::costPrice, M}, {c::quantity, R0}, {c::discountRatio, R1},
            {c::amount, M}, {c::discountAmount, M}, {c::costAmount, M}, {c::grossProfit, M}, {c::netProfit, M},
            {c::lineState, E}, {c::earnsCommission, No}, {c::operatorName, T}, {c::returnRemark, T}, {c::orderId, T},
            {c::returnedQty, R0}, {c::stockTracked, No}, {c::warehouse, T}, {c::saleDate, T}}});
    }
    t.push_back({tbl::btzt::name, {{tbl::btzt::mainTable, T}}});
    t.push_back({tbl::btxx::name, {{tbl::btxx::mainTable, T}, {tbl::btxx::subTable, T}}});
    {
        namespace c = tbl::tcb;
        t.push_back({c::name, {
            {c::employeeNo, T}, {c::employeeName, T}, {c::billNo, T}, {c::checkoutDate, T}, {c::checkoutTime, T},
            {c::productNo, T}, {c::productName, T}, {c::soldQty, R0}, {c::commission, M}}});
    }

    // ---- catalog, members, staff ----
    {
        namespace c = tbl::spb;
        t.push_back({c::name, {
            {c::productNo, T}, {c::productName, T}, {c::shortCode, T}, {c::category, T}, {c::unit, T},
            {c::costPrice, M}, {c::salePrice, M}, {c::stockTracked, No}, {c::earnsCommission, No}, {c::alarmStock, R0},
            {c::discounted, No}, {c::discountRatio, R1}, {c::numbering, T}}});
    }
    t.push_back({tbl::splb::name, {{tbl::splb::id, ty.key}, {tbl::splb::category, T}}});
    t.push_back({tbl::dwb::name, {{tbl::dwb::id, ty.key}, {tbl::dwb::unit, T}}});
    {
        namespace c = tbl::tccf;
        t.push_back({c::name, {
            {c::setMealNo, T}, {c::productNo, T}, {c::productName, T}, {c::unit, T}, {c::costPrice, M},
            {c::salePrice, M}, {c::componentQty, R}, {c::stockTracked, No}}});
    }
    t.push_back({tbl::bhlx::name, {{tbl::bhlx::numbering, Star}}});
    {
        namespace c = tbl::hyb;
        t.push_back({c::name, {
            {c::password, E}, {c::memberNo, T}, {c::memberName, T}, {c::memberGender, T}, {c::birthday, T},
            {c::phone, T}, {c::expiryEnabled, No}, {c::registerDate, T}, {c::expiryDate, E}, {c::cardType, T},
            {c::memberType, T}, {c::points, I0}, {c::totalSpent, M}, {c::balance, M},
            {c::memberState, Free}, {c::usesPassword, No}}});
    }
    t.push_back({tbl::hydj::name, {{tbl::hydj::memberType, T}, {tbl::hydj::discountRate, R1}, {tbl::hydj::initialPoints, I0}}});
    {
        namespace c = tbl::czb;
        t.push_back({c::name, {
            {c::memberNo, T}, {c::memberName, T}, {c::rechargeAmount, M}, {c::bonusAmount, M}, {c::bonusPoints, I0},
            {c::rechargeDate, T}, {c::operatorName, T}}});
    }
    {
        namespace c = tbl::ygb;
        t.push_back({c::name, {
            {c::employeeNo, T}, {c::employeeName, T}, {c::initials, T}, {c::employeeGender, T}, {c::position, T},
            {c::phone, T}, {c::remark, T}}});
    }
    t.push_back({tbl::zwb::name, {{tbl::zwb::positionName, T}}});
    {
        namespace c = tbl::ygtc;
        t.push_back({c::name, {{c::productNo, T}, {c::employeeNo, T}, {c::employeeName, T}, {c::commission, M}, {c::position, T}}});
    }
    {
        // Billing modes: a flag, start hour, end hour and price per hour for each segment A–D.
        namespace c = tbl::jflx;
        Table jflx{c::name, {{c::modeName, T}}};
        for (QStringView col : c::segments) jflx.columns.push_back({col, B});
        for (QStringView col : c::starts) jflx.columns.push_back({col, E});
        for (QStringView col : c::ends) jflx.columns.push_back({col, E});
        for (QStringView col : c::prices) jflx.columns.push_back({col, M});
        t.push_back(std::move(jflx));
    }
    {
        namespace c = tbl::ydxx;
        t.push_back({c::name, {
            {c::tableArea, T}, {c::reservedTable, T}, {c::customerName, T}, {c::reserveDate, T}, {c::reserveTime, T},
            {c::deposit, M}, {c::phone, T}, {c::reservationState, QStringLiteral("TEXT DEFAULT '未开单'")}, {c::remark, T},
            {c::reservationId, I}}});
    }
    {
        namespace c = tbl::jbb;
        t.push_back({c::name, {
            {c::loginName, T}, {c::openingCash, M}, {c::shiftDate, T}, {c::shiftTime, T},
            {c::handoverState, QStringLiteral("TEXT DEFAULT '未交班'")}, {c::handoverDate, E}, {c::handoverTime, E},
            {c::turnover, M}, {c::extraIncome, M}, {c::extraExpense, M}, {c::keptBack, M}, {c::handedIn, M}}});
    }
    {
        namespace c = tbl::srzc;
        t.push_back({c::name, {
            {c::itemNo, T}, {c::itemName, T}, {c::itemAmount, M}, {c::recordedAt, T}, {c::inCharge, T},
            {c::operatorName, T}, {c::itemType, T}, {c::itemNote, T}, {c::inChargeNo, T}, {c::handedOver, B}}});
    }
    t.push_back({tbl::srxm::name, {{tbl::srxm::itemName, T}, {tbl::srxm::itemType, T}}});

    // ---- inventory ----
    // Stock value (库存金额) is kept as money so purchase and issue amounts move it exactly.
    {
        namespace c = tbl::kcb;
        t.push_back({c::name, {
            {c::productType, T}, {c::productNo, T}, {c::productName, T}, {c::shortCode, T}, {c::unit, T},
            {c::unitPrice, M}, {c::stockQty, R0}, {c::stockValue, M}}});
    }
    {
        namespace c = tbl::kcbxx;
        t.push_back({c::name, {
            {c::productType, T}, {c::productNo, T}, {c::productName, T}, {c::shortCode, T}, {c::unit, T},
            {c::unitPrice, M}, {c::stockQty, R0}, {c::warehouse, T}}});
    }
    t.push_back({tbl::cklb::name, {{tbl::cklb::warehouse, T}}});
    {
        namespace c = tbl::ghs;
        t.push_back({c::name, {
            {c::companyCode, T}, {c::supplierNo, T}, {c::companyName, T}, {c::contact, T}, {c::landline, T},
            {c::mobile, T}, {c::address, T}, {c::remark, T}}});
    }
    // Purchase and purchase-return documents share one layout; columns 1–8 of every line
    // table are one line of the entry grid.
    {
        namespace c = tbl::cgjl;
        t.push_back({c::name, {
            {c::supplierNo, T}, {c::purchaseNo, T}, {c::originalNo, Star}, {c::supplier, T}, {c::purchaseDate, T},
            {c::amountPayable, M}, {c::amountPaid, M}, {c::warehouse, T}, {c::handledBy, T}, {c::operatorName, T},
            {c::purchaseRemark, Star}, {c::employeeNo, T}}});
    }
    {
        namespace c = tbl::cgxx;
        t.push_back({c::name, {
            {c::purchaseNo, T}, {c::productType, T}, {c::productNo, T}, {c::productName, T}, {c::shortCode, T},
            {c::unit, T}, {c::unitPrice, M}, {c::purchaseQty, R0}, {c::total, M},
            {c::purchaseDate, T}, {c::warehouse, T}, {c::handledBy, T}, {c::operatorName, T}, {c::supplier, T}}});
    }
    {
        namespace c = tbl::thd;
        t.push_back({c::name, {
            {c::supplierNo, T}, {c::goodsReturnNo, T}, {c::originalNo, Star}, {c::supplier, T}, {c::goodsReturnDate, T},
            {c::refundDue, M}, {c::refunded, M}, {c::warehouse, T}, {c::handledBy, T}, {c::operatorName, T},
            {c::goodsReturnRemark, Star}, {c::employeeNo, T}}});
    }
    {
        namespace c = tbl::thxx;
        t.push_back({c::name, {
            {c::goodsReturnNo, T}, {c::productType, T}, {c::productNo, T}, {c::productName, T}, {c::shortCode, T},
            {c::unit, T}, {c::unitPrice, M}, {c::goodsReturnQty, R0}, {c::total, M},
            {c::goodsReturnDate, T}, {c::warehouse, T}, {c::handledBy, T}, {c::operatorName, T}, {c::supplier, T}}});
    }
    {
        namespace c = tbl::dbb;
        t.push_back({c::name, {
            {c::transferNo, T}, {c::originalNo, Star}, {c::transferDate, T}, {c::transferAmount, M}, {c::fromWarehouse, T},
            {c::toWarehouse, T}, {c::handledBy, T}, {c::operatorName, T}, {c::transferRemark, Star}}});
    }
    {
        namespace c = tbl::dbxx;
        t.push_back({c::name, {
            {c::transferNo, T}, {c::productType, T}, {c::productNo, T}, {c::productName, T}, {c::shortCode, T},
            {c::unit, T}, {c::unitPrice, M}, {c::transferQty, R0}, {c::total, M},
            {c::fromWarehouse, T}, {c::toWarehouse, T}, {c::transferDate, T}, {c::handledBy, T}, {c::operatorName, T}}});
    }
    {
        namespace c = tbl::xhb;
        t.push_back({c::name, {
            {c::issueNo, T}, {c::originalNo, Star}, {c::issueDate, T}, {c::issueAmount, M}, {c::warehouse, T},
            {c::handledBy, T}, {c::operatorName, T}, {c::issueRemark, Star}}});
    }
    {
        namespace c = tbl::xhck;
        t.push_back({c::name, {
            {c::issueNo, T}, {c::productType, T}, {c::productNo, T}, {c::productName, T}, {c::shortCode, T},
            {c::unit, T}, {c::unitPrice, M}, {c::issueQty, R0}, {c::total, M},
            {c::warehouse, T}, {c::issueDate, T}, {c::handledBy, T}, {c::operatorName, T}}});
    }
    {
        namespace c = tbl::pdb;
        t.push_back({c::name, {
            {c::productType, T}, {c::productNo, T}, {c::productName, T}, {c::shortCode, T}, {c::unit, T},
            {c::averagePrice, M}, {c::stockQty, R0}, {c::countedQty, R0}, {c::differenceQty, R0}, {c::total, M},
            {c::countedWarehouse, T}}});
    }

    return t;
}

// Version 3: the guards of the money that is not a bill. Income/expense numbers are unique;
// an operator has at most one open shift (a partial index: closed shifts repeat freely); the
// handover finds an operator's unhanded bills and income/expense rows by index; czb gets the
// handover flag, so a shift's recharge cash is counted once. Fresh stores run it after their
// tables; IF NOT EXISTS keeps it harmless on a store that has some of it already. A store
// holding one income/expense number twice, or two open shifts of one operator, fails here
// and stays at version 4.
void createMoneyGuards(Database& db, bool addRechargeFlag) {
    if (addRechargeFlag) {
        db.exec(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3").arg(tbl::czb::name, tbl::czb::handedOver, typesFor(db).boolFalse));
        // Recharges from before the flag belong to shifts long handed over.
        db.exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(tbl::czb::name, tbl::czb::handedOver), {true});
    }
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_srzc_no ON %1 (%2)").arg(tbl::srzc::name, tbl::srzc::itemNo));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_jbb_open ON %1 (%2) WHERE %3 = '未交班'")
                .arg(tbl::jbb::name, tbl::jbb::loginName, tbl::jbb::handoverState));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_zdb_shift ON %1 (%2, %3)").arg(tbl::zdb::name, tbl::zdb::operatorName, tbl::zdb::handedOver));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_srzc_shift ON %1 (%2, %3)").arg(tbl::srzc::name, tbl::srzc::operatorName, tbl::srzc::handedOver));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_czb_shift ON %1 (%2, %3)").arg(tbl::czb::name, tbl::czb::operatorName, tbl::czb::handedOver));
}

// Version 6: the "项目统计" totals of one product (库存查询) sum its lines by name in every
// document line table and in the sale lines; each index carries the summed columns, so one
// product's totals are read from the index alone.
void createProductMovementIndexes(Database& db) {
    const char16_t* const indexes[][3] = {
        {u"ix_cgxx_name", u"cgxx", u"商品名称, 采购数量, 合计金额"}, {u"ix_thxx_name", u"thxx", u"商品名称, 退货数量, 合计金额"},
        {u"ix_dbxx_name", u"dbxx", u"商品名称, 调拨数量, 合计金额"}, {u"ix_xhck_name", u"xhck", u"商品名称, 出库数量, 合计金额"},
        {u"ix_zdxx_name", u"zdxx", u"商品名称, 消费数量, 消费金额"}, {u"ix_xfb_name", u"xfb", u"商品名称, 消费数量, 消费金额"},
    };
    for (const auto& ix : indexes)
        db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(QString::fromUtf16(ix[0]), QString::fromUtf16(ix[1]), QString::fromUtf16(ix[2])));
}

// Version 7: the line tables of transfers and issues get the date index the other document
// tables have, so the management lists and their sums read a date range from the index.
void createDocumentLineDateIndexes(Database& db) {
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_dbxx_date ON %1 (%2)").arg(tbl::dbxx::name, tbl::dbxx::transferDate));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_xhck_date ON %1 (%2)").arg(tbl::xhck::name, tbl::xhck::issueDate));
}

// Version 8: one open count per warehouse and product number, so two stations cannot count
// one product twice. A store from before may hold such twins: the later ones go (applying
// both would correct the stock twice), then the index. The counting screen and "库存查询" page
// through one warehouse's stock rows in entry order and count them from the second index.
// Fresh stores run it after their tables.
void createStocktakingGuard(Database& db) {
    db.exec(QStringLiteral("DELETE FROM pdb WHERE EXISTS (SELECT 1 FROM pdb d WHERE d.盘点仓库 = pdb.盘点仓库 "
                           "AND d.商品编号 = pdb.商品编号 AND d.ID < pdb.ID)"));
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_pdb_count ON pdb (盘点仓库, 商品编号)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_kcbxx_count ON kcbxx (仓库名称, ID)"));
}

// Version 9: "供货信息" reads one product's purchase or return lines of a date range (the detail
// on a click, the summary of one product number).
void createSupplyIndexes(Database& db) {
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_cgxx_product ON cgxx (商品编号, 采购日期)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_thxx_product ON thxx (商品编号, 退货日期)"));
}

// Version 10: "库存查询"'s alarm rows of one warehouse (a stock row below its product's alarm
// level) are counted from two indexes alone, the warehouse's stock rows and the products'
// alarm settings, both in product-number order (PostgreSQL read 500,000 stock rows for one
// warehouse's 100,000 before).
void createStockAlarmIndexes(Database& db) {
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_kcbxx_alarm ON kcbxx (仓库名称, 商品编号, 库存数量)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_spb_alarm ON spb (商品编号, 是否计算, 报警库存)"));
}

// Version 11: the other short codes of each product's name (spb.简拼备选), which the searches match besides
// 商品简拼. NULL until the program has computed them (rows of an older store, rows written
// without them): the next login fills them. Appended after ID on every store alike. The index
// holds only names with other readings, a small part of a catalog, so the searches that look
// them up read that part alone.
void addShortCodeVariants(Database& db) {
    if (db.query(QStringLiteral("SELECT * FROM spb WHERE 1 = 0")).columnIndex(tbl::spb::codeVariants.toString()) < 0)
        db.exec(QStringLiteral("ALTER TABLE spb ADD COLUMN %1 TEXT").arg(tbl::spb::codeVariants));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_spb_variants ON spb (%1, 商品编号, ID) WHERE %1 <> ''")
                .arg(tbl::spb::codeVariants));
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
    // Version 3. Product names are unique (add and modify refuse a name in use). The
    // commission summary of a date range reads its three columns from the index alone.
    {true, u"spb", u"商品名称"}, {false, u"tcb", u"结账日期, 员工编号, 提成金额"},
    // Version 4. One number per reservation (two workstations registering at once).
    {true, u"ydxx", u"预订ID"},
};

// Every table without a key of its own gets a trailing auto-numbered ID: lists show rows in
// entry order ("ORDER BY ID"), which neither engine guarantees without one. Being last, it
// moves no column that screens address by position.
void createTable(Database& db, const Table& table, const Types& ty) {
    QStringList cols;
    for (const auto& [name, type] : table.columns) cols << name.toString() + QLatin1Char(' ') + type;
    if (table.columns.front().first != u"ID") cols << QStringLiteral("ID ") + ty.key;
    db.exec(QStringLiteral("CREATE TABLE %1 (%2)").arg(table.name.toString(), cols.join(QStringLiteral(", "))));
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
    namespace op = tbl::czyh;
    QStringList cols{op::operatorNo.toString(), op::loginName.toString(), op::operatorPassword.toString(),
                     op::operatorState.toString()};
    QVariantList values{QStringLiteral("001"), QStringLiteral("admin"), password::hash(QString()),
                        toText(Availability::Available)};
    for (QStringView r : op::rights) { cols << r.toString(); values << true; }
    QStringList marks;
    for (qsizetype i = 0; i < values.size(); ++i) marks << QStringLiteral("?");
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(op::name, cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
            values);

    const QString off = toText(OnOff::Off);
    const QString insertTwo = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)");
    db.exec(insertTwo.arg(tbl::jzqzsz::name, tbl::jzqzsz::roundingState, tbl::jzqzsz::roundingMode), {off, toText(Flag::True)});
    db.exec(insertTwo.arg(tbl::mlsz::name, tbl::mlsz::zeroingState, tbl::mlsz::zeroingAmount), {off, qint64(0)});
    db.exec(insertTwo.arg(tbl::jfsz::name, tbl::jfsz::pointsState, tbl::jfsz::yuanPerPoint), {off, 0});
    db.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(tbl::bhlx::name, tbl::bhlx::numbering), {QStringLiteral("*")});
}

void writeVersion(Database& db, int v) {
    db.exec(QStringLiteral("UPDATE kw_schema SET version = ?"), {v});
}

// The indexes of version 3 under the names createMain gives them (fifth of spb, third of tcb).
void addVersion3Indexes(Database& db) {
    db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_spb_5 ON spb (商品名称)"));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_tcb_3 ON tcb (结账日期, 员工编号, 提成金额)"));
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
        // 2 → 3: product names unique, commission summary index. A store holding one product
        // name twice fails here and stays at version 2 until the duplicate is renamed.
        [](Database& db) { addVersion3Indexes(db); },
        // 3 → 4: reservation numbers unique (the second index of ydxx). A store holding one
        // number twice fails here and stays at version 3.
        [](Database& db) { db.exec(QStringLiteral("CREATE UNIQUE INDEX IF NOT EXISTS ux_ydxx_2 ON ydxx (预订ID)")); },
        // 4 → 5: the money guards of shifts, recharges and income/expense (createMoneyGuards).
        [](Database& db) { createMoneyGuards(db, db.query(QStringLiteral("SELECT * FROM czb WHERE 1 = 0")).columnIndex(QStringLiteral("JB")) < 0); },
        // 5 → 6: the indexes of one product's movement totals (createProductMovementIndexes).
        [](Database& db) { createProductMovementIndexes(db); },
        // 6 → 7: date indexes of the transfer and issue lines (createDocumentLineDateIndexes).
        [](Database& db) { createDocumentLineDateIndexes(db); },
        // 7 → 8: one open count per warehouse and product (createStocktakingGuard).
        [](Database& db) { createStocktakingGuard(db); },
        // 8 → 9: one product's supply lines (createSupplyIndexes).
        [](Database& db) { createSupplyIndexes(db); },
        // 9 → 10: the alarm rows of one warehouse (createStockAlarmIndexes).
        [](Database& db) { createStockAlarmIndexes(db); },
        // 10 → 11: the other short codes of product names (addShortCodeVariants).
        [](Database& db) { addShortCodeVariants(db); },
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
    createMoneyGuards(db, true);
    createProductMovementIndexes(db);
    createDocumentLineDateIndexes(db);
    createStocktakingGuard(db);
    createSupplyIndexes(db);
    createStockAlarmIndexes(db);
    addShortCodeVariants(db);
    insertInitialContents(db);
    db.exec(QStringLiteral("CREATE TABLE kw_schema (version INTEGER NOT NULL)"));
    db.exec(QStringLiteral("INSERT INTO kw_schema (version) VALUES (?)"), {kCurrentVersion});
    tx.commit();
}

void createLock(Database& db) {
    Transaction tx(db);
    namespace c = tbl::czs;
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2 TEXT, %3 TEXT, %4 TEXT)")
                .arg(c::name, c::lockedTable, c::station, c::lockedAt));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_czs_cid ON %1 (%2)").arg(c::name, c::lockedTable));
    db.exec(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_czs_station ON %1 (%2)").arg(c::name, c::station));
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
