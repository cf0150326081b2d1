/*
 * Turns a laid-out report into drawing: on each page the boxes are drawn first, then the texts,
 * then the image, and every rectangle is scaled from twips to device units by the device's
 * resolution. printReport gives the printer the document's paper, orientation, copies and, on
 * Windows, its bin, then sends a page range through paintReportPage. reportFont gives the two
 * faces used both to draw and to measure whether a text fits its rectangle. pageSizeOf picks the
 * printer paper, so that a page drawn from the paper's corner has the size the layout assumed.
 */
#include "report_engine/report_painter_view.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPaintDevice>
#include <QPen>
#include <QPrinter>
#include <algorithm>
#include <cmath>
#include <optional>
#include "report_engine/page_layout.h"
#include "report_engine/report_layout.h"

namespace kw {

namespace {

// Twips are 1/20 point, so there are 1440 to the inch; at 600 dpi a rectangle 1440 twips wide
// becomes 600 device pixels.
constexpr double kTwipsPerInch = 1440;
// The unit of ReportBox::lineWidth: a width of 2 at 576 dpi is 2 × 576 / 288 = 4 device pixels.
constexpr double kLineUnitsPerInch = 288;

// The printer's paper-source codes and Qt's names for them.
[[maybe_unused]] std::optional<QPrinter::PaperSource> paperSourceOf(int bin) {
    // Codes with no case (0, 12, 13, negative, above 15) give no source, and printReport then
    // leaves the printer's own.
    switch (bin) {
    case 1: return QPrinter::Upper;
    case 2: return QPrinter::Lower;
    case 3: return QPrinter::Middle;
    case 4: return QPrinter::Manual;
    case 5: return QPrinter::Envelope;
    case 6: return QPrinter::EnvelopeManual;
    case 7: return QPrinter::Auto;
    case 8: return QPrinter::Tractor;
    case 9: return QPrinter::SmallFormat;
    case 10: return QPrinter::LargeFormat;
    case 11: return QPrinter::LargeCapacity;
    case 14: return QPrinter::Cassette;
    case 15: return QPrinter::FormSource;
    default: return std::nullopt;
    }
}

// The paper named by its code when that paper has the document's size, else a paper of exactly
// Width × Height: the pages are laid out for that size.
QPageSize pageSizeOf(const ReportDocument& doc) {
    // Twips to points, 20 twips each: 12240 twips become 612 points.
    const QSizeF points(doc.paperWidth / 20.0, doc.paperHeight / 20.0);
    // A named code is kept only when its size is within 3 points of Width × Height on both sides;
    // otherwise, as for a custom code, a paper of the exact size is built.
    if (!isCustomPaperCode(doc.paperSize)) {
        const QPageSize named(QPageSize::id(doc.paperSize));
        const QSizeF s = named.size(QPageSize::Point);
        if (named.isValid() && std::abs(s.width() - points.width()) < 3 && std::abs(s.height() - points.height()) < 3)
            return named;
    }
    return QPageSize(points, QPageSize::Point, QString(), QPageSize::FuzzyMatch);
}

} // namespace

// The families are tried in order, so the faces found on other systems stand in when the listed
// Windows faces are missing; the style hint steers any further fallback toward a serif.
QFont reportFont(ReportFont role) {
    QFont f;
    if (role == ReportFont::Title) {
        // A brush (Kai) face where one is installed; else the serif face is the nearer one.
        f.setFamilies({QStringLiteral("楷体_GB2312"), QStringLiteral("KaiTi"), QStringLiteral("AR PL UKai CN"),
                       QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
        f.setPointSizeF(18);
        f.setBold(true);
    } else {
        // "宋体" is a Song (Ming) face, a serif.
        f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("Noto Serif CJK SC"),
                       QStringLiteral("Noto Sans CJK SC")});
        f.setPointSizeF(9);
    }
    f.setStyleHint(QFont::Serif);
    return f;
}

// An index out of range draws nothing; the image is drawn last, over any box or text it overlaps.
void paintReportPage(QPainter& painter, const ReportDocument& doc, int pageIndex) {
    if (pageIndex < 0 || pageIndex >= doc.pages.size()) return;
    const ReportPage& page = doc.pages[pageIndex];
    QPaintDevice* device = painter.device();
    // A painter that is not active has no device, and 96 dpi is then assumed.
    const double dpiX = device ? device->logicalDpiX() : 96;
    const double dpiY = device ? device->logicalDpiY() : 96;
    const double sx = dpiX / kTwipsPerInch;
    const double sy = dpiY / kTwipsPerInch;
    auto toDevice = [&](const QRect& r) { return QRectF(r.x() * sx, r.y() * sy, r.width() * sx, r.height() * sy); };

    // The save and restore around the page leave the caller's pen, font, clip and hints as they
    // were, so one painter can draw page after page.
    painter.save();
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setBrush(Qt::NoBrush);

    QPen pen(Qt::black);
    pen.setJoinStyle(Qt::MiterJoin);
    // The pen is rebuilt only when the width differs from the previous box's; -1 forces this for
    // the first box.
    int penUnits = -1;
    for (const ReportBox& b : page.boxes) {
        if (b.lineWidth != penUnits) {
            penUnits = b.lineWidth;
            // Widths of 0 or below count as 1 unit, and the result is never under one pixel: at 96
            // dpi one unit is 0.33 and is raised to 1.0.
            pen.setWidthF(std::max(1.0, std::max(1, b.lineWidth) * dpiX / kLineUnitsPerInch));
            painter.setPen(pen);
        }
        painter.drawRect(toDevice(b.rect));
    }

    painter.setPen(Qt::black);
    const QFont body = reportFont(ReportFont::Body);
    const QFont title = reportFont(ReportFont::Title);
    // The metrics are taken for the device, so a text's width is measured in the same units as the
    // scaled rectangles.
    const QFontMetricsF bodyMetrics(body, device);
    const QFontMetricsF titleMetrics(title, device);
    int current = -1;
    for (const ReportText& t : page.texts) {
        const bool isTitle = t.font == ReportFont::Title;
        if (int(isTitle) != current) {
            current = int(isTitle);
            painter.setFont(isTitle ? title : body);
        }
        const QRectF r = toDevice(t.rect);
        const int flags = Qt::TextSingleLine | Qt::TextDontClip;
        // A text that fits keeps its alignment. A longer one, if centred or right-aligned, would
        // lose its start past the left edge, so it is drawn left-aligned instead.
        if ((isTitle ? titleMetrics : bodyMetrics).horizontalAdvance(t.text) <= r.width()) {
            painter.drawText(r, t.alignment.toInt() | flags, t.text);
            continue;
        }
        // Too long for its box: its beginning is shown from the box's left edge, cut at the clip.
        painter.save();
        // Intersecting keeps any clip the caller had set; the restore drops this clip before the
        // next text.
        painter.setClipRect(toDevice(t.clip), Qt::IntersectClip);
        painter.drawText(r, ((t.alignment & Qt::AlignVertical_Mask) | Qt::AlignLeft).toInt() | flags, t.text);
        painter.restore();
    }
    if (!page.image.isEmpty()) {
        const QImage image = QImage::fromData(page.image);
        const QRectF box = toDevice(page.imageRect);
        // Data that Qt cannot decode, or an empty rectangle, leaves the image out without failing
        // the page.
        if (!image.isNull() && !box.isEmpty()) {
            QSizeF size = image.size();
            size.scale(box.size(), Qt::KeepAspectRatio);
            // The image is centred across the box but kept at its top: a 400 × 300 image in a 2000
            // × 600 box becomes 800 × 600, starting 600 px in from the left.
            const QRectF target(box.x() + (box.width() - size.width()) / 2, box.y(), size.width(), size.height());
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image);
        }
    }
    painter.restore();
}

