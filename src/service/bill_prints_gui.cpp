/*
 * Shows a bill report: a refused job's message goes to an information box, otherwise the job opens
 * in the print preview.
 */
#include "service/bill_prints_gui.h"

#include "data/refusal.h"
#include "report_engine/report_layout.h"
#include "report_engine/report_output_dialog.h"
#include "ui/message.h"

namespace kw {

void PrintBillReport(QWidget* parent, const Result<ReportJob>& job) {
    if (job.refused()) {
        ui::info(parent, job.message());
        return;
    }
    previewReport(parent, *job);
}

} // namespace kw
