// The print preview and the printer dialog driven offscreen: paging, zoom, what closing
// saves, refused page ranges, and pages 2–3 of a three-page report printed to a PDF file.
#include <gtest/gtest.h>
#include <mutex>
#include <condition_variable>
#include <QScopeGuard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include "data/paths.h"
#include "report_engine/page_layout.h"
#include "report_engine/print_preview_dialog.h"
#include "report_engine/printer_output_dialog.h"
#include "report_engine/report_layout.h"
#include "report_engine/report_output_dialog.h"
#include "support/gui_support.h"
#include "support/tool_support.h"

using namespace kw;

namespace {

// A report of `rows` dishes; on the default landscape A4 a page holds 30 of them.
ReportJob dishJob(int rows) {
    ReportJob job;
    // Each column is given a header and a number; the rows below fill the three columns in this
    // order.
    job.columns = {{QStringLiteral("序号"), 800}, {QStringLiteral("品名"), 3000}, {QStringLiteral("金额"), 1500}};
    for (int i = 1; i <= rows; ++i)
        job.rows << QStringList{QString::number(i), QStringLiteral("菜品%1号").arg(i), QStringLiteral("12.34")};
    job.title = QStringLiteral("营业日报表");
    job.subtitle = QStringLiteral("营业日期：2026-03-05");
    // Both the page total and the grand total are asked for on the amount column; the PDF test
    // later looks for the grand total's 总计 on the last page.
    job.pageTotalSpec = QStringLiteral("金额^0.00");
    job.grandTotalSpec = QStringLiteral("金额^0.00");
    // A fixed print time keeps the laid-out pages the same from run to run, whatever the clock
    // says.
    job.printedAt = QDateTime(QDate(2026, 3, 5), QTime(21, 30, 0));
    return job;
}

// A refused layout is recorded as a non-fatal failure with its message and yields an empty
// document, so the caller's page-count ASSERT then stops that test.
ReportDocument dishReport(int rows, const PageLayout& layout = {}) {
    const Result<ReportDocument> doc = LayOutReport(layout, dishJob(rows));
    EXPECT_FALSE(doc.refused()) << doc.message().toStdString();
    return doc.refused() ? ReportDocument{} : *doc;
}

class ReportOutputGui : public testing::Test {
protected:
    // Each test points the program directory at its own fresh temporary folder, so a layout saved
    // there by one test (closing a preview, SavePageLayout) is never seen by another.
    void SetUp() override { ASSERT_TRUE(home.isValid()); setProgramDir(home.path()); }
    QTemporaryDir home;                             // KWPrint.dll of the test
};

// The page expected to be shown, and whether each of First, previous, Next and Last should be
// enabled, in that order.
struct NavState { int page; bool first, previous, next, last; };

// Checks that the current page, the page box text and the "页 n /count" status label all agree,
// then checks the four buttons; the trace tags any failure with the page.
void expectNav(PrintPreviewDialog& preview, const NavState& s) {
    SCOPED_TRACE(s.page);
    EXPECT_EQ(preview.currentPage(), s.page);
    EXPECT_EQ(preview.findChild<QLineEdit*>(QStringLiteral("pageBox"))->text(), QString::number(s.page));
    EXPECT_EQ(preview.findChild<QLabel*>(QStringLiteral("status"))->text(),
              QStringLiteral("页 %1 /%2").arg(s.page).arg(preview.pageCount()));
    // Buttons are looked up by object name, which must match exactly, including the lowercase
    // "previous".
    const std::pair<const char*, bool> buttons[] = {{"First", s.first}, {"previous", s.previous}, {"Next", s.next}, {"Last", s.last}};
    for (const auto& [key, enabled] : buttons)
        EXPECT_EQ(preview.findChild<QToolButton*>(QLatin1String(key))->isEnabled(), enabled) << key;
}

} // namespace

