#pragma once
// The one call a list screen makes to print or export what it shows.
//
//     GridReport r{.title = "会员信息", .grandTotalSpec = "存储卡余额^0.00"};
//     takeViewRows(r, *m_view);
//     PrintGridReport(this, r);    // preview → page setup, printer
//     ExportGridReport(this, r);   // save dialog (.xls / .xlsx) with progress
#include <QList>
#include <QString>
#include <functional>

class QTableView;
class QWidget;

namespace kw {
struct GridReport;

// The view's visible columns in their shown order with their shown widths and the model's
// alignment of the first row, and every row of the model. Model columns in `textColumns` stay
// text in an export (codes, card and phone numbers).
void takeViewRows(GridReport& report, const QTableView& view, const QList<int>& textColumns = {});

// The print preview of the report (nothing when it cannot be laid out: the reason is shown).
void PrintGridReport(QWidget* parent, const GridReport& report);

// Asks for the file ("保存退货单据", .xls or .xlsx, in the documents folder), writes it off the GUI
// thread with a cancellable progress dialog and tells the outcome. True when a file was written.
bool ExportGridReport(QWidget* parent, const GridReport& report);

// Tests answer the save dialog with this (an empty path cancels); nullptr restores the dialog.
void setExportPathChooser(std::function<QString(const QString& suggestedPath)> chooser);

} // namespace kw
