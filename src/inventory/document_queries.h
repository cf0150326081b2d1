#pragma once
// The management lists of the four stock documents: the documents of a date range, the lines
// of one document, all lines of the range, their totals and the advanced query's filters.
// Ranges compare the stored text dates (the date indexes serve them), filters are bound
// values, and every total is one SUM in the store in exact money, so three years of documents
// answer like a day.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "inventory/documents.h"
#include "report_engine/query_part.h"

class QObject;

namespace kw {
class PagedQueryModel;

// What the manager and its advanced query narrow the documents by; an empty text narrows
// nothing. Each kind reads only its own filters.
struct DocumentFilter {
    QDate from, to;            // the document date, both ends included
    QString supplier;          // 供货单位 (purchases, returns)
    QString warehouse;         // 仓库名称; 调出仓库 for transfers
    QString toWarehouse;       // 调入仓库 (transfers)
    QString employee;          // 经手员工
    QString operatorName;      // 操作员
    QString number;            // 出库单号 (issues)
};

// The header rows and the line rows the filter selects.
QueryPart documentCondition(DocKind kind, const DocumentFilter& f);
QueryPart lineCondition(DocKind kind, const DocumentFilter& f);

struct DocumentTotals {
    qint64 count = 0;
    Money amount;              // 应付/应退/调拨/出库金额
    Money paid;                // 实付/实退金额; zero for transfers and issues
    bool operator==(const DocumentTotals&) const = default;
};
struct LineTotals {
    qint64 count = 0;
    double quantity = 0;
    Money amount;              // 合计金额
    bool operator==(const LineTotals&) const = default;
};
DocumentTotals documentTotals(Database& db, DocKind kind, const QueryPart& documents);
LineTotals lineTotals(Database& db, DocKind kind, const QueryPart& lines);

// The document list: the header table's columns under their names (cgjl/thd 0–10, dbb 0–8,
// xhb 0–7); amounts by the small-number rule. The detail list: every line column (0–13,
// xhck 0–12). Both read a page at a time.
QStringList documentHeaders(DocKind kind);
QStringList lineHeaders(DocKind kind);
PagedQueryModel* documentListModel(DocKind kind, QObject* parent);
PagedQueryModel* lineListModel(DocKind kind, QObject* parent);

// The lines of one document, columns 1–8 of the line table in entry order, and their totals.
struct DocumentLines {
    QList<QStringList> rows;
    LineTotals totals;
};
QStringList documentLineHeaders(DocKind kind);
DocumentLines documentLines(Database& db, DocKind kind, const QString& number);

// A cell of a document row by its column name ("" when the kind has no such column).
QString documentCell(DocKind kind, const QStringList& documentRow, QStringView column);
QString documentNumber(DocKind kind, const QStringList& documentRow);

// Texts of the screen: the views ("采购单据"/"采购明细"), export sheets ("采购单据"/"采购详细"),
// the print totals, the header line of one document's print, the columns exported.
QString viewName(DocKind kind, bool details);
QString sheetName(DocKind kind, bool details);
QString documentTotalSpec(DocKind kind);                 // "应付金额^0.00|实付金额^0.00" …
inline constexpr char kLineTotalSpec[] = "合计金额^0.00";
QString documentPrintSubtitle(DocKind kind, const QStringList& documentRow);
QList<int> documentExportColumns(DocKind kind);
QList<int> lineExportColumns(DocKind kind);
// Columns kept as text in an export (numbers and codes) of either list.
QList<int> documentTextColumns(DocKind kind);
QList<int> lineTextColumns(DocKind kind);

// The advanced query's choices, the "all" entry first.
inline constexpr const char16_t* kAllSuppliersChoice = u"全部供货商";
inline constexpr const char16_t* kAllEmployeesChoice = u"全部员工";
inline constexpr const char16_t* kAllDocumentsChoice = u"全部单据";
QStringList supplierChoices(Database& db);    // + ghs 公司名称
QStringList employeeChoices(Database& db);    // + ygb 员工姓名
QStringList operatorChoices(Database& db);    // + czyh 操作员姓名
QStringList warehouseFilterChoices(Database& db);   // "全部仓库", "总仓库", cklb names
// A choice as a filter: the "all" entry and an empty text narrow nothing.
QString filterValue(const QString& choice);

} // namespace kw