TEST_F(ReportOutputGui, PreviewPagesThroughAndZooms) {
    PageLayout layout;
    layout.left = 800;                              // kept on closing
    // Total specs are set here only so the end of the test can show that closing the preview
    // clears them from the saved layout.
    layout.pageAmount.amountCol = QStringLiteral("金额^0.00");
    layout.allAmount.amountCol = QStringLiteral("金额");
    // 61 rows at 30 a page give 30 + 30 + 1 = 3 pages.
    const ReportDocument doc = dishReport(61, layout);
    ASSERT_EQ(doc.pages.size(), 3);
    PrintPreviewDialog preview(layout, dishJob(61), doc);
    preview.resize(1000, 700);
    preview.show();
    EXPECT_EQ(preview.windowTitle(), QStringLiteral("打印预览"));
    auto click = [&](const char* key) { preview.findChild<QToolButton*>(QLatin1String(key))->click(); };
    // The box is cleared first so the typed text replaces the old page number; Return commits it.
    auto typePage = [&](const QString& text) {
        auto* box = preview.findChild<QLineEdit*>(QStringLiteral("pageBox"));
        box->clear();
        QTest::keyClicks(box, text);
        QTest::keyClick(box, Qt::Key_Return);
    };

    // On page 1 only the forward buttons can be used; on page 3 only the backward ones.
    expectNav(preview, {1, false, false, true, true});
    click("Next");
    expectNav(preview, {2, true, true, true, true});
    click("Last");
    expectNav(preview, {3, true, true, false, false});
    click("previous");
    expectNav(preview, {2, true, true, true, true});
    click("First");
    expectNav(preview, {1, false, false, true, true});
    typePage(QStringLiteral("9"));                  // past the end: the last page
    expectNav(preview, {3, true, true, false, false});
    // A page below the range is clamped up to page 1, just as 9 was clamped down to page 3.
    typePage(QStringLiteral("0"));
    expectNav(preview, {1, false, false, true, true});
    typePage(QStringLiteral("2"));
    expectNav(preview, {2, true, true, true, true});
    typePage(QStringLiteral("x"));                  // not a digit: not taken, so empty → page 1
    expectNav(preview, {1, false, false, true, true});

    // The six zoom steps scale the drawn page; the page keeps the paper's proportions.
    auto* zoom = preview.findChild<QComboBox*>(QStringLiteral("zoom"));
    // The zoom list is read back in item order, which the next line expects to run from largest to
    // smallest.
    QStringList steps;
    for (int i = 0; i < zoom->count(); ++i) steps << zoom->itemText(i);
    EXPECT_EQ(steps, (QStringList{"200%", "150%", "100%", "75%", "50%", "25%"}));
    EXPECT_EQ(zoom->currentText(), QStringLiteral("100%"));
    const QSize full = preview.pageImageSize();
    // The unzoomed width is pageWidth / 1440 inches at the screen's logical DPI; for example a
    // width of 14400 at 96 dpi gives 10 × 96 = 960 pixels.
    EXPECT_NEAR(full.width(), doc.pageWidth * preview.logicalDpiX() / 1440.0, 1.0);
    EXPECT_NEAR(double(full.width()) / full.height(), double(doc.pageWidth) / doc.pageLength, 0.01);
    // Every step is applied in turn; 1.5 pixels of slack allow for rounding of both the full size
    // and the scaled size.
    for (int i = 0; i < zoom->count(); ++i) {
        zoom->setCurrentIndex(i);
        const double z = preview.zoomPercent() / 100.0;
        SCOPED_TRACE(steps[i].toStdString());
        EXPECT_NEAR(preview.pageImageSize().width(), full.width() * z, 1.5);
        EXPECT_NEAR(preview.pageImageSize().height(), full.height() * z, 1.5);
    }
    // Index 0 is 200%, so the following page change can be checked against twice the full width.
    zoom->setCurrentIndex(0);
    typePage(QStringLiteral("3"));                  // a typed page keeps the listed zoom
    EXPECT_NEAR(preview.pageImageSize().width(), full.width() * 2, 1.5);
    // Lets the scroll area take in the enlarged image so the scroll bars have their full ranges
    // before the drag checks.
    QApplication::processEvents();

    // Dragging the page with the left button scrolls the area; it stops at the page's edge.
    auto* area = preview.findChild<QScrollArea*>(QStringLiteral("pageArea"));
    auto* image = preview.findChild<QLabel*>(QStringLiteral("pageImage"));
    QScrollBar* h = area->horizontalScrollBar();
    QScrollBar* v = area->verticalScrollBar();
    // With more than 300 pixels of room on each bar, the 100 and 250 pixel drags below are not
    // clamped.
    ASSERT_GT(h->maximum(), 300);
    ASSERT_GT(v->maximum(), 300);
    h->setValue(0);
    v->setValue(0);
    // Sends a synthetic mouse event straight to the page image, with the position in the image's
    // own coordinates and its global equivalent; the held-buttons value decides whether a move
    // counts as a drag.
    auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), QPointF(image->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(image, &e);
    };
    // Press at (400, 400) and move to (300, 150): the pointer goes 100 left and 250 up, so from 0
    // the bars move to 100 and 250, and the page follows the pointer.
    mouse(QEvent::MouseButtonPress, {400, 400}, Qt::LeftButton);
    mouse(QEvent::MouseMove, {300, 150}, Qt::LeftButton);
    EXPECT_EQ(h->value(), 100);
    EXPECT_EQ(v->value(), 250);
    // A far-off move would scroll well past the end; both bars must stop at their maximum.
    mouse(QEvent::MouseMove, {-100000, -100000}, Qt::LeftButton);
    EXPECT_EQ(h->value(), h->maximum());
    EXPECT_EQ(v->value(), v->maximum());
    mouse(QEvent::MouseButtonRelease, {-100000, -100000}, Qt::NoButton);
    mouse(QEvent::MouseMove, {400, 400}, Qt::NoButton);             // released: moving no longer drags
    EXPECT_EQ(h->value(), h->maximum());
    // A view part way across the top of the page is set before the screenshot is taken.
    h->setValue(h->maximum() / 3);
    v->setValue(0);
    preview.grab().save(kwtest::screenshotPath(QStringLiteral("print-preview.png")));
    // Any text drawn with no glyph for its characters is listed, one per line, in the failure
    // message.
    EXPECT_TRUE(kwtest::missingGlyphs(&preview).isEmpty()) << kwtest::missingGlyphs(&preview).join('\n').toStdString();

    // "打印" opens the printer dialog over the preview, on the page shown.
    kwtest::ModalScript script;
    int printerDialogs = 0;
    script.on<PrinterOutputDialog>([&](PrinterOutputDialog* d) {
        ++printerDialogs;
        QTimer::singleShot(0, d->findChild<QPushButton*>(QStringLiteral("cancel")), &QPushButton::click);
    });
    // The click returns only after the printer dialog has been handled and closed.
    click("Print");
    EXPECT_TRUE(script.finished());
    EXPECT_EQ(printerDialogs, 1);

    // Closing saves the layout under the grid's name, the total specs cleared.
    click("Exit");
    EXPECT_FALSE(preview.isVisible());
    // The saved layout must equal the one passed in, left margin included, with only the two total
    // specs cleared.
    PageLayout expected = layout;
    expected.pageAmount.amountCol.clear();
    expected.allAmount.amountCol.clear();
    // It is read back from the temporary program directory set up in SetUp.
    EXPECT_EQ(LoadPageLayout(kGridLayoutName), expected);
}

