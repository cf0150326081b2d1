/*
 * Keeps the supplier table ghs up to date through a Database reference. For a search text, find
 * tries a LIKE on the number, then the name, then the code, and stops at the first column that
 * returns rows. add and modify both trim the record and rebuild the code from the name before the
 * required-field and length checks, then read exec's affected-row count to turn a lost race into a
 * refusal. remove deletes by number and ignores the count, so deleting a number that is already
 * gone passes silently.
 */
#include "inventory/suppliers.h"

#include "text/pinyin.h"
#include "data/database.h"
#include "data/limits.h"
#include "data/tables.h"

namespace kw {

namespace {
namespace c = tbl::ghs;

// The code is not trimmed itself: it is recomputed from the already trimmed name, so blanks around
// the name can never change it.
void trim(rec::Supplier& s) {
    for (QString* f : {&s.supplierNo, &s.companyName, &s.contact, &s.landline, &s.mobile, &s.address, &s.remark})
        *f = f->trimmed();
    s.companyCode = Suppliers::codeOf(s.companyName);
}

QList<rec::Supplier> suppliersOf(const RowSet& rows) {
    QList<rec::Supplier> out;
    out.reserve(rows.size());
    for (const Row r : rows) out << rec::Supplier::fromRow(r);
    return out;
}
} // namespace

QString Suppliers::codeOf(const QString& companyName) { return PinyinInitials(companyName); }

QList<rec::Supplier> Suppliers::find(const QString& text) {
    const QString select = QStringLiteral("SELECT %1 FROM ghs").arg(rec::Supplier::selectColumns());
    const QString order = QStringLiteral(" ORDER BY ID");
    // Empty text skips both the WHERE clause and the LIKE parameter, returning the whole table in
    // ID order.
    if (text.isEmpty()) return suppliersOf(m_db.query(select + order));
    RowSet rows;
    // A column that matches nothing leaves rows empty and the loop moves on, so a text found in no
    // column yields an empty list. A text found in the number column is never looked for in names
    // or codes.
    for (QStringView column : {c::supplierNo, c::companyName, c::companyCode}) {
        rows = m_db.query(select + QStringLiteral(" WHERE ") + m_db.containsLike(column.toString()) + order,
                          {Database::likePattern(text)});
        if (!rows.isEmpty()) break;
    }
    return suppliersOf(rows);
}

// Same ID order as find, so pick lists and the search grid list suppliers alike.
QList<SupplierChoice> Suppliers::choices() {
    QList<SupplierChoice> out;
    for (const Row r : m_db.query(QStringLiteral("SELECT 供货商编号, 公司名称 FROM ghs ORDER BY ID")))
        out << SupplierChoice{r.text(c::supplierNo), r.text(c::companyName)};
    return out;
}

namespace {
// The supplier's texts go on documents printed and exported in GBK; none is stored cut.
Refusal supplierTextRefusal(const rec::Supplier& s) {
    return textRefusal({{QStringLiteral("供货商编号"), s.supplierNo, kMaxTextLength},
                        {QStringLiteral("公司名称"), s.companyName, kMaxTextLength},
                        {QStringLiteral("公司简拼"), s.companyCode, kMaxTextLength},
                        {QStringLiteral("联系人"), s.contact, kMaxTextLength},
                        {QStringLiteral("固定电话"), s.landline, kMaxTextLength},
                        {QStringLiteral("手机号码"), s.mobile, kMaxTextLength},
                        {QStringLiteral("联系地址"), s.address, kMaxTextLength}});
}
} // namespace

Refusal Suppliers::add(rec::Supplier& s) {
    trim(s);
    if (s.supplierNo.isEmpty()) return Refusal::because(QStringLiteral("供货商编号不能为空！"));
    if (s.companyName.isEmpty()) return Refusal::because(QStringLiteral("公司名称不能为空！"));
    // The length checks run after trimming and rebuilding the code, so they measure exactly the
    // values that will be stored.
    if (const Refusal r = supplierTextRefusal(s); r.refused()) return r;
    // The unique index on the number settles two workstations adding one number at once.
    const int added = m_db.exec(QStringLiteral("INSERT INTO ghs (公司简拼, 供货商编号, 公司名称, 联系人, 固定电话, 手机号码, 联系地址, 备注) "
                                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                                {s.companyCode, s.supplierNo, s.companyName, s.contact, s.landline, s.mobile, s.address, s.remark});
    // A conflicting insert is skipped rather than failing, so exec returns 0 and the number is
    // reported as taken.
    if (added == 0) return Refusal::because(QStringLiteral("此供货商编号已经存在！"));
    return {};
}

Refusal Suppliers::modify(rec::Supplier& s) {
    trim(s);
    if (s.companyName.isEmpty()) return Refusal::because(QStringLiteral("公司名称不能为空！"));
    if (const Refusal r = supplierTextRefusal(s); r.refused()) return r;
    const int changed = m_db.exec(QStringLiteral("UPDATE ghs SET 公司简拼 = ?, 公司名称 = ?, 联系人 = ?, 固定电话 = ?, 手机号码 = ?, "
                                                 "联系地址 = ?, 备注 = ? WHERE 供货商编号 = ?"),
                                  {s.companyCode, s.companyName, s.contact, s.landline, s.mobile, s.address, s.remark, s.supplierNo});
    // Another workstation deleted it meanwhile: saying so beats pretending it was stored.
    if (changed == 0) return Refusal::because(QStringLiteral("此供货商已经不存在！"));
    return {};
}

void Suppliers::remove(const QString& supplierNo) {
    m_db.exec(QStringLiteral("DELETE FROM ghs WHERE 供货商编号 = ?"), {supplierNo});
}

} // namespace kw
