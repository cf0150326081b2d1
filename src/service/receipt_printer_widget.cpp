// The receipt painter and the "打印小票" action (receipt_printer.h). The file name puts it
// with the screens in kwgui, which links QtPrintSupport.
#include "service/receipt_printer.h"

#include <QCoreApplication>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPrinterInfo>
#include <QThread>
#include <QtMath>
#include <QWidget>
#include <memory>
#include "data/clock.h"
#include "data/settings.h"
#include "service/checkout.h"
#include "service/receipt.h"
#include "ui/message.h"

namespace kw {

namespace {
const QString kErrorTitle = QStringLiteral("错误");

constexpr double kTopMm = 3;
constexpr double kBottomMm = 4;
constexpr double kSideMm = 2;        // least blank at either side of the roll
constexpr double kTitleGapMm = 3;    // after the title
constexpr double kLineGapMm = 1;     // between body lines
constexpr double kTitlePt = 12;
constexpr double kBodyPt = 9;
constexpr double kSmallestPt = 6;

// The body is padded with blanks by display width (a Han character counts two); its columns
// line up only where a Latin character is exactly half as wide as a Han one.
QFont bodyFont(double pt) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans Mono CJK SC"), QStringLiteral("Noto Sans CJK SC"),
                   QStringLiteral("Noto Serif CJK SC")});
    f.setStyleHint(QFont::TypeWriter);
    f.setPointSizeF(pt);
    return f;
}

QFont titleFont(double pt) {
    QFont f;
    f.setFamilies({QStringLiteral("Noto Sans CJK SC"), QStringLiteral("Noto Serif CJK SC")});
    f.setPointSizeF(pt);
    f.setBold(true);
    return f;
}

// Point size at which the widest text fits the room, never above pt nor below kSmallestPt.
double fittingSize(QFont (*make)(double), double pt, const QStringList& texts, double room, QPaintDevice* device) {
    const QFontMetricsF fm(make(pt), device);
    double widest = 0;
    for (const QString& t : texts) widest = qMax(widest, fm.horizontalAdvance(t));
    if (widest <= room || widest <= 0) return pt;
    return qMax(kSmallestPt, pt * room / widest);
}
} // namespace

double receiptPaperWidthMm(const QString& widthSetting) {
    const QString w = widthSetting.trimmed();
    return w.isEmpty() || w == u"58" ? 58.0 : 80.0;
}

namespace {
// The receipt measured for one paint device: fonts fitted to the roll, and the paper's size.
struct ReceiptGeometry {
    QFont body, title;
    double dpmm = 0;             // device units per millimetre
    double widthMm = 0, heightMm = 0;
    bool hasTitle = false;
};

ReceiptGeometry measureReceipt(const ReceiptDoc& doc, const QString& widthSetting, QPaintDevice* device) {
    ReceiptGeometry g;
    g.widthMm = receiptPaperWidthMm(widthSetting);
    g.dpmm = device->logicalDpiY() / 25.4;
    const double room = (g.widthMm - 2 * kSideMm) * g.dpmm;
    g.body = bodyFont(fittingSize(bodyFont, kBodyPt, doc.lines, room, device));
    g.title = titleFont(fittingSize(titleFont, kTitlePt, {doc.title}, room, device));
    g.hasTitle = !doc.title.trimmed().isEmpty();
    // The page is exactly as tall as the receipt: a roll has no pages to fill.
    const QFontMetricsF bm(g.body, device);
    const QFontMetricsF tm(g.title, device);
    const double titleMm = g.hasTitle ? tm.height() / g.dpmm : 0;
    const double lineMm = bm.height() / g.dpmm + kLineGapMm;
    g.heightMm = kTopMm + titleMm + kTitleGapMm + doc.lines.size() * lineMm + kBottomMm;
    return g;
}

// The one drawing of the receipt, for the printer, the PDF and the preview alike.
void drawReceipt(QPainter& p, const ReceiptDoc& doc, const ReceiptGeometry& g, QPaintDevice* device) {
    const QFontMetricsF bm(g.body, device);
    const QFontMetricsF tm(g.title, device);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setPen(Qt::black);

    const double pageWidth = g.widthMm * g.dpmm;
    double widest = 0;
    for (const QString& l : doc.lines) widest = qMax(widest, bm.horizontalAdvance(l));
    // The body block sits in the middle of the roll, its lines aligned on one left edge.
    const double left = qMax(kSideMm * g.dpmm, (pageWidth - widest) / 2);

    double y = kTopMm * g.dpmm;
    if (g.hasTitle) {
        p.setFont(g.title);
        p.drawText(QPointF((pageWidth - tm.horizontalAdvance(doc.title)) / 2, y + tm.ascent()), doc.title);
        y += tm.height();
    }
    y += kTitleGapMm * g.dpmm;
    p.setFont(g.body);
    const double lineStep = bm.height() + kLineGapMm * g.dpmm;
    for (const QString& line : doc.lines) {
        if (!line.isEmpty()) p.drawText(QPointF(left, y + bm.ascent()), line);
        y += lineStep;
    }
}
} // namespace