TEST_F(ReportOutputGui, OnePageLeavesNoWayToPage) {
    const ReportDocument doc = dishReport(5);
    ASSERT_EQ(doc.pages.size(), 1);
    PrintPreviewDialog preview(PageLayout{}, dishJob(5), doc);
    preview.show();
    // Last is disabled on a one-page report, so clicking it changes nothing.
    preview.findChild<QToolButton*>(QStringLiteral("Last"))->click();
    expectNav(preview, {1, false, false, false, false});
}

namespace {

// Runs the printer dialog: choose "页" with pages from..to, press "打印", answer the one
// message with OK, then close the dialog unless printing closed it. Returns the messages shown.
std::vector<kwtest::ModalScript::Box> printThroughDialog(PrinterOutputDialog& dialog, const QString& from, const QString& to,
                                                         bool expectClosed, int& result) {
    // The steps run in order: fill in and submit the dialog, answer one message box, then, if the
    // dialog is still open, cancel it.
    kwtest::ModalScript script;
    script.on<PrinterOutputDialog>([&](PrinterOutputDialog* d) {
        // The "页" radio is found by its text, since every radio button in the dialog is checked
        // against it.
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("页")) b->setChecked(true);
        d->findChild<QComboBox*>(QStringLiteral("fromPage"))->setCurrentText(from);
        d->findChild<QComboBox*>(QStringLiteral("toPage"))->setCurrentText(to);
        QTimer::singleShot(0, d->findChild<QPushButton*>(QStringLiteral("print")), &QPushButton::click);
    });
    script.box(QMessageBox::Ok);
    // When printing leaves the dialog open, a second appearance step cancels it, so exec returns
    // Rejected.
    if (!expectClosed)
        script.on<PrinterOutputDialog>([](PrinterOutputDialog* d) {
            QTimer::singleShot(0, d->findChild<QPushButton*>(QStringLiteral("cancel")), &QPushButton::click);
        });
    // exec blocks until the dialog closes; the script's steps run inside its event loop.
    result = dialog.exec();
    EXPECT_TRUE(script.finished());
    return script.boxes();
}

} // namespace

