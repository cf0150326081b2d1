/*
 * Builds and runs the read-only queries behind the front desk's query screens and turns each
 * record into the text cells those screens show. Each query pairs a headers function with a cells
 * function; both must keep the same length and column order, since the dialogs feed both into one
 * table model. The bill query is assembled as a Statement, whose condition part can be used alone,
 * and QueryBills runs it. Dates are bound as yyyy-MM-dd text.
 */
#include "service/service_queries.h"

#include "data/database.h"
#include "data/formats.h"
#include "data/tables.h"

namespace kw {

namespace {

// Zero-padded year-month-day text sorts like the date itself, so BETWEEN on the stored text
// includes both end dates.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

// ---- 在店宾客消费查询 ----

QList<ConsumptionLine> GuestConsumption(Database& db, const QString& table) {
    QList<ConsumptionLine> out;
    // A blank or whitespace-only table number lists the lines of every table.
    const QString t = table.trimmed();
    const RowSet rs = t.isEmpty() ? db.query(QStringLiteral("SELECT * FROM xfb ORDER BY ID"))
                                  : db.query(QStringLiteral("SELECT * FROM xfb WHERE 餐台编号 = ? ORDER BY ID"), {t});
    for (const Row r : rs) out << lines::fromRow(r);
    return out;
}

QStringList guestConsumptionHeaders() {
    return {QStringLiteral("餐台编号"), QStringLiteral("消费商品"), QStringLiteral("商品单价"), QStringLiteral("消费数量"),
            QStringLiteral("打折比例"), QStringLiteral("消费金额"), QStringLiteral("优惠金额"), QStringLiteral("退单数量"),
            QStringLiteral("操作员")};
}

QStringList guestConsumptionCells(const ConsumptionLine& l) {
    return {l.table, l.shownName(), l.price.toString(), formatQuantity(l.quantity), ratioText(l.ratio), l.amount.toString(),
            l.discount.toString(), formatQuantity(l.returned), l.operatorName};
}

// ---- 宾客退单查询 ----

QList<SettledLine> ReturnLines(Database& db, const QDate& from, const QDate& to, const QString& search) {
    const QString base = QStringLiteral("SELECT * FROM zdxx WHERE 销售日期 BETWEEN ? AND ? AND 商品状态 = ?");
    // base and args are shared with the probe below, so it searches the same range and state.
    QVariantList args{dateText(from), dateText(to), toText(LineState::Returned)};
    QString sql = base;
    const QString s = search.trimmed();
    if (!s.isEmpty()) {
        // The probe treats the search as a product number. If any return line in the range
        // matches, the filter is by product; otherwise it is by bill number. Search 1001 with
        // returns of product 1001 in range filters by product; with none, it looks for bill 1001.
        const bool product = !db.query(base + QStringLiteral(" AND 商品编号 = ?"), args + QVariantList{s}).isEmpty();
        sql += product ? QStringLiteral(" AND 商品编号 = ?") : QStringLiteral(" AND 结账单号 = ?");
        args << s;
    }
    QList<SettledLine> out;
    for (const Row r : db.query(sql + QStringLiteral(" ORDER BY ID"), args))
        out << lines::settledFromRow(r);
    return out;
}

QStringList returnLineHeaders() {
    return {QStringLiteral("结账单号"), QStringLiteral("结账餐台"), QStringLiteral("商品编号"), QStringLiteral("商品名称"),
            QStringLiteral("退单日期"), QStringLiteral("单价"), QStringLiteral("数量"), QStringLiteral("折率"),
            QStringLiteral("合计金额"), QStringLiteral("操作员"), QStringLiteral("仓库名称"), QStringLiteral("退单备注")};
}

QStringList returnLineCells(const SettledLine& s) {
    const ConsumptionLine& l = s.line;
    return {s.billNo, l.table, l.product, l.shownName(), l.saleDate, l.price.toString(), formatQuantity(l.quantity),
            ratioText(l.ratio), l.amount.toString(), l.operatorName, l.warehouse, l.returnRemark};
}

// ---- 账单查询 ----

Statement BillQueryCondition(const BillFilter& f) {
    // Only fixed column names enter the SQL text; every value is bound, with the two dates as the
    // range ends on 结算日期.
    Statement st{QStringLiteral(" FROM zdb WHERE 结算日期 BETWEEN ? AND ?"), {dateText(f.from), dateText(f.to)}};
    if (f.kind) {
        st.sql += QStringLiteral(" AND 结账方式 = ?");
        st.args << toText(*f.kind);
    }
    if (!f.value.trimmed().isEmpty()) {
        // Indexed by BillField, so its order must follow the enum: BillNo, Table, Member, Area,
        // Cashier.
        static const char16_t* const columns[] = {u"结账单号", u"餐台编号", u"会员编号", u"所属区域", u"操作员"};
        st.sql += QStringLiteral(" AND %1 = ?").arg(QString::fromUtf16(columns[int(f.field)]));
        // Trimmed both for the emptiness test and for the bound value, so surrounding spaces never
        // reach the comparison.
        st.args << f.value.trimmed();
    }
    return st;
}

Statement BillQueryStatement(const BillFilter& f) {
    Statement st = BillQueryCondition(f);
    // Ordering by date and then ID keeps bills of the same day in entry order.
    st.sql = QStringLiteral("SELECT ") + rec::Bill::selectColumns() + st.sql + QStringLiteral(" ORDER BY 结算日期, ID");
    return st;
}

QList<rec::Bill> QueryBills(Database& db, const BillFilter& f) {
    const Statement st = BillQueryStatement(f);
    QList<rec::Bill> out;
    for (const Row r : db.query(st.sql, st.args)) out << rec::Bill::fromRow(r);
    return out;
}

BillTotals TotalsOf(const QList<rec::Bill>& bills) {
    // An empty list gives default-constructed totals.
    BillTotals t;
    for (const rec::Bill& b : bills) {
        t.due += b.amountDue;
        t.voucher += b.voucher;
        t.zeroing += b.zeroingAmount;
        t.received += b.amountReceived;
    }
    return t;
}

QStringList billQueryHeaders() {
    return {QStringLiteral("结账单号"), QStringLiteral("餐台编号"), QStringLiteral("会员编号"), QStringLiteral("宾客姓名"),
            QStringLiteral("消费时间"), QStringLiteral("结账时间"), QStringLiteral("房间费"), QStringLiteral("最低消费差额"),
            QStringLiteral("消费金额"), QStringLiteral("优惠金额"), QStringLiteral("应收金额"), QStringLiteral("代金券"),
            QStringLiteral("实收金额"), QStringLiteral("抹零金额"), QStringLiteral("结账方式"), QStringLiteral("结账状态"),
            QStringLiteral("是否开发票"), QStringLiteral("服务员"), QStringLiteral("收银员"), QStringLiteral("备注")};
}

QStringList billQueryCells(const rec::Bill& b) {
    // Date and time are joined with a space. The three optional fields show as empty text when
    // unset. The 20 cells follow billQueryHeaders.
    return {b.billNo, b.tableNo, b.memberNo, b.guestName, b.consumptionDate + QLatin1Char(' ') + b.consumptionTime,
            b.settleDate + QLatin1Char(' ') + b.settleTime, b.roomCharge.toString(), b.minimumShortfall.toString(),
            b.amount.toString(), b.discountAmount.toString(), b.amountDue.toString(), b.voucher.toString(),
            b.amountReceived.toString(), b.zeroingAmount.toString(), b.paymentKind ? toText(*b.paymentKind) : QString(),
            b.billState ? toText(*b.billState) : QString(), b.invoiced ? toText(*b.invoiced) : QString(), b.servedBy,
            b.operatorName, b.remark};
}

QStringList billLineHeaders() {
    return {QStringLiteral("商品编号"), QStringLiteral("商品名称"), QStringLiteral("销售单价"), QStringLiteral("消费数量"),
            QStringLiteral("打折比例"), QStringLiteral("消费金额"), QStringLiteral("优惠金额"), QStringLiteral("退单备注")};
}

QStringList billLineCells(const ConsumptionLine& l) {
    return {l.product, l.shownName(), l.price.toString(), formatQuantity(l.quantity), ratioText(l.ratio), l.amount.toString(),
            l.discount.toString(), l.returnRemark};
}

QStringList areaNames(Database& db) {
    QStringList out;
    // Ordered by ID, which becomes the order of the area choice list.
    for (const Row r : db.query(QStringLiteral("SELECT 区域名称 FROM qyb ORDER BY ID"))) out << r.text(tbl::qyb::areaName);
    return out;
}

QStringList cashierNames(Database& db) {
    QStringList out;
    // Ordered by operator number for the cashier choice list.
    for (const Row r : db.query(QStringLiteral("SELECT 操作员姓名 FROM czyh ORDER BY 操作员编号"))) out << r.text(tbl::czyh::loginName);
    return out;
}

} // namespace kw
