#pragma once
// 商品销售查询 over the bill lines (zdxx) of a range of sale dates: a summary per product in the
// order products first appear (one GROUP BY in the store), the lines of one product, or all lines.
// It counts by 销售日期 and line amounts, 营业统计 by 结算日期 and bill amounts: the two need not match.
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"
#include "reports/statistics.h"

namespace kw {
class Database;
class Row;
class PagedQueryModel;

struct SalesFilter {
    QDate from, to;   // 销售日期, both ends included
    QString text;     // a product number, else a product name; empty: every product
};

// Lines sold from..to; a text filters by 商品编号 when any line of the range has it, else by 商品名称.
QueryPart salesCondition(Database& db, const SalesFilter& f);
// Lines of one product number sold from..to.
QueryPart productCondition(const QDate& from, const QDate& to, const QString& product);

struct SalesSummaryRow {
    QString product, name;   // the name of the product's first line, without marks
    double quantity = 0;     // returns (negative lines) net out
    Money amount;
    bool operator==(const SalesSummaryRow&) const = default;
};
QList<SalesSummaryRow> salesSummary(Database& db, const QueryPart& condition);
Money salesAmount(const QList<SalesSummaryRow>& rows);

QStringList salesSummaryHeaders();
QStringList salesSummaryCells(const SalesSummaryRow& r);
QStringList productDetailHeaders();
QStringList productDetailCells(const Row& zdxxRow);
QStringList salesLineHeaders();
QStringList salesLineCells(const Row& zdxxRow);

// The product detail and all-lines lists, read a page at a time.
PagedQueryModel* productDetailModel(QObject* parent);
PagedQueryModel* salesLineModel(QObject* parent);

// "销售日期：从 … 至 …" with the dates as the fields show them.
QString salesSubtitle(const QString& fromShown, const QString& toShown);
inline constexpr char kSummaryTotalSpec[] = "合计金额^0.00";
inline constexpr char kLinesTotalSpec[] = "销售金额^0.00|优惠金额^0.00";

} // namespace kw
