// A receipt sent as a real print job through the CUPS-PDF queue that the test command sets up
// (KW_TEST_CUPS_PRINTER, output folder KW_TEST_CUPS_OUT): the job must arrive as a PDF.
#include <gtest/gtest.h>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QUuid>
#include "service/receipt.h"
#include "service/receipt_printer.h"

TEST(ReceiptCups, AJobThroughTheQueueArrivesAsAPdf) {
    const QString queue = qEnvironmentVariable("KW_TEST_CUPS_PRINTER");
    const QString out = qEnvironmentVariable("KW_TEST_CUPS_OUT");
    if (queue.isEmpty() || out.isEmpty()) {
        if (qEnvironmentVariable("KW_REQUIRE_CUPS") == u"1") FAIL() << "KW_TEST_CUPS_PRINTER is not set";
        GTEST_SKIP() << "no CUPS-PDF queue";
    }
    QPrinterInfo info;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        if (p.printerName() == queue) info = p;
    ASSERT_FALSE(info.isNull()) << "queue not listed: " << queue.toStdString();

    kw::ReceiptDoc doc;
    doc.title = QStringLiteral("欢迎光临");
    const QString token = QStringLiteral("JZ") + QUuid::createUuid().toString(QUuid::Id128).left(12).toUpper();
    doc.lines << QStringLiteral("结账单号:") + token << QStringLiteral("实收金额:128.00");
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(token);
    ASSERT_EQ(kw::paintReceipt(printer, doc, QStringLiteral("58")), QString());

    // The queue names the file after the job title; wait for it to be written.
    QString found;
    const bool written = QTest::qWaitFor([&] {
        for (const QFileInfo& f : QDir(out).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
            if (f.fileName().contains(token) && f.size() > 0) found = f.absoluteFilePath();
        return !found.isEmpty();
    }, 60000);
    ASSERT_TRUE(written) << "no PDF for " << token.toStdString() << " in " << out.toStdString();
    // The queue re-renders the job, so its text is not extractable; the job arrived whole
    // when the file is a readable PDF with a page. The backend may still be closing the file:
    // it is read again until it reads whole.
    int exitCode = -1;
    QString report;
    const auto readable = [&] {
        QProcess pdfinfo;
        pdfinfo.start(QStringLiteral("pdfinfo"), {found});
        if (!pdfinfo.waitForFinished(30000)) return false;
        exitCode = pdfinfo.exitCode();
        report = QString::fromUtf8(pdfinfo.readAllStandardOutput());
        return exitCode == 0;
    };
    EXPECT_TRUE(QTest::qWaitFor(readable, 60000)) << "the PDF never became readable";
    EXPECT_EQ(exitCode, 0);
    const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(report);
    ASSERT_TRUE(pages.hasMatch()) << report.toStdString();
    EXPECT_GE(pages.captured(1).toInt(), 1);
    if (!HasFailure()) QFile::remove(found);
}
