#pragma once
// What a screen calls to print a grid report: the preview (from which the operator prints) or
// the printer dialog straight away. Both lay the report out with the stored page layout.
class QWidget;

namespace kw {
struct ReportJob;

// Lays the report out with the layout "MSHFlexGrid", the print time being now, behind the
// preview it opens maximised and modal at once; a report that cannot be laid out is refused
// with the reason.
void previewReport(QWidget* parent, const ReportJob& job);
// The same without the preview: the printer dialog. True when something was printed.
bool printReportDirect(QWidget* parent, const ReportJob& job);

} // namespace kw