bool printReport(QPrinter& printer, const ReportDocument& doc, int copies, int firstPage, int lastPage,
                 const std::function<void(int, int)>& progress) {
    if (doc.pages.isEmpty()) return false;
    // Any negative lastPage means the last page, and one past the end is cut back to it; firstPage
    // 5 on a 3-page document gives first > last and false.
    const int last = lastPage < 0 ? int(doc.pages.size()) - 1 : qMin(lastPage, int(doc.pages.size()) - 1);
    const int first = qMax(0, firstPage);
    if (first > last) return false;

    // The page is drawn from the paper's corner: the layout holds its own margins.
    printer.setFullPage(true);
    // With zero margins and full-page mode, twip 0,0 is the paper's corner; a printer that refuses
    // the layout stops the print.
    if (!printer.setPageLayout(QPageLayout(pageSizeOf(doc), doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                           QMarginsF(0, 0, 0, 0))))
        return false;
    copies = qMax(1, copies);
    const bool deviceCopies = printer.supportsMultipleCopies();
    printer.setCopyCount(deviceCopies ? copies : 1);
    // The device repeats the job or the loop draws the range again, never both: 3 copies of pages
    // 0..1 on a device without copy support send 0,1,0,1,0,1.
    const int drawnCopies = deviceCopies ? 1 : copies;
#ifdef Q_OS_WIN
    if (const auto source = paperSourceOf(doc.paperBin); source && printer.supportedPaperSources().contains(*source))
        printer.setPaperSource(*source);
#endif
    // Elsewhere the printer cannot name its bins: it keeps the source it is set to.

    QPainter painter;
    if (!painter.begin(&printer)) return false;
    const int perCopy = last - first + 1;
    int done = 0;
    for (int copy = 0; copy < drawnCopies; ++copy)
        for (int p = first; p <= last; ++p) {
            // Every page but the first needs newPage; when it fails, the painter is ended so the
            // job is closed before false is returned.
            if (done > 0 && !printer.newPage()) { painter.end(); return false; }
            paintReportPage(painter, doc, p);
            ++done;
            // The total counts pages sent: 6 in the example above, but 2 when the printer makes
            // the copies.
            if (progress) progress(done, perCopy * drawnCopies);
        }
    // Failures that the printer reports only while finishing the job show up in its state.
    return painter.end() && printer.printerState() != QPrinter::Error;
}

} // namespace kw
