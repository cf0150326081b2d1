/*
 * Gives every store table a namespace under kw::tbl holding its name as `name` and each column's
 * name as compile-time QStringView constants that refer to static UTF-16 literals, so naming a
 * column costs no allocation and no copy. Inline constexpr gives each constant one definition
 * shared by every file that includes this header. Where a table has a column of the same meaning
 * as another table, both constants hold the same text under the same English name. Some namespaces
 * also give arrays that list related columns in order, so code can loop over them instead of
 * spelling each one.
 */
#pragma once
// Names of every store table and its columns, in table order. schema.cpp builds the tables from
// these constants and logic names columns only through them, so a column name is spelled once.
//
// The English name of a column is the same in every table that has it (商品编号 is productNo
// wherever it appears), and each Chinese name has one English name. Tables with an
// auto-numbered key have it as `id`: last, or first in qyb, splb and dwb.
#include <QStringView>

namespace kw::tbl {

// ---- operators and settings ----------------------------------------------------------

namespace czyh {   // operators and their rights
// The operator table: one row per operator, with a yes/no column per right after the four identity
// columns.
inline constexpr QStringView name = u"czyh";
inline constexpr QStringView operatorNo = u"操作员编号";
inline constexpr QStringView loginName = u"操作员姓名";
// Read together with operatorNo or loginName at login; the texts here only name the columns and
// carry no value.
inline constexpr QStringView operatorPassword = u"操作员密码";
inline constexpr QStringView operatorState = u"操作员状态";
// First of the 22 rights; the rights array below starts here and ends at tableDisable, so adding a
// right means adding a constant and an entry there.
inline constexpr QStringView openBill = u"宾客开单";
inline constexpr QStringView cancelBill = u"宾客退单";
inline constexpr QStringView checkout = u"宾客结账";
inline constexpr QStringView addConsumption = u"增加消费";
inline constexpr QStringView giftDish = u"宾客赠菜";
inline constexpr QStringView returnDish = u"宾客退菜";
inline constexpr QStringView transferDish = u"菜品转台";
inline constexpr QStringView mergeBills = u"账单合并";
inline constexpr QStringView splitBill = u"账单拆分";
inline constexpr QStringView changeTable = u"宾客换台";
inline constexpr QStringView reservations = u"预订管理";
inline constexpr QStringView consumptionQuery = u"宾客消费查询";
inline constexpr QStringView salesQuery = u"商品销售查询";
inline constexpr QStringView returnQuery = u"宾客退单查询";
inline constexpr QStringView creditBillQuery = u"挂单查询";
inline constexpr QStringView billQuery = u"账单查询";
inline constexpr QStringView businessStats = u"营业统计";
inline constexpr QStringView systemAdmin = u"系统管理";
inline constexpr QStringView goodsAdmin = u"物品管理";
inline constexpr QStringView memberAdmin = u"会员管理";
inline constexpr QStringView dataMaintenance = u"数据维护";
// Last right: four columns precede the rights and 22 fill positions 4 to 25, so ID follows at 26
// in table order.
inline constexpr QStringView tableDisable = u"餐台停用及恢复";
// The 22 right columns in table order (positions 4–25), also the order of the operator screen.
inline constexpr QStringView rights[] = {
    openBill, cancelBill, checkout, addConsumption, giftDish, returnDish, transferDish, mergeBills,
    splitBill, changeTable, reservations, consumptionQuery, salesQuery, returnQuery, creditBillQuery,
    billQuery, businessStats, systemAdmin, goodsAdmin, memberAdmin, dataMaintenance, tableDisable};
// The key's text is upper-case "ID" in every namespace, although the constant is `id`; SQL built
// from these constants gets that spelling.
inline constexpr QStringView id = u"ID";
} // namespace czyh

namespace czydlxx {   // login log
// The login log repeats czyh's operatorNo and loginName texts, so the same constants can name both
// tables' columns in one join.
inline constexpr QStringView name = u"czydlxx";
inline constexpr QStringView operatorNo = u"操作员编号";
inline constexpr QStringView loginName = u"操作员姓名";
inline constexpr QStringView loginTime = u"登录时间";
inline constexpr QStringView id = u"ID";
} // namespace czydlxx

namespace jzqzsz {   // checkout rounding setting
// The checkout rounding setting: a state column switching it on and a mode column choosing how.
inline constexpr QStringView name = u"jzqzsz";
inline constexpr QStringView roundingState = u"取整状态";
inline constexpr QStringView roundingMode = u"取整方式";
inline constexpr QStringView id = u"ID";
} // namespace jzqzsz

namespace mlsz {   // zeroing (write-off) setting
// The zeroing setting; its zeroingAmount text is also zdb's zeroingAmount, the amount written off
// on a bill.
inline constexpr QStringView name = u"mlsz";
inline constexpr QStringView zeroingState = u"抹零状态";
inline constexpr QStringView zeroingAmount = u"抹零金额";
inline constexpr QStringView id = u"ID";
} // namespace mlsz

namespace jfsz {   // member points setting
// The member points setting; yuanPerPoint names the 积分单位 column as it stands.
inline constexpr QStringView name = u"jfsz";
inline constexpr QStringView pointsState = u"积分状态";
inline constexpr QStringView yuanPerPoint = u"积分单位";
inline constexpr QStringView id = u"ID";
} // namespace jfsz

namespace jfdh {   // points exchange (only emptied by data clearing)
// Points exchange: productNo and productName share their texts with spb, xfb and the stock tables.
inline constexpr QStringView name = u"jfdh";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView pointsNeeded = u"所需积分";
inline constexpr QStringView id = u"ID";
} // namespace jfdh

// ---- service -------------------------------------------------------------------------

namespace ctb {   // dining tables
// The dining tables. The lock code and the table-state rule spell ctb, 餐台编号, 餐台状态 and 操作锁定 in
// their own SQL literals, so renaming any of them here must be matched there.
inline constexpr QStringView name = u"ctb";
// Key the lock code matches: TryLockTable and LockTableRow find a table by this column, and a
// table with no row is reported as NoSuchTable.
inline constexpr QStringView tableNo = u"餐台编号";
inline constexpr QStringView tableArea = u"餐台区域";
// ApplyFreedTableState moves this from the Free text to the Reserved text only when it still reads
// Free and an open reservation names the table.
inline constexpr QStringView tableState = u"餐台状态";
inline constexpr QStringView billingMode = u"计费方式";
inline constexpr QStringView seats = u"座位数";
inline constexpr QStringView guests = u"宾客人数";
inline constexpr QStringView deposit = u"预订押金";
inline constexpr QStringView amount = u"消费金额";
inline constexpr QStringView openedAt = u"开台时间";
inline constexpr QStringView occupiedFor = u"占用时间";
inline constexpr QStringView waiter = u"服务员";
inline constexpr QStringView remark = u"备注";
inline constexpr QStringView employeeNo = u"员工编号";
inline constexpr QStringView openDate = u"开台日期";
inline constexpr QStringView openTime = u"开台时刻";
// The test-and-set flag of the table lock: TryLockTable sets it true only where it is NULL or
// false, so a NULL flag counts as free; releases set it back to false only where it is true.
inline constexpr QStringView locked = u"操作锁定";
// merged, mainTable and mainTableNo mark a table that belongs to a merged bill; mainTable shares
// its text 主台 with btzt and btxx.
inline constexpr QStringView merged = u"合并状态";
inline constexpr QStringView mainTable = u"主台";
inline constexpr QStringView mainTableNo = u"主台编号";
inline constexpr QStringView id = u"ID";
} // namespace ctb

namespace qyb {   // areas; the key comes first
// Areas; the key comes first here, so positional code must not assume ID is last in this table.
inline constexpr QStringView name = u"qyb";
inline constexpr QStringView id = u"ID";
inline constexpr QStringView areaName = u"区域名称";
// Minimum charge per area; zdb's minimumShortfall holds the gap between a bill and such a charge.
inline constexpr QStringView minimumCharge = u"最低消费";
} // namespace qyb

namespace xfb {   // consumption lines of open tables
// Consumption lines of open tables: one row per ordered item, keyed to the table by tableNo.
inline constexpr QStringView name = u"xfb";
inline constexpr QStringView tableNo = u"餐台编号";
inline constexpr QStringView category = u"商品类别";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
// Named unitPrice here; the same value is kept as salePrice (销售单价) when zdxx copies the line into
// a bill.
inline constexpr QStringView unitPrice = u"商品单价";
inline constexpr QStringView costPrice = u"成本单价";
inline constexpr QStringView quantity = u"消费数量";
inline constexpr QStringView discountRatio = u"打折比例";
inline constexpr QStringView amount = u"消费金额";
inline constexpr QStringView discountAmount = u"优惠金额";
inline constexpr QStringView costAmount = u"成本金额";
inline constexpr QStringView grossProfit = u"毛盈利";
inline constexpr QStringView netProfit = u"净盈利";
inline constexpr QStringView lineState = u"商品状态";
inline constexpr QStringView earnsCommission = u"是否提成";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView returnRemark = u"退单备注";
// orderId, returnedQty and returnRemark describe the ordered line and its returns; they are copied
// into zdxx.
inline constexpr QStringView orderId = u"点菜ID";
inline constexpr QStringView returnedQty = u"退单数量";
inline constexpr QStringView stockTracked = u"是否计算";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView saleDate = u"销售日期";
// spare and served sit at positions 22 and 23, past the 0–21 range zdxx copies, so neither reaches
// a bill line.
inline constexpr QStringView spare = u"备用";
inline constexpr QStringView served = u"上菜状态";
inline constexpr QStringView id = u"ID";
} // namespace xfb

namespace zdb {   // bills
// Bill headers, one per checkout, keyed by billNo; zdxx and tcb refer to a bill through the same
// 结账单号 text.
inline constexpr QStringView name = u"zdb";
inline constexpr QStringView billNo = u"结账单号";
inline constexpr QStringView tableNo = u"餐台编号";
inline constexpr QStringView memberNo = u"会员编号";
inline constexpr QStringView guestName = u"宾客姓名";
inline constexpr QStringView consumptionDate = u"消费日期";
inline constexpr QStringView consumptionTime = u"消费时间";
inline constexpr QStringView settleDate = u"结算日期";
inline constexpr QStringView settleTime = u"结算时间";
inline constexpr QStringView roomCharge = u"房间费";
inline constexpr QStringView minimumShortfall = u"最低消费差额";
inline constexpr QStringView amount = u"消费金额";
inline constexpr QStringView discountAmount = u"优惠金额";
// amountDue, voucher, zeroingAmount and amountReceived are the checkout amounts; their meanings
// come from the settings tables jzqzsz and mlsz.
inline constexpr QStringView amountDue = u"应收金额";
inline constexpr QStringView voucher = u"代金券";
inline constexpr QStringView zeroingAmount = u"抹零金额";
inline constexpr QStringView amountReceived = u"实收金额";
inline constexpr QStringView paymentKind = u"结账方式";
inline constexpr QStringView guests = u"宾客人数";
inline constexpr QStringView billState = u"结账状态";
inline constexpr QStringView invoiced = u"是否开发票";
inline constexpr QStringView servedBy = u"服务员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView remark = u"备注";
inline constexpr QStringView employeeNo = u"员工编号";
inline constexpr QStringView commission = u"提成金额";
inline constexpr QStringView costAmount = u"成本金额";
inline constexpr QStringView grossProfit = u"毛盈利";
inline constexpr QStringView netProfit = u"净盈利";
inline constexpr QStringView billArea = u"所属区域";
// Shift-handover mark, spelled JB; czb and srzc use the same name and text for theirs.
inline constexpr QStringView handedOver = u"JB";
inline constexpr QStringView id = u"ID";
} // namespace zdb

namespace zdxx {   // bill lines: 结账单号, then the xfb columns 0–21 (商品单价 named 销售单价)
// Bill lines: billNo at position 0 shifts each xfb column k to k+1, so xfb's saleDate at 21 lands
// at 22 here and ID follows at 23.
inline constexpr QStringView name = u"zdxx";
inline constexpr QStringView billNo = u"结账单号";
inline constexpr QStringView tableNo = u"餐台编号";
inline constexpr QStringView category = u"商品类别";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
// Holds the value of xfb's unitPrice under the 销售单价 text, the one spb's salePrice uses.
inline constexpr QStringView salePrice = u"销售单价";
inline constexpr QStringView costPrice = u"成本单价";
inline constexpr QStringView quantity = u"消费数量";
inline constexpr QStringView discountRatio = u"打折比例";
inline constexpr QStringView amount = u"消费金额";
inline constexpr QStringView discountAmount = u"优惠金额";
inline constexpr QStringView costAmount = u"成本金额";
inline constexpr QStringView grossProfit = u"毛盈利";
inline constexpr QStringView netProfit = u"净盈利";
inline constexpr QStringView lineState = u"商品状态";
inline constexpr QStringView earnsCommission = u"是否提成";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView returnRemark = u"退单备注";
inline constexpr QStringView orderId = u"点菜ID";
inline constexpr QStringView returnedQty = u"退单数量";
inline constexpr QStringView stockTracked = u"是否计算";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView saleDate = u"销售日期";
inline constexpr QStringView id = u"ID";
} // namespace zdxx

namespace btzt {   // main tables of merged bills
// Merged bills: btzt lists each main table once, btxx one row per table merged into it.
inline constexpr QStringView name = u"btzt";
inline constexpr QStringView mainTable = u"主台";
inline constexpr QStringView id = u"ID";
} // namespace btzt

namespace btxx {   // tables merged into a main table
inline constexpr QStringView name = u"btxx";
inline constexpr QStringView mainTable = u"主台";
// The table merged in; its main table is in mainTable, the same 主台 text ctb uses.
inline constexpr QStringView subTable = u"子台";
inline constexpr QStringView id = u"ID";
} // namespace btxx

namespace tcb {   // staff commission earned at checkout
// Commission earned at checkout, one row per employee and product of a bill, tied to zdb by
// billNo.
inline constexpr QStringView name = u"tcb";
inline constexpr QStringView employeeNo = u"员工编号";
inline constexpr QStringView employeeName = u"员工姓名";
inline constexpr QStringView billNo = u"结账单号";
inline constexpr QStringView checkoutDate = u"结账日期";
inline constexpr QStringView checkoutTime = u"结账时间";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView soldQty = u"销售数量";
inline constexpr QStringView commission = u"提成金额";
inline constexpr QStringView id = u"ID";
} // namespace tcb

// ---- catalog, members, staff ---------------------------------------------------------

namespace spb {   // products
// Products; shortCode (商品简拼) is the same text the stock tables use for their shortCode.
inline constexpr QStringView name = u"spb";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView category = u"商品类别";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView costPrice = u"成本单价";
inline constexpr QStringView salePrice = u"销售单价";
inline constexpr QStringView stockTracked = u"是否计算";
inline constexpr QStringView earnsCommission = u"是否提成";
inline constexpr QStringView alarmStock = u"报警库存";
inline constexpr QStringView discounted = u"是否打折";
inline constexpr QStringView discountRatio = u"打折比例";
// Same text as bhlx's numbering, the one-row switch for product numbering.
inline constexpr QStringView numbering = u"编号类型";
inline constexpr QStringView id = u"ID";
// The name's other short codes (polyphones read otherwise), ",CQHG,ZQHG,"; '' when none,
// NULL until computed. Kept by the program for the searches, never shown.
inline constexpr QStringView codeVariants = u"简拼备选";
} // namespace spb

namespace splb {   // product categories; the key comes first
// Product categories, key first; category shares 商品类别 with spb, xfb and zdxx.
inline constexpr QStringView name = u"splb";
inline constexpr QStringView id = u"ID";
inline constexpr QStringView category = u"商品类别";
} // namespace splb

namespace dwb {   // units; the key comes first
// Units, key first; unit shares 商品单位 with spb, tccf and the stock tables.
inline constexpr QStringView name = u"dwb";
inline constexpr QStringView id = u"ID";
inline constexpr QStringView unit = u"商品单位";
} // namespace dwb

namespace tccf {   // set-meal components
// Set-meal components: setMealNo names the set meal and productNo each part.
inline constexpr QStringView name = u"tccf";
inline constexpr QStringView setMealNo = u"套餐编号";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView costPrice = u"成本单价";
inline constexpr QStringView salePrice = u"销售单价";
// The column text is plain 数量, unlike xfb's 消费数量, so it takes its own English name.
inline constexpr QStringView componentQty = u"数量";
inline constexpr QStringView stockTracked = u"是否计算";
inline constexpr QStringView id = u"ID";
} // namespace tccf

namespace bhlx {   // product numbering switch (one row)
// Product numbering switch; its one row is read through the numbering column.
inline constexpr QStringView name = u"bhlx";
inline constexpr QStringView numbering = u"编号类型";
inline constexpr QStringView id = u"ID";
} // namespace bhlx

namespace hyb {   // members
// Members; password comes first in table order, before memberNo.
inline constexpr QStringView name = u"hyb";
inline constexpr QStringView password = u"密码";
inline constexpr QStringView memberNo = u"会员编号";
inline constexpr QStringView memberName = u"会员姓名";
inline constexpr QStringView memberGender = u"会员性别";
inline constexpr QStringView birthday = u"会员生日";
inline constexpr QStringView phone = u"联系电话";
// expiryEnabled switches whether expiryDate is in force.
inline constexpr QStringView expiryEnabled = u"启动失效日期";
inline constexpr QStringView registerDate = u"登记日期";
inline constexpr QStringView expiryDate = u"失效日期";
inline constexpr QStringView cardType = u"卡类型";
inline constexpr QStringView memberType = u"会员类型";
inline constexpr QStringView points = u"当前积分";
inline constexpr QStringView totalSpent = u"累计消费金额";
// Stored-value balance; czb's recharges are kept apart in their own rows.
inline constexpr QStringView balance = u"存储卡余额";
inline constexpr QStringView memberState = u"当前状态";
inline constexpr QStringView usesPassword = u"是否使用密码";
inline constexpr QStringView id = u"ID";
} // namespace hyb

namespace hydj {   // member types
// Member types: discountRate and initialPoints per type, tied to hyb by memberType.
inline constexpr QStringView name = u"hydj";
inline constexpr QStringView memberType = u"会员类型";
inline constexpr QStringView discountRate = u"打折比率";
inline constexpr QStringView initialPoints = u"初始积分";
inline constexpr QStringView id = u"ID";
} // namespace hydj

namespace czb {   // member recharges
// Recharges: rechargeAmount with bonusAmount and bonusPoints granted alongside it.
inline constexpr QStringView name = u"czb";
inline constexpr QStringView memberNo = u"会员编号";
inline constexpr QStringView memberName = u"会员姓名";
inline constexpr QStringView rechargeAmount = u"充值金额";
inline constexpr QStringView bonusAmount = u"奖励金额";
inline constexpr QStringView bonusPoints = u"奖励积分";
inline constexpr QStringView rechargeDate = u"充值日期";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView id = u"ID";
inline constexpr QStringView handedOver = u"JB";   // counted in a shift handover; after ID
} // namespace czb

namespace ygb {   // employees
// Employees; initials (简拼) differs in text from the products' shortCode (商品简拼), so the two keep
// separate names.
inline constexpr QStringView name = u"ygb";
inline constexpr QStringView employeeNo = u"员工编号";
inline constexpr QStringView employeeName = u"员工姓名";
inline constexpr QStringView initials = u"简拼";
inline constexpr QStringView employeeGender = u"员工性别";
inline constexpr QStringView position = u"职务";
inline constexpr QStringView phone = u"联系电话";
inline constexpr QStringView remark = u"备注";
inline constexpr QStringView id = u"ID";
} // namespace ygb

namespace zwb {   // additional positions
// Additional positions, beside those given in ygb's position column.
inline constexpr QStringView name = u"zwb";
inline constexpr QStringView positionName = u"职务名称";
inline constexpr QStringView id = u"ID";
} // namespace zwb

namespace ygtc {   // commission per product and employee
// Commission per product and employee; tcb records what was earned from it at checkout.
inline constexpr QStringView name = u"ygtc";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView employeeNo = u"员工编号";
inline constexpr QStringView employeeName = u"员工姓名";
inline constexpr QStringView commission = u"提成金额";
inline constexpr QStringView position = u"职务";
inline constexpr QStringView id = u"ID";
} // namespace ygtc

namespace jflx {   // billing modes: per segment A–D a used flag, start hour, end hour, price per hour
// Billing modes; every column text here is ASCII, four blocks of the same four columns.
inline constexpr QStringView name = u"jflx";
// The column spelled "name" is modeName; tbl::jflx::name is the table name jflx, not this column.
inline constexpr QStringView modeName = u"name";
inline constexpr QStringView segmentA = u"A";
inline constexpr QStringView segmentB = u"B";
inline constexpr QStringView segmentC = u"C";
inline constexpr QStringView segmentD = u"D";
inline constexpr QStringView startA = u"A_S";
inline constexpr QStringView startB = u"B_S";
inline constexpr QStringView startC = u"C_S";
inline constexpr QStringView startD = u"D_S";
inline constexpr QStringView endA = u"A_E";
inline constexpr QStringView endB = u"B_E";
inline constexpr QStringView endC = u"C_E";
inline constexpr QStringView endD = u"D_E";
inline constexpr QStringView priceA = u"AM";
inline constexpr QStringView priceB = u"BM";
inline constexpr QStringView priceC = u"CM";
inline constexpr QStringView priceD = u"DM";
// The same columns by segment (A, B, C, D), in table order group by group.
inline constexpr QStringView segments[] = {segmentA, segmentB, segmentC, segmentD};
// Index i picks one segment in all four arrays: index 2 gives C, C_S, C_E and CM.
inline constexpr QStringView starts[] = {startA, startB, startC, startD};
inline constexpr QStringView ends[] = {endA, endB, endC, endD};
inline constexpr QStringView prices[] = {priceA, priceB, priceC, priceD};
inline constexpr QStringView id = u"ID";
} // namespace jflx

namespace ydxx {   // reservations
// Reservations; ApplyFreedTableState spells ydxx, 预订餐台 and 状态 in its own SQL, so a rename here
// must be matched there.
inline constexpr QStringView name = u"ydxx";
inline constexpr QStringView tableArea = u"餐台区域";
// The reserved table's 餐台编号 value; the table-state rule matches it against the table being freed.
inline constexpr QStringView reservedTable = u"预订餐台";
inline constexpr QStringView customerName = u"客人姓名";
inline constexpr QStringView reserveDate = u"预订日期";
inline constexpr QStringView reserveTime = u"预订时间";
inline constexpr QStringView deposit = u"预订押金";
inline constexpr QStringView phone = u"联系电话";
// Holds kOpenReservation while the guest is still awaited and kSeatedReservation once seated; only
// the first keeps a freed table reserved.
inline constexpr QStringView reservationState = u"状态";
inline constexpr QStringView remark = u"备注";
// reservationId is a column apart from the key ID below it.
inline constexpr QStringView reservationId = u"预订ID";
inline constexpr QStringView id = u"ID";
} // namespace ydxx

namespace jbb {   // shifts
// Shifts: opening cash, turnover, extra income and expense, and the amounts kept back and handed
// in at handover.
inline constexpr QStringView name = u"jbb";
inline constexpr QStringView loginName = u"操作员姓名";
inline constexpr QStringView openingCash = u"当班前余额";
inline constexpr QStringView shiftDate = u"当班日期";
inline constexpr QStringView shiftTime = u"当班时间";
inline constexpr QStringView handoverState = u"交班状态";
inline constexpr QStringView handoverDate = u"交班日期";
inline constexpr QStringView handoverTime = u"交班时间";
inline constexpr QStringView turnover = u"当班营业额";
inline constexpr QStringView extraIncome = u"额外收入";
inline constexpr QStringView extraExpense = u"额外支出";
inline constexpr QStringView keptBack = u"预留金额";
inline constexpr QStringView handedIn = u"上交金额";
inline constexpr QStringView id = u"ID";
} // namespace jbb

namespace srzc {   // income and expense records
// Income and expense records, marked by handedOver once counted in a handover.
inline constexpr QStringView name = u"srzc";
inline constexpr QStringView itemNo = u"项目编号";
inline constexpr QStringView itemName = u"项目名称";
inline constexpr QStringView itemAmount = u"项目金额";
inline constexpr QStringView recordedAt = u"记录时间";
inline constexpr QStringView inCharge = u"负责人";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView itemType = u"项目类型";
inline constexpr QStringView itemNote = u"项目说明";
inline constexpr QStringView inChargeNo = u"负责人编号";
inline constexpr QStringView handedOver = u"JB";
inline constexpr QStringView id = u"ID";
} // namespace srzc

namespace srxm {   // income and expense items
// Income and expense items: the names and types srzc records draw on.
inline constexpr QStringView name = u"srxm";
inline constexpr QStringView itemName = u"项目名称";
inline constexpr QStringView itemType = u"项目类型";
inline constexpr QStringView id = u"ID";
} // namespace srxm

// ---- inventory -----------------------------------------------------------------------

namespace kcb {   // stock over all warehouses
// Stock summed over all warehouses; kcbxx keeps the same product columns per warehouse.
inline constexpr QStringView name = u"kcb";
inline constexpr QStringView productType = u"商品类型";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView unitPrice = u"商品单价";
inline constexpr QStringView stockQty = u"库存数量";
inline constexpr QStringView stockValue = u"库存金额";
inline constexpr QStringView id = u"ID";
} // namespace kcb

namespace kcbxx {   // stock per warehouse
inline constexpr QStringView name = u"kcbxx";
inline constexpr QStringView productType = u"商品类型";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView unitPrice = u"商品单价";
inline constexpr QStringView stockQty = u"库存数量";
// The warehouse column kcb lacks; its text 仓库名称 is also cklb's key name.
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView id = u"ID";
} // namespace kcbxx

namespace cklb {   // warehouses
// Warehouses, one name per row.
inline constexpr QStringView name = u"cklb";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView id = u"ID";
} // namespace cklb

namespace ghs {   // suppliers
// Suppliers; supplierNo links cgjl and thd headers to a supplier.
inline constexpr QStringView name = u"ghs";
inline constexpr QStringView companyCode = u"公司简拼";
inline constexpr QStringView supplierNo = u"供货商编号";
inline constexpr QStringView companyName = u"公司名称";
inline constexpr QStringView contact = u"联系人";
inline constexpr QStringView landline = u"固定电话";
inline constexpr QStringView mobile = u"手机号码";
inline constexpr QStringView address = u"联系地址";
inline constexpr QStringView remark = u"备注";
inline constexpr QStringView id = u"ID";
} // namespace ghs

namespace cgjl {   // purchase headers
// Purchase headers keyed by purchaseNo; cgxx repeats it on each line.
inline constexpr QStringView name = u"cgjl";
inline constexpr QStringView supplierNo = u"供货商编号";
inline constexpr QStringView purchaseNo = u"采购单号";
inline constexpr QStringView originalNo = u"原始单号";
inline constexpr QStringView supplier = u"供货单位";
inline constexpr QStringView purchaseDate = u"采购日期";
inline constexpr QStringView amountPayable = u"应付金额";
inline constexpr QStringView amountPaid = u"实付金额";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView purchaseRemark = u"采购备注";
inline constexpr QStringView employeeNo = u"员工编号";
inline constexpr QStringView id = u"ID";
} // namespace cgjl

namespace cgxx {   // purchase lines
// Purchase lines: quantity times unitPrice gives total, held in 合计金额.
inline constexpr QStringView name = u"cgxx";
inline constexpr QStringView purchaseNo = u"采购单号";
inline constexpr QStringView productType = u"商品类型";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView unitPrice = u"商品单价";
inline constexpr QStringView purchaseQty = u"采购数量";
inline constexpr QStringView total = u"合计金额";
inline constexpr QStringView purchaseDate = u"采购日期";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView supplier = u"供货单位";
inline constexpr QStringView id = u"ID";
} // namespace cgxx

namespace thd {   // purchase-return headers
// Purchase-return headers keyed by goodsReturnNo; thxx lines carry it.
inline constexpr QStringView name = u"thd";
inline constexpr QStringView supplierNo = u"供货商编号";
inline constexpr QStringView goodsReturnNo = u"退货单号";
inline constexpr QStringView originalNo = u"原始单号";
inline constexpr QStringView supplier = u"供货单位";
inline constexpr QStringView goodsReturnDate = u"退货日期";
inline constexpr QStringView refundDue = u"应退金额";
inline constexpr QStringView refunded = u"实退金额";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView goodsReturnRemark = u"退货备注";
inline constexpr QStringView employeeNo = u"员工编号";
inline constexpr QStringView id = u"ID";
} // namespace thd

namespace thxx {   // purchase-return lines
// Purchase-return lines, laid out like cgxx with the return number, date and quantity in place of
// the purchase ones.
inline constexpr QStringView name = u"thxx";
inline constexpr QStringView goodsReturnNo = u"退货单号";
inline constexpr QStringView productType = u"商品类型";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView unitPrice = u"商品单价";
inline constexpr QStringView goodsReturnQty = u"退货数量";
inline constexpr QStringView total = u"合计金额";
inline constexpr QStringView goodsReturnDate = u"退货日期";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView supplier = u"供货单位";
inline constexpr QStringView id = u"ID";
} // namespace thxx

namespace dbb {   // transfer headers
// Transfers between two warehouses, fromWarehouse and toWarehouse; dbxx repeats both per line.
inline constexpr QStringView name = u"dbb";
inline constexpr QStringView transferNo = u"调拨单号";
inline constexpr QStringView originalNo = u"原始单号";
inline constexpr QStringView transferDate = u"调拨日期";
inline constexpr QStringView transferAmount = u"调拨金额";
inline constexpr QStringView fromWarehouse = u"调出仓库";
inline constexpr QStringView toWarehouse = u"调入仓库";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView transferRemark = u"调拨备注";
inline constexpr QStringView id = u"ID";
} // namespace dbb

namespace dbxx {   // transfer lines
// Transfer lines keyed to their header by transferNo.
inline constexpr QStringView name = u"dbxx";
inline constexpr QStringView transferNo = u"调拨单号";
inline constexpr QStringView productType = u"商品类型";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView unitPrice = u"商品单价";
inline constexpr QStringView transferQty = u"调拨数量";
inline constexpr QStringView total = u"合计金额";
inline constexpr QStringView fromWarehouse = u"调出仓库";
inline constexpr QStringView toWarehouse = u"调入仓库";
inline constexpr QStringView transferDate = u"调拨日期";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView id = u"ID";
} // namespace dbxx

namespace xhb {   // consumption-issue headers
// Consumption-issue headers keyed by issueNo.
inline constexpr QStringView name = u"xhb";
inline constexpr QStringView issueNo = u"出库单号";
inline constexpr QStringView originalNo = u"原始单号";
inline constexpr QStringView issueDate = u"出库日期";
inline constexpr QStringView issueAmount = u"出库金额";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
// The remark's text begins 出货, not the 出库 of the other issue columns; it stands as spelled.
inline constexpr QStringView issueRemark = u"出货备注";
inline constexpr QStringView id = u"ID";
} // namespace xhb

namespace xhck {   // consumption-issue lines
// Consumption-issue lines keyed to their header by issueNo.
inline constexpr QStringView name = u"xhck";
inline constexpr QStringView issueNo = u"出库单号";
inline constexpr QStringView productType = u"商品类型";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView unitPrice = u"商品单价";
inline constexpr QStringView issueQty = u"出库数量";
inline constexpr QStringView total = u"合计金额";
inline constexpr QStringView warehouse = u"仓库名称";
inline constexpr QStringView issueDate = u"出库日期";
inline constexpr QStringView handledBy = u"经手员工";
inline constexpr QStringView operatorName = u"操作员";
inline constexpr QStringView id = u"ID";
} // namespace xhck

namespace pdb {   // stocktaking list
// Stocktaking list: differenceQty holds the gap between countedQty and stockQty per product.
inline constexpr QStringView name = u"pdb";
inline constexpr QStringView productType = u"商品类型";
inline constexpr QStringView productNo = u"商品编号";
inline constexpr QStringView productName = u"商品名称";
inline constexpr QStringView shortCode = u"商品简拼";
inline constexpr QStringView unit = u"商品单位";
inline constexpr QStringView averagePrice = u"库存均价";
inline constexpr QStringView stockQty = u"库存数量";
inline constexpr QStringView countedQty = u"盘点数量";
inline constexpr QStringView differenceQty = u"盈亏数量";
inline constexpr QStringView total = u"合计金额";
inline constexpr QStringView countedWarehouse = u"盘点仓库";
inline constexpr QStringView id = u"ID";
} // namespace pdb

// ---- lock store ----------------------------------------------------------------------

namespace czs {   // table locks held by workstations; no key column
// The lock store's table; TryLockTable, ClearStaleLocks and the releases spell czs, cid, 工作站 and
// 锁定时间 in their own SQL, so renaming them here changes nothing there.
inline constexpr QStringView name = u"czs";
// The locked table's 餐台编号; with station it picks one holder's row, and a row for a table with no
// holder's flag is cleared as an orphan.
inline constexpr QStringView lockedTable = u"cid";
// The holder, from Database::lockOwner(); ClearStaleLocks deletes every row bearing this
// workstation's value at login.
inline constexpr QStringView station = u"工作站";
// Written from timestampText() each time a lock row is inserted.
inline constexpr QStringView lockedAt = u"锁定时间";
} // namespace czs

} // namespace kw::tbl
