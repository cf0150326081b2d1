#pragma once
// Purchase documents (cgjl + cgxx): saving one moves stock in, deleting one moves it back.
// Each is one transaction — header, lines and every stock move, or nothing — and the
// document number is given at save, so two stations never share one.
#include "inventory/documents.h"

namespace kw {
struct PurchaseHeader {
    QString supplierNo, supplier;       // ghs.供货商编号 and 公司名称
    QString originalNo;                 // optional: "*" when empty
    QDate date;
    Money paid;                         // 实付金额
    QString warehouse;
    QString employeeNo, handledBy;      // ygb.员工编号 and 员工姓名
    QString operatorName;
    QString remark;                     // optional: "*" when empty
};

class Purchases {
public:
    explicit Purchases(Database& db) : m_db(db) {}
    // The refusals of "保存" in their order; nothing is stored when one is given.
    static Refusal check(const PurchaseHeader& h, const QList<DocumentLine>& lines);
    // Stores the document and moves stock; gives the number it was stored under.
    Result<QString> save(const PurchaseHeader& h, const QList<DocumentLine>& lines);
    // Deletes the document and reverses its stock, exactly once even when two stations
    // delete it together.
    Refusal remove(const QString& number);

private:
    Database& m_db;
};

} // namespace kw
