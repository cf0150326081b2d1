#include "report_engine/report_output_dialog.h"

#include <QDateTime>

#include "report_engine/page_layout.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/printer_output_dialog.h"
#include "report_engine/report_layout.h"
#include "ui/message.h"

namespace kw {

namespace {

// The job as printed now: the stored layout and the time the pages show.
Result<ReportDocument> layOutNow(QWidget* parent, const PageLayout& layout, ReportJob& job, const QString& title) {
    job.printedAt = QDateTime::currentDateTime();
    Result<ReportDocument> doc = LayOutReport(layout, job);
    if (doc.refused()) ui::warning(parent, doc.message(), title);
    return doc;
}

} // namespace

void previewReport(QWidget* parent, const ReportJob& job) {
    const PageLayout layout = LoadPageLayout(kGridLayoutName);
    ReportJob shown = job;
    shown.printedAt = QDateTime::currentDateTime();
    // The pages are laid out behind the open preview; what cannot fit is said before it opens.
    const Result<int> pages = ReportPageCount(layout, shown);
    if (pages.refused()) {
        ui::warning(parent, pages.message(), QStringLiteral("打印预览"));
        return;
    }
    PrintPreviewDialog preview(layout, shown, parent);
    preview.setWindowState(Qt::WindowMaximized);
    preview.exec();
}

bool printReportDirect(QWidget* parent, const ReportJob& job) {
    ReportJob printed = job;
    const Result<ReportDocument> doc =
        layOutNow(parent, LoadPageLayout(kGridLayoutName), printed, QStringLiteral("输出到打印机"));
    if (doc.refused()) return false;
    PrinterOutputDialog dialog(*doc, 1, parent);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace kw