QString paintReceipt(QPrinter& printer, const ReceiptDoc& doc, const QString& widthSetting) {
    const ReceiptGeometry g = measureReceipt(doc, widthSetting, &printer);
    printer.setFullPage(true);
    printer.setPageLayout(QPageLayout(QPageSize(QSizeF(g.widthMm, g.heightMm), QPageSize::Millimeter, QStringLiteral("Receipt"),
                                                QPageSize::ExactMatch),
                                      QPageLayout::Portrait, QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter));
    QPainter p;
    if (!p.begin(&printer)) {
        return printer.outputFileName().isEmpty()
                   ? QStringLiteral("打印机“") + printer.printerName() + QStringLiteral("”无法打印，请检查打印机。")
                   : QStringLiteral("无法写入文件：") + printer.outputFileName();
    }
    drawReceipt(p, doc, g, &printer);
    if (!p.end() || printer.printerState() == QPrinter::Error)
        return QStringLiteral("小票打印失败：") + (printer.outputFileName().isEmpty() ? printer.printerName() : printer.outputFileName());
    return {};
}

QImage receiptImage(const ReceiptDoc& doc, const QString& widthSetting, double dpi) {
    QImage probe(1, 1, QImage::Format_RGB32);
    const int dpm = qRound(dpi / 0.0254);
    probe.setDotsPerMeterX(dpm);
    probe.setDotsPerMeterY(dpm);
    const ReceiptGeometry g = measureReceipt(doc, widthSetting, &probe);
    QImage image(qCeil(g.widthMm * g.dpmm), qCeil(g.heightMm * g.dpmm), QImage::Format_RGB32);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    drawReceipt(p, doc, g, &image);
    return image;
}

QString renderReceiptPdf(const ReceiptDoc& doc, const QString& widthSetting, const QString& fileName) {
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setDocName(QStringLiteral("结账小票"));
    return paintReceipt(printer, doc, widthSetting);
}

bool spoolReceipt(QWidget* parent, const ReceiptDoc& doc, const QString& widthSetting) {
    QPrinterInfo target;
    for (const QPrinterInfo& p : QPrinterInfo::availablePrinters())
        if (p.printerName() == session().frontPrinter.port) target = p;
    if (target.isNull()) target = QPrinterInfo::defaultPrinter();
    if (target.isNull()) {
        ui::info(parent, QStringLiteral("没有可用的打印机！"));
        return false;
    }

    auto error = std::make_shared<QString>();
    // Spooling can stall on a busy print server: it runs in a thread of its own, and the
    // thread outlives the screen that asked for it.
    QThread* thread = QThread::create([target, doc, widthSetting, error] {
        QPrinter printer(target, QPrinter::HighResolution);
        printer.setDocName(QStringLiteral("结账小票"));
        *error = paintReceipt(printer, doc, widthSetting);
    });
    QPointer<QWidget> owner(parent);
    QObject::connect(thread, &QThread::finished, qApp, [owner, error] {
        if (!error->isEmpty()) ui::critical(owner, *error, kErrorTitle);
    }, Qt::QueuedConnection);
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    // Leaving the program waits for a receipt still being spooled.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, thread, [thread] { thread->wait(); });
    thread->start();
    return true;
}

bool printReceipt(QWidget* parent, const Checkout& c) {
    if (c.received() > c.payment()) {
        ui::info(parent, QStringLiteral("宾客付款不足，禁止结账。"));
        return false;
    }
    const PrinterSettings& front = session().frontPrinter;
    if (!front.isEnabled()) return true;
    spoolReceipt(parent, BuildReceipt(c, front, now(), HouseWebAddress()), front.width);
    return true;
}

} // namespace kw