TEST_F(ReportOutputGui, PrinterDialogRefusesABadRange) {
    const ReportDocument doc = dishReport(61);
    ASSERT_EQ(doc.pages.size(), 3);
    const QString pdf = kwtest::screenshotPath(QStringLiteral("refused-range.pdf"));
    struct Case { QString from, to, message; };
    // The cases cover a start page past the end page, an end page past the last page, page 0, and
    // an empty start page.
    const Case cases[] = {
        {QStringLiteral("3"), QStringLiteral("2"), QStringLiteral("起始页不能大于结束页！")},
        {QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("页码应在 1 至 3 之间！")},
        {QStringLiteral("0"), QStringLiteral("2"), QStringLiteral("页码应在 1 至 3 之间！")},
        {QString(), QStringLiteral("2"), QStringLiteral("页码应在 1 至 3 之间！")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.from + "-" + c.to).toStdString());
        // Removing the file before each case lets the exists check below speak for this case
        // alone.
        QFile::remove(pdf);
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        PrinterOutputDialog dialog(doc, 1);
        // The dialog prints to this PDF printer, not to an installed printer.
        dialog.setOutputPrinter(&printer);
        int result = -1;
        const auto boxes = printThroughDialog(dialog, c.from, c.to, false, result);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, c.message);
        EXPECT_EQ(boxes[0].title, QStringLiteral("输出到打印机"));
        EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
        // A refused range leaves the dialog open, so the script's cancel closes it: no file is
        // written and the progress stays at 0%.
        EXPECT_EQ(result, QDialog::Rejected);
        EXPECT_FALSE(QFile::exists(pdf));
        EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("percent"))->text(), QStringLiteral("0%"));
    }
}

