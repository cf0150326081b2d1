#pragma once
// One list as a report: its columns, rows and texts, from which the same data is printed
// (ReportJob) and exported (SheetTable). A screen fills one of these — by hand or from its
// model — and hands it to PrintGridReport / ExportGridReport (grid_report_gui.h).
#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include "report_engine/report_layout.h"
#include "report_engine/spreadsheet_export.h"

class QAbstractItemModel;

namespace kw {

struct GridReport {
    QString title;                    // printed title; placeholders allowed
    QString subtitle;
    QString pageTotalSpec;            // "列名^格式|列名…", empty = no band
    QString grandTotalSpec;
    QString sheetName;                // export sheet and default file name; empty = the title
    QList<ReportColumn> columns;      // widths in twips
    QList<QStringList> rows;
    QList<bool> textColumns;          // per column: never typed as a number in an export
    QByteArray image;                 // printed on a page of its own after the grid (a chart); not exported

    ReportJob job() const;            // stamped now
    SheetTable sheet() const;
};

// A column of a model as the report takes it.
struct ModelColumn {
    int column = 0;                   // in the model
    int widthTwips = 1200;
    CellAlignment alignment = CellAlignment::General;
    bool text = false;                // see GridReport::textColumns
};

// Sets the report's columns (header texts from the model's horizontal header) and rows (every
// row's display texts, fetching rows the model has not loaded yet).
void takeModelRows(GridReport& report, QAbstractItemModel& model, const QList<ModelColumn>& columns);

// Twips of a screen width in pixels at `dpi`, and the characters an export column gets for it.
int twipsOfPixels(int pixels, int dpi);
double exportCharacters(int widthTwips);

} // namespace kw

namespace kw {
// The grid's code for a Qt alignment (General when none is set).
CellAlignment cellAlignmentOf(int qtAlignment);
} // namespace kw
