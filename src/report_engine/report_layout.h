#pragma once
// A grid report laid out on pages as plain geometry: every page a list of texts in rectangles
// and of boxes, all in twips from the page's top-left corner as printed. Nothing is painted
// here; report_painter_view.h draws a page on a printer, a PDF or the preview.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>
#include "data/money.h"
#include "data/refusal.h"
#include "report_engine/page_layout.h"

namespace kw {

// What a print or an export of an empty list says instead.
inline const QString kEmptyReport = QStringLiteral("数据为空打印失败！");

// The grid's alignment codes (horizontal-vertical); General chooses by the text.
enum class CellAlignment {
    LeftTop = 0, LeftCenter, LeftBottom,
    CenterTop, CenterCenter, CenterBottom,
    RightTop, RightCenter, RightBottom,
    General
};

struct ReportColumn {
    QString header;                  // row 0's text; total specs name columns by it
    int width = 0;                   // twips; 0 is not printed but can still be totalled
    CellAlignment headerAlignment = CellAlignment::General;
    CellAlignment cellAlignment = CellAlignment::General;
};

// What the calling screen hands over: its grid, texts and what to total.
struct ReportJob {
    QList<ReportColumn> columns;
    QList<QStringList> rows;         // data rows, one text per column (a missing text is empty)
    QString title;                   // placeholders allowed, as in the subtitle
    QString subtitle;
    // "列名^格式|列名|…": the columns whose header is the name are totalled, the sum written
    // with the format when one is given. Empty: no "本页合计" band / no "总计" band.
    QString pageTotalSpec;
    QString grandTotalSpec;
    QDateTime printedAt;             // &yyyy &mm &dd &Time &Date &Now
    QString stamp;                   // &UserData: ReportStamp() of the moment the report was asked for
    // An image (PNG, JPEG…) printed on a page of its own after the grid under the same title and
    // subtitle, e.g. the screen's chart; empty: none.
    QByteArray image;
};

// "制单日期：yyyy-mm-dd hh:mm:ss".
QString ReportStamp(const QDateTime& at);

struct PlaceholderValues {
    QDateTime printedAt;
    QString stamp;
    int pageCount = 1;
    int currentPage = 1;             // the page being printed: "&Page" when page 0 is asked for
};
// Replaces, case-insensitively and in this order, &yyyy &mm &dd &Time &Date &Now &PageCount
// &Page &UserData.
QString ExpandPlaceholders(const QString& text, int page, const PlaceholderValues& values);

// A sum as the totals band writes it: with a number format ("0.00", "#,##0", "￥#,##0.00",
// sections "pos;neg;zero", "%" and quoted or \-escaped literals), or, with no format, as a
// plain amount ("12.5", "100", "0.1234").
QString FormatTotal(Money sum, const QString& format);

// Rows per page and the rows of each page.
struct ReportPagination {
    int rowsPerPage = 0;             // R: data rows that fit plus one; a page holds R − 1
    std::vector<int> firstRows;      // per page, then the row count as the last entry
    int pageCount() const { return int(firstRows.size()) - 1; }
    int firstRow(int page) const { return firstRows[size_t(page)]; }     // page from 0
    int rowCount(int page) const { return firstRows[size_t(page) + 1] - firstRows[size_t(page)]; }
};
Result<ReportPagination> PaginateReport(const PageLayout& layout, int rowCount, bool pageTotals, bool grandTotal);

enum class ReportFont {
    Body,                            // "宋体" 9 pt
    Title                            // "楷体_GB2312" 18 pt bold
};

struct ReportText {
    QRect rect;                      // the text is aligned in it
    QRect clip;                      // and never painted outside it
    QString text;
    Qt::Alignment alignment;
    ReportFont font = ReportFont::Body;
};

struct ReportBox {
    QRect rect;
    int lineWidth = 1;
};

struct ReportPage {
    int firstRow = 0;                // data rows from 0
    int rowCount = 0;
    QString pageTotalText;           // the band's totals text; empty without a page-total spec
    QString grandTotalText;          // last page only
    QList<ReportText> texts;
    QList<ReportBox> boxes;
    QByteArray image;                // the job's image, scaled into imageRect keeping its shape
    QRect imageRect;
};

struct ReportDocument {
    // The paper as the printer is given it: Width × Height, turned for landscape.
    int paperSize = kCustomPaperSize;
    int paperBin = 1;
    int paperWidth = 0;
    int paperHeight = 0;
    bool landscape = false;
    int pageWidth = 0;               // the page as printed
    int pageLength = 0;
    int rowsPerPage = 0;
    QList<ReportPage> pages;
};

// Lays out every page. Refused when not one data row fits a page, or when the grand-total
// band fits no page, or when a sum leaves the range of amounts.
Result<ReportDocument> LayOutReport(const PageLayout& layout, const ReportJob& job);
// The same, handing the document as it grows to `pageDone` after every page (on the calling
// thread); once it returns false the layout stops and is refused with kLayoutStopped.
extern const QString kLayoutStopped;
Result<ReportDocument> LayOutReport(const PageLayout& layout, const ReportJob& job,
                                    const std::function<bool(const ReportDocument& soFar)>& pageDone);
// The pages LayOutReport will make (the image page included), without laying them out; refused
// as it would be when not one data row or the grand total fits a page.
Result<int> ReportPageCount(const PageLayout& layout, const ReportJob& job);

} // namespace kw