TEST_F(ReportOutputGui, PrinterDialogPrintsPagesTwoToThreeToPdf) {
    const ReportDocument doc = dishReport(61);
    ASSERT_EQ(doc.pages.size(), 3);
    const QString pdf = kwtest::screenshotPath(QStringLiteral("printed-pages-2-3.pdf"));
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrinterOutputDialog dialog(doc, 1);
    dialog.setOutputPrinter(&printer);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("输出到打印机"));
    // The end page starts out as the last of the three pages.
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("toPage"))->currentText(), QStringLiteral("3"));
    EXPECT_FALSE(dialog.findChild<QComboBox*>(QStringLiteral("fromPage"))->isEnabled());   // "全部" chosen

    int result = -1;
    // A successful print closes the dialog by itself, so no cancel step is queued and exec returns
    // Accepted.
    const auto boxes = printThroughDialog(dialog, QStringLiteral("2"), QStringLiteral("3"), true, result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("输出到打印机成功！"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Information);
    EXPECT_EQ(result, QDialog::Accepted);
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("percent"))->text(), QStringLiteral("100%"));

    const QString info = kwtest::runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
    // pdftotext's -f and -l limit the extraction to a single page, and the text is passed through
    // foldedPdfText before matching.
    const QString page1 = kwtest::foldedPdfText(kwtest::runTool(QStringLiteral("pdftotext"), {"-f", "1", "-l", "1", pdf, "-"}));
    const QString page2 = kwtest::foldedPdfText(kwtest::runTool(QStringLiteral("pdftotext"), {"-f", "2", "-l", "2", pdf, "-"}));
    // The first printed page is report page 2: it holds dishes 31 and 60 but not 30, the last dish
    // of page 1.
    EXPECT_TRUE(page1.contains(QStringLiteral("菜品31号"))) << page1.toStdString();
    EXPECT_TRUE(page1.contains(QStringLiteral("菜品60号"))) << page1.toStdString();
    EXPECT_FALSE(page1.contains(QStringLiteral("菜品30号"))) << page1.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("菜品61号"))) << page2.toStdString();
    EXPECT_TRUE(page2.contains(QStringLiteral("总计"))) << page2.toStdString();
    // Neither printed page may hold rows from report page 1.
    for (const QString& text : {page1, page2}) {
        EXPECT_FALSE(text.contains(QStringLiteral("菜品1号"))) << text.toStdString();
        EXPECT_FALSE(text.contains(QStringLiteral("菜品29号"))) << text.toStdString();
    }
}

TEST_F(ReportOutputGui, PrinterDialogPrintsCopiesOfTheRange) {
    const ReportDocument doc = dishReport(61);
    const QString pdf = kwtest::screenshotPath(QStringLiteral("printed-two-copies.pdf"));
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrinterOutputDialog dialog(doc, 1);
    dialog.setOutputPrinter(&printer);
    // The copy count defaults to 1 and is limited to 1–99.
    auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
    ASSERT_TRUE(copies);
    EXPECT_EQ(copies->value(), 1);
    EXPECT_EQ(copies->minimum(), 1);
    EXPECT_EQ(copies->maximum(), 99);
    copies->setValue(2);

    int result = -1;
    const auto boxes = printThroughDialog(dialog, QStringLiteral("2"), QStringLiteral("3"), true, result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("输出到打印机成功！"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("percent"))->text(), QStringLiteral("100%"));
    // A PDF file makes no copies of its own: the range is in it twice, in order.
    const QString info = kwtest::runTool(QStringLiteral("pdfinfo"), {pdf});
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+4\\n")))) << info.toStdString();
    // The pages run 31, 61, 31, 61: one copy of the whole range is printed before the next begins.
    for (const auto& [page, dish] : {std::pair{"1", "菜品31号"}, {"2", "菜品61号"}, {"3", "菜品31号"}, {"4", "菜品61号"}}) {
        const QString text = kwtest::foldedPdfText(kwtest::runTool(QStringLiteral("pdftotext"), {"-f", page, "-l", page, pdf, "-"}));
        EXPECT_TRUE(text.contains(QString::fromUtf8(dish))) << page << "\n" << text.toStdString();
    }
}

