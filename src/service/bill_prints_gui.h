#pragma once
// PrintBillReport: what the bill screens run for "打印账单" and "打印明细" — the report job of
// bill_prints.h in the print preview, or the refusal in an information box.
class QWidget;

namespace kw {
struct ReportJob;
template <class T> class Result;

void PrintBillReport(QWidget* parent, const Result<ReportJob>& job);

} // namespace kw
