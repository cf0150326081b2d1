/*
 * Turns a filled GridReport into the print job and the export table that carry the same data, and
 * fills a report from a Qt item model. takeModelRows clears the report's columns, text flags and
 * rows before refilling them, so calling it again replaces the contents rather than adding to
 * them. The helpers convert screen widths to twips, twips to export characters, and Qt alignment
 * flags to the grid's alignment codes.
 */
#include "report_engine/grid_report.h"

#include <QAbstractItemModel>
#include <QDateTime>

namespace kw {

ReportJob GridReport::job() const {
    ReportJob j;
    j.columns = columns;
    j.rows = rows;
    j.title = title;
    j.subtitle = subtitle;
    j.pageTotalSpec = pageTotalSpec;
    j.grandTotalSpec = grandTotalSpec;
    j.image = image;
    j.printedAt = QDateTime::currentDateTime();
    // The stamp is built from the same printedAt value, so the stamp and the time on the job
    // always agree.
    j.stamp = ReportStamp(j.printedAt);
    return j;
}

SheetTable GridReport::sheet() const {
    SheetTable t;
    // The export keeps the printed column widths, converted from twips into export characters.
    t.sheetName = sheetName.isEmpty() ? title : sheetName;
    t.rows = rows;
    t.textColumns = textColumns;
    for (const ReportColumn& c : columns) {
        t.headers << c.header;
        t.columnWidths << exportCharacters(c.width);
    }
    return t;
}

// Every pending batch is fetched first, so rowCount() and the copied rows cover the whole model
// and not just what the view has loaded so far.
void takeModelRows(GridReport& report, QAbstractItemModel& model, const QList<ModelColumn>& columns) {
    while (model.canFetchMore({})) model.fetchMore({});
    report.columns.clear();
    report.textColumns.clear();
    report.rows.clear();
    for (const ModelColumn& c : columns) {
        ReportColumn rc;
        rc.header = model.headerData(c.column, Qt::Horizontal).toString();
        rc.width = c.widthTwips;
        rc.headerAlignment = CellAlignment::CenterCenter;
        rc.cellAlignment = c.alignment;
        report.columns << rc;
        report.textColumns << c.text;
    }
    const int n = model.rowCount();
    report.rows.reserve(n);
    for (int r = 0; r < n; ++r) {
        QStringList cells;
        cells.reserve(columns.size());
        for (const ModelColumn& c : columns) cells << model.index(r, c.column).data().toString();
        report.rows << cells;
    }
}

// Rounds to the nearest twip. For example, 100 px at 96 dpi gives 144048/96, which is 1500. A dpi
// of zero or less falls back to 15 twips a pixel, the 96-dpi ratio.
int twipsOfPixels(int pixels, int dpi) { return dpi > 0 ? (pixels * 1440 + dpi / 2) / dpi : pixels * 15; }

// 1 character ≈ 7 pixels at 96 dpi = 105 twips; a little room for the cell padding.
double exportCharacters(int widthTwips) { return widthTwips <= 0 ? 0.0 : widthTwips / 105.0 + 1.0; }

} // namespace kw

namespace kw {

CellAlignment cellAlignmentOf(int qtAlignment) {
    const Qt::Alignment a = Qt::Alignment::fromInt(qtAlignment);
    // Right takes precedence over centre, and centre over left. Vertical defaults to centre (1).
    // For example, AlignRight|AlignVCenter gives 2*3+1 = 7.
    const int h = a & Qt::AlignRight ? 2 : a & Qt::AlignHCenter ? 1 : a & Qt::AlignLeft ? 0 : -1;
    if (h < 0) return CellAlignment::General;
    const int v = a & Qt::AlignTop ? 0 : a & Qt::AlignBottom ? 2 : 1;
    return CellAlignment(h * 3 + v);
}

} // namespace kw
