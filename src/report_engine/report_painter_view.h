#pragma once
// Paints a laid-out report (report_layout.h) on any paint device — printer, PDF, image or the
// preview — and prints it. Kept with the screens in kwgui, which links QtPrintSupport.
#include <functional>

class QFont;
class QPainter;
class QPrinter;

namespace kw {
struct ReportDocument;
enum class ReportFont;

// The installed face nearest to the report's fixed fonts: "宋体" 9 pt for the body, "楷体_GB2312"
// 18 pt bold for the title.
QFont reportFont(ReportFont role);

// Draws one page (from 0) with the painter, the painter's origin standing for the page's
// top-left corner. Twips become device units by the device's resolution; line widths count in
// 1/288 inch, at least one device pixel.
void paintReportPage(QPainter& painter, const ReportDocument& doc, int page);

// Gives the printer the document's paper, orientation and bin (when the printer has it), then
// prints pages firstPage..lastPage (from 0; -1 = to the last) `copies` times, calling
// progress(pages done, pages in all) after each page sent. A printer that makes copies itself
// is told the count; for one that cannot (a PDF file) the range is drawn again per copy.
// False when the printer failed.
bool printReport(QPrinter& printer, const ReportDocument& doc, int copies = 1, int firstPage = 0, int lastPage = -1,
                 const std::function<void(int, int)>& progress = {});

} // namespace kw
