// The bill reports on paper: the bill query's 13-column list printed to a PDF and read back,
// and PrintBillReport opening the preview or saying why there is nothing to print.
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QTemporaryDir>
#include <QToolButton>

#include "data/paths.h"
#include "data/records.h"
#include "report_engine/page_layout.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/report_painter_view.h"
#include "service/bill_prints.h"
#include "service/bill_prints_gui.h"
#include "support/gui_support.h"
#include "support/tool_support.h"

using namespace kw;

namespace {

rec::Bill settledBill(const char* number, const char* received, const char* zeroing) {
    rec::Bill b;
    b.billNo = QString::fromUtf8(number);
    b.settleDate = QStringLiteral("2026-05-02");
    b.settleTime = QStringLiteral("20:30:00");
    b.amountReceived = Money::parse(QString::fromUtf8(received), nullptr);
    b.zeroingAmount = Money::parse(QString::fromUtf8(zeroing), nullptr);
    b.amount = b.amountReceived + b.zeroingAmount;
    b.amountDue = b.amount;
    b.paymentKind = PaymentKind::Cash;
    b.billState = BillState::Settled;
    b.operatorName = QStringLiteral("收银甲");
    b.servedBy = QStringLiteral("小李");
    return b;
}

class BillPrintsGui : public testing::Test {
protected:
    // Each test points the program directory at its own temporary directory. An invalid directory
    // stops setup before anything is written.
    void SetUp() override { ASSERT_TRUE(home.isValid()); setProgramDir(home.path()); }
    QTemporaryDir home;   // KWPrint.dll of the test
};

} // namespace

TEST_F(BillPrintsGui, BillListOnPaperShowsTitleColumnsAndTotals) {
    // Builds a report job from two bills and the date range shown in the title lines.
    const Result<ReportJob> job = dyzd1({settledBill("JZ202605020001", "99.50", "0.50"), settledBill("JZ202605020002", "45.20", "0")},
                                        QDate(2026, 5, 1), QDate(2026, 5, 2));
    ASSERT_FALSE(job.refused());
    // Lays the job out on the default page layout before printing.
    const Result<ReportDocument> doc = LayOutReport(PageLayout{}, *job);
    ASSERT_FALSE(doc.refused()) << doc.message().toStdString();
    const QString pdf = kwtest::screenshotPath(QStringLiteral("bill-query-report.pdf"));
    // Removes any earlier PDF so that a stale file cannot satisfy the text checks.
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    ASSERT_TRUE(printReport(printer, *doc));

    // The fold reads the full-width colon back as ":".
    const QString text = kwtest::foldedPdfText(kwtest::runTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}));
    // Each string must appear in the extracted text. The grand total is 99.50 + 45.20 = 144.70.
    for (const QString& expected : {QStringLiteral("结账账单"), QStringLiteral("起始结账日期:2026-05-01"),
                                    QStringLiteral("终止结账日期:2026-05-02"), QStringLiteral("抹零金额"),
                                    QStringLiteral("最低消费差额"), QStringLiteral("2026-05-02 20:30:00"), QStringLiteral("0.50 现金"),
                                    QStringLiteral("本页合计"), QStringLiteral("总计"), QStringLiteral("实收金额[144.70]")})
        EXPECT_TRUE(text.contains(expected)) << expected.toStdString() << "\n" << text.toStdString();
}

TEST_F(BillPrintsGui, PrintBillReportPreviewsOrSaysTheListIsEmpty) {
    {
        // Its own scope: a script watches every modal window while it lives.
        kwtest::ModalScript empty;
        // Answers the single box that an empty list raises.
        empty.box(QMessageBox::Ok);
        PrintBillReport(nullptr, dyzd({}));
        // Checks that every scripted answer was used before the script leaves scope.
        ASSERT_TRUE(empty.finished());
        ASSERT_EQ(empty.boxes().size(), 1u);
        EXPECT_EQ(empty.boxes()[0].text, QStringLiteral("数据为空打印失败！"));
        EXPECT_EQ(empty.boxes()[0].title, QStringLiteral("提示信息"));
    }

    int pages = 0;
    kwtest::ModalScript preview;
    // Records the page count, then clicks Exit through a zero-delay timer, so the click runs
    // inside the dialog's own modal event loop.
    preview.on<PrintPreviewDialog>([&](PrintPreviewDialog* p) {
        pages = p->pageCount();
        QTimer::singleShot(0, p->findChild<QToolButton*>(QStringLiteral("Exit")), &QToolButton::click);
    });
    PrintBillReport(nullptr, dyzd({settledBill("JZ202605020001", "99.50", "0.50")}));
    EXPECT_TRUE(preview.finished());
    // One bill fits on a single page.
    EXPECT_EQ(pages, 1);
}
