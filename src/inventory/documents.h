#pragma once
// The four stock documents — purchase (CG), purchase return (TH), transfer (DB) and
// consumption issue (XH) — share one shape: a header, lines, a number given at save, and a
// delete that reverses the stock exactly once. Each kind has its own tables, columns and texts.
// Saving and deleting are each one transaction: header, lines and every stock move, or nothing.
#include <QDate>
#include <QList>
#include <QString>
#include "data/money.h"
#include "data/refusal.h"

namespace kw {
class Database;

enum class DocKind { Purchase, Return, Transfer, Issue };

// Where a kind is stored and how it is worded.
struct DocKindInfo {
    DocKind kind;
    QString prefix;          // "CG", "TH", "DB", "XH"
    QString headerTable;     // cgjl, thd, dbb, xhb
    QString lineTable;       // cgxx, thxx, dbxx, xhck
    QString numberColumn;    // 采购单号, 退货单号, 调拨单号, 出库单号 (header and lines)
    QString dateColumn;      // 采购日期, 退货日期, 调拨日期, 出库日期 (header and lines)
    QString quantityColumn;  // 采购数量, 退货数量, 调拨数量, 出库数量 (lines)
    QString amountColumn;    // 应付金额, 应退金额, 调拨金额, 出库金额 (header)
    QString paidColumn;      // 实付金额, 实退金额; empty for transfers and issues
    QString remarkColumn;    // 采购备注, 退货备注, 调拨备注, 出货备注
    QString noun;            // 采购, 退货, 调拨, 出库 — as in "请选择要删除的采购单据！"
    QString entryTitle;      // 商品采购, 退货出库, 调拨添加, 出库添加
    QString managerTitle;    // 商品采购管理, 商品退货管理, 调拨管理, 消耗出库管理
    QString printTitle;      // 采购单, 退货单, 调拨单, 出库单
    bool hasSupplier() const { return kind == DocKind::Purchase || kind == DocKind::Return; }
};
const DocKindInfo& docKind(DocKind kind);

struct DocumentLine {
    QString productType, productNo, productName, shortCode, unit;
    Money unitPrice;
    double quantity = 0;
    Money amount() const { return unitPrice.times(quantity); }
};

struct DocumentHeader {
    QString supplierNo, supplier;       // ghs.供货商编号 and 公司名称; purchases and returns only
    QString originalNo;                 // optional: "*" when empty
    QDate date;
    Money paid;                         // 实付金额 / 实退金额; purchases and returns only
    QString warehouse;                  // 仓库名称 (purchase, return, issue) or 调出仓库 (transfer)
    QString toWarehouse;                // 调入仓库; transfers only
    QString employeeNo, handledBy;      // ygb.员工编号 and 员工姓名
    QString operatorName;
    QString remark;                     // optional: "*" when empty
};

// prefix + yyyymmdd + 4 digits, one past the largest number of that date in table.column.
QString nextDocumentNumber(Database& db, const QString& prefix, const QString& table, const QString& column, const QDate& date);

class Documents {
public:
    Documents(Database& db, DocKind kind) : m_db(db), m_kind(kind) {}
    const DocKindInfo& info() const { return docKind(m_kind); }
    // The number the entry screen shows; the stored one is given at save and may differ
    // when another station saved a document of that date meanwhile.
    QString nextNumber(const QDate& date) const;
    // The refusals of "保存" in their order; nothing is stored when one is given.
    static Refusal check(DocKind kind, const DocumentHeader& h, const QList<DocumentLine>& lines);
    // Stores the document and moves stock; gives the number it was stored under.
    Result<QString> save(const DocumentHeader& h, const QList<DocumentLine>& lines);
    // Deletes the document and reverses its stock, exactly once even when two stations
    // delete it together.
    Refusal remove(const QString& number);

private:
    Database& m_db;
    DocKind m_kind;
};

} // namespace kw