TEST_F(ReportOutputGui, PrinterDialogFailureKeepsItOpen) {
    const ReportDocument doc = dishReport(5);
    QPrinter printer(QPrinter::HighResolution);       // a file that cannot be written
    printer.setOutputFormat(QPrinter::PdfFormat);
    // The folder in this path does not exist, so the PDF cannot be created.
    printer.setOutputFileName(home.path() + QStringLiteral("/no such folder/out.pdf"));
    PrinterOutputDialog dialog(doc, 1);
    dialog.setOutputPrinter(&printer);
    int result = -1;
    const auto boxes = printThroughDialog(dialog, QStringLiteral("1"), QStringLiteral("1"), false, result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("输出到打印机错误！"));
    EXPECT_EQ(boxes[0].icon, QMessageBox::Warning);
    EXPECT_EQ(result, QDialog::Rejected);             // still open after the message: closed by the script
}

TEST_F(ReportOutputGui, PreviewPrintsThePageItShows) {
    const ReportDocument doc = dishReport(61);
    ASSERT_EQ(doc.pages.size(), 3);
    const QString pdf = kwtest::screenshotPath(QStringLiteral("printed-current-page.pdf"));
    QFile::remove(pdf);
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    PrintPreviewDialog preview(PageLayout{}, dishJob(61), doc);
    preview.show();
    // Next moves the preview to page 2, the page that "当前页" should print.
    preview.findChild<QToolButton*>(QStringLiteral("Next"))->click();

    kwtest::ModalScript script;
    script.on<PrinterOutputDialog>([&](PrinterOutputDialog* d) {
        // The printer is set inside the step because this dialog is created by the preview, not by
        // the test.
        d->setOutputPrinter(&printer);
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("当前页")) b->setChecked(true);
        QTimer::singleShot(0, d->findChild<QPushButton*>(QStringLiteral("print")), &QPushButton::click);
    });
    script.box(QMessageBox::Ok);
    preview.findChild<QToolButton*>(QStringLiteral("Print"))->click();
    EXPECT_TRUE(script.finished());
    ASSERT_EQ(script.boxes().size(), 1u);
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("输出到打印机成功！"));

    const QString info = kwtest::runTool(QStringLiteral("pdfinfo"), {pdf});
    // Only one page is printed, and it starts at dish 31, so it is report page 2 and not the
    // one-row page 3.
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
    const QString text = kwtest::foldedPdfText(kwtest::runTool(QStringLiteral("pdftotext"), {pdf, "-"}));
    EXPECT_TRUE(text.contains(QStringLiteral("菜品31号"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("菜品61号"))) << text.toStdString();
}

// A long report opens on its first page while the layout thread is still at the second; the
// rest follows and the page count is known from the start.
TEST_F(ReportOutputGui, PreviewShowsTheFirstPageWhileTheRestIsLaidOut) {
    const ReportJob job = dishJob(3000);              // 100 pages
    std::mutex lock;
    std::condition_variable wake;
    bool go = false;
    // The hook is called with the number of pages laid out so far; at 2 it blocks the layout
    // thread until go is set, holding the report mid-layout.
    PrintPreviewDialog::setLayoutHook([&](int pagesDone) {
        if (pagesDone != 2) return;
        std::unique_lock l(lock);
        wake.wait(l, [&] { return go; });
    });
    // go is set under the lock, then waiters are woken, so the wait's predicate cannot miss the
    // change.
    const auto release = [&] {
        {
            std::scoped_lock l(lock);
            go = true;
        }
        wake.notify_all();
    };
    {
        PrintPreviewDialog preview(PageLayout{}, job);
        // Should an ASSERT return early, the guard still releases the hook; otherwise the
        // preview's destructor would wait forever on the blocked layout thread.
        const auto unblock = qScopeGuard([&] { release(); });   // before the preview joins its thread
        // 3000 rows at 30 a page give 100 pages, and this count is known before the layout ends.
        EXPECT_EQ(preview.pageCount(), 100);
        // Waits up to 60 seconds for the first page to be laid out.
        ASSERT_TRUE(QTest::qWaitFor([&] { return preview.laidOutPages() >= 1; }, 60000));
        EXPECT_TRUE(preview.layingOut());
        // The hook holds the thread once 2 pages are laid out, so no more than 2 can be done at
        // this point.
        EXPECT_LE(preview.laidOutPages(), 2);
        EXPECT_FALSE(preview.pageImageSize().isEmpty());
        expectNav(preview, {1, false, false, true, true});
        // With the hook released, waitForLayout returns once all pages are done.
        release();
        preview.waitForLayout();
        EXPECT_FALSE(preview.layingOut());
        EXPECT_EQ(preview.laidOutPages(), 100);
        // The grand total on the last page must match the one from laying out the whole report in
        // one call.
        EXPECT_EQ(preview.document().pages.last().grandTotalText, dishReport(3000).pages.last().grandTotalText);
    }
    // Clears the hook so it cannot block the layout in later tests.
    PrintPreviewDialog::setLayoutHook({});
}

TEST_F(ReportOutputGui, PreviewReportOpensMaximisedOrSaysWhyNot) {
    ReportJob job;
    job.columns = {{QStringLiteral("品名"), 3000}};
    for (int i = 1; i <= 40; ++i) job.rows << QStringList{QStringLiteral("菜品%1号").arg(i)};

    // The stored layout is the one used.
    PageLayout roomy;
    roomy.orientation = 1;                            // portrait: the 40 rows fit one page
    // previewReport should lay the report out with the layout stored under this name.
    ASSERT_TRUE(SavePageLayout(kGridLayoutName, roomy));
    int previews = 0;
    kwtest::ModalScript open;
    // The preview must open maximised, with the stored portrait layout giving a single page; Exit
    // is queued so the preview closes.
    open.on<PrintPreviewDialog>([&](PrintPreviewDialog* p) {
        ++previews;
        EXPECT_TRUE(p->windowState() & Qt::WindowMaximized);
        EXPECT_EQ(p->pageCount(), 1);
        QTimer::singleShot(0, p->findChild<QToolButton*>(QStringLiteral("Exit")), &QToolButton::click);
    });
    // The call returns only after the preview it opens has closed.
    previewReport(nullptr, job);
    EXPECT_TRUE(open.finished());
    EXPECT_EQ(previews, 1);

    PageLayout cramped;
    cramped.top = 16000;                              // not one row fits
    ASSERT_TRUE(SavePageLayout(kGridLayoutName, cramped));
    kwtest::ModalScript refused;
    // With no row fitting, a single message is expected in place of a preview, and it is answered
    // with OK.
    refused.box(QMessageBox::Ok);
    previewReport(nullptr, job);
    EXPECT_TRUE(refused.finished());
    ASSERT_EQ(refused.boxes().size(), 1u);
    EXPECT_TRUE(refused.boxes()[0].text.startsWith(QStringLiteral("页面放不下一行数据"))) << refused.boxes()[0].text.toStdString();
}

TEST_F(ReportOutputGui, NoPrinterInstalledIsSaid) {
    // Runs only on a machine with no printers installed.
    if (!QPrinterInfo::availablePrinterNames().isEmpty()) GTEST_SKIP() << "this machine has printers";
    const ReportDocument doc = dishReport(5);
    PrinterOutputDialog dialog(doc, 1);
    // With no printers, the printer list is empty.
    EXPECT_EQ(dialog.findChild<QComboBox*>(QStringLiteral("printers"))->count(), 0);
    int result = -1;
    const auto boxes = printThroughDialog(dialog, QStringLiteral("1"), QStringLiteral("1"), false, result);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("没有安装打印机！"));
    // Printing to no printer shows the message and leaves the progress at 0%.
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("percent"))->text(), QStringLiteral("0%"));
}
