/*
 * Shows a laid-out report one page at a time, with paging, zoom, page setup and printing. The
 * dialog works on its own copies of the layout, job and document. goTo clamps the page number,
 * updates the buttons, page box and status line, then calls drawPage, which paints that page into
 * an image at the screen resolution times the zoom. Page setup lays the report out again through a
 * check callback before anything is accepted; on success it replaces all three copies and returns
 * to page 1 at the default zoom. Closing saves the layout once, under the grid layout name, with
 * the total columns cleared.
 */
#include "reports/print_preview_dialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QRegularExpressionValidator>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>

#include "reports/page_layout.h"
#include "reports/page_setup.h"
#include "reports/page_setup_dialog.h"
#include "reports/printer_output_dialog.h"
#include "reports/report_layout.h"
#include "reports/report_painter_view.h"

namespace kw {

namespace {

// zoomPercent drops the last character and parses the rest, so each entry must end in exactly one
// "%"; index 2 is "100%".
const char* const kZoomSteps[] = {"200%", "150%", "100%", "75%", "50%", "25%"};
constexpr int kDefaultZoomIndex = 2;
// In twips, 1440 per inch: at 96 dpi the margin is 120 * 96 / 1440 = 8 pixels.
constexpr int kAreaMarginTwips = 120;   // the page stands this far from the grey area's edge

} // namespace

// The three objects are copied, so page setup can replace them without touching the caller's
// objects.
PrintPreviewDialog::PrintPreviewDialog(const PageLayout& layout, const ReportJob& job, const ReportDocument& doc,
                                       QWidget* parent)
    : QDialog(parent), m_layout(std::make_unique<PageLayout>(layout)), m_job(std::make_unique<ReportJob>(job)),
      m_doc(std::make_unique<ReportDocument>(doc)) {
    setWindowTitle(QStringLiteral("打印预览"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* bar = new QToolBar(this);
    auto button = [&](const char* key, const QString& text, const QString& tip) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QLatin1String(key));
        b->setText(text);
        b->setToolTip(tip);
        bar->addWidget(b);
        return b;
    };
    m_first = button("First", QStringLiteral("首页"), QStringLiteral("转到第一页"));
    m_previous = button("previous", QStringLiteral("上页"), QStringLiteral("上一页"));
    m_pageBox = new QLineEdit(QStringLiteral("1"), bar);
    m_pageBox->setObjectName(QStringLiteral("pageBox"));
    // Digits only, and empty is allowed; takePageBox turns empty text into page 1.
    m_pageBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pageBox));
    // Wide enough for five digits, plus 12 pixels for the frame.
    m_pageBox->setMaximumWidth(m_pageBox->fontMetrics().horizontalAdvance(QStringLiteral("00000")) + 12);
    bar->addWidget(m_pageBox);
    m_next = button("Next", QStringLiteral("下页"), QStringLiteral("下一页"));
    m_last = button("Last", QStringLiteral("末页"), QStringLiteral("转到最后一页"));
    bar->addSeparator();
    m_zoom = new QComboBox(bar);
    m_zoom->setObjectName(QStringLiteral("zoom"));
    for (const char* z : kZoomSteps) m_zoom->addItem(QLatin1String(z));
    m_zoom->setCurrentIndex(kDefaultZoomIndex);
    bar->addWidget(m_zoom);
    bar->addSeparator();
    QToolButton* setup = button("PrintSetup", QStringLiteral("页面设置"), QStringLiteral("页面设置"));
    QToolButton* print = button("Print", QStringLiteral("打印"), QStringLiteral("打印预览内容"));
    QToolButton* exit = button("Exit", QStringLiteral("关闭"), QStringLiteral("关闭打印预览"));

    m_image = new QLabel;
    m_image->setObjectName(QStringLiteral("pageImage"));
    m_image->setCursor(Qt::OpenHandCursor);
    m_image->installEventFilter(this);
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    const int margin = kAreaMarginTwips * logicalDpiX() / 1440;
    holderLayout->setContentsMargins(margin, margin, margin, margin);
    holderLayout->addWidget(m_image, 0, Qt::AlignLeft | Qt::AlignTop);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("pageArea"));
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setWidget(holder);
    // The holder grows to fill the area, while the alignment in its layout keeps the page at the
    // top left.
    m_area->setWidgetResizable(true);
    m_area->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(bar);
    layoutBox->addWidget(m_area, 1);
    layoutBox->addWidget(m_status);

    connect(m_first, &QToolButton::clicked, this, [this] { goTo(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { goTo(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goTo(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { goTo(pageCount()); });
    connect(m_pageBox, &QLineEdit::returnPressed, this, &PrintPreviewDialog::takePageBox);
    // A zoom change redraws the current page directly; the page number and buttons stay as they
    // are.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &PrintPreviewDialog::drawPage);
    connect(setup, &QToolButton::clicked, this, &PrintPreviewDialog::openPageSetup);
    connect(print, &QToolButton::clicked, this, &PrintPreviewDialog::openPrinterDialog);
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);

    goTo(1);
}

PrintPreviewDialog::~PrintPreviewDialog() = default;

void PrintPreviewDialog::setPaperSource(std::function<PrinterPapers()> source) { m_paperSource = std::move(source); }

int PrintPreviewDialog::pageCount() const { return int(m_doc->pages.size()); }

// For example, "75%" becomes "75" and then 75.
int PrintPreviewDialog::zoomPercent() const {
    QString text = m_zoom->currentText();
    text.chop(1);                                   // the "%"
    return text.toInt();
}

QSize PrintPreviewDialog::pageImageSize() const { return m_image->pixmap().size(); }

void PrintPreviewDialog::goTo(int page) {
    // qMax(1, ...) keeps the range valid when there are no pages. For example, 7 of 5 gives 5, and
    // 0 gives 1.
    m_page = qBound(1, page, qMax(1, pageCount()));
    m_pageBox->setText(QString::number(m_page));
    m_first->setEnabled(m_page >= 2);
    m_previous->setEnabled(m_page >= 2);
    // With no pages, next and last are disabled, drawPage draws nothing and the status reads "页 1
    // /0".
    m_next->setEnabled(m_page < pageCount());
    m_last->setEnabled(m_page < pageCount());
    drawPage();
    m_status->setText(QStringLiteral("页 %1 /%2").arg(m_page).arg(pageCount()));
}

void PrintPreviewDialog::takePageBox() {
    // Empty or 0 is the first page, past the end the last. The page is drawn at the zoom the
    // list shows (not reset to 100 %), so the list never disagrees with the picture.
    bool ok = false;
    // Empty text fails to parse, so it goes to 1; "0" parses and goTo raises it to 1.
    const int typed = m_pageBox->text().toInt(&ok);
    goTo(ok ? typed : 1);
}

void PrintPreviewDialog::drawPage() {
    if (pageCount() == 0) return;
    // The page is painted on an image whose resolution is the screen's times the zoom, so the
    // painter scales every length and font of the printed page alike.
    const double dpi = logicalDpiX() * zoomPercent() / 100.0;
    // The page size is in twips. A width of 12240 twips at 96 dpi and 100 % gives 12240 * 96 /
    // 1440 = 816 pixels; at 50 % it gives 408.
    QImage image(qRound(m_doc->pageWidth * dpi / 1440), qRound(m_doc->pageLength * dpi / 1440), QImage::Format_RGB32);
    // Dots per metre is dpi / 0.0254, so 96 dpi gives about 3780.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        // The painter is scoped so that it ends before the image is turned into a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        // paintReportPage counts pages from zero, while m_page counts from one.
        paintReportPage(painter, *m_doc, m_page - 1);
    }
    // A pixmap with a device pixel ratio would be shrunk on a high-density screen: keep 1.
    image.setDevicePixelRatio(1);
    m_image->setPixmap(QPixmap::fromImage(image));
    m_image->setFixedSize(image.size());
}

void PrintPreviewDialog::openPrinterDialog() {
    PrinterOutputDialog dialog(*m_doc, m_page, this);
    dialog.exec();
}

void PrintPreviewDialog::openPageSetup() {
    // A paper source set through setPaperSource takes precedence over asking the printer.
    const PrinterPapers papers = m_paperSource ? m_paperSource() : QueryPaperCapabilities();
    // Each total starts switched on exactly when the job already has a spec for it.
    const PageSetupTexts texts{m_job->title, m_job->pageTotalSpec, !m_job->pageTotalSpec.isEmpty(),
                               m_job->grandTotalSpec, !m_job->grandTotalSpec.isEmpty()};
    // The report is laid out with the new setup before the screen closes: a setup on which the
    // report does not fit is refused there, while it can still be changed.
    ReportJob job;
    std::optional<ReportDocument> doc;
    // The setup dialog calls this for each attempt. It rebuilds the job from m_job each time and
    // returns an empty string on success or the refusal message; only a successful layout is
    // stored in doc.
    const auto check = [&](const PageLayout& layout, const PageSetupTexts& t) -> QString {
        job = *m_job;
        job.title = t.title;
        job.pageTotalSpec = t.pageTotals ? t.pageTotalSpec : QString();
        job.grandTotalSpec = t.grandTotal ? t.grandTotalSpec : QString();
        job.printedAt = QDateTime::currentDateTime();
        Result<ReportDocument> laidOut = LayOutReport(layout, job);
        if (laidOut.refused()) return laidOut.message();
        doc = std::move(*laidOut);
        return {};
    };
    const std::optional<PageSetupOutcome> outcome = OpenPageSetup(this, papers, kGridLayoutName, *m_layout, texts, check);
    // A cancelled dialog, or one with no successful check, leaves the layout, job and document as
    // they were.
    if (!outcome || !doc) return;
    *m_layout = outcome->layout;
    *m_job = std::move(job);
    *m_doc = std::move(*doc);
    {
        // Blocked so that setting the index does not call drawPage, since goTo draws once
        // afterwards.
        const QSignalBlocker quiet(m_zoom);         // one drawing, by goTo
        m_zoom->setCurrentIndex(kDefaultZoomIndex);
    }
    goTo(1);
}

bool PrintPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_image) return QDialog::eventFilter(watched, event);
    // Dragging the page moves the scroll bars; they keep the page inside the area.
    switch (event->type()) {
    // The start is kept in global coordinates, because scrolling moves the image itself and would
    // shift positions local to it.
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        m_dragging = true;
        m_dragStart = e->globalPosition().toPoint();
        m_dragScroll = {m_area->horizontalScrollBar()->value(), m_area->verticalScrollBar()->value()};
        m_image->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging) break;
        const QPoint moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragStart;
        // Dragging 30 pixels to the right from a scroll value of 100 sets it to 70; the scroll bar
        // keeps the value inside its range.
        m_area->horizontalScrollBar()->setValue(m_dragScroll.x() - moved.x());
        m_area->verticalScrollBar()->setValue(m_dragScroll.y() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        // A release of any other button, or one without a drag, is passed on.
        if (!m_dragging || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        m_dragging = false;
        m_image->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

void PrintPreviewDialog::done(int result) {
    // Whatever was opened, the layout goes back under the one name every report uses, without
    // the total specs: they belong to the report that was shown, not to the next one.
    if (!m_saved) {
        // Set first so that a second call to done does not save again.
        m_saved = true;
        // Only the amount columns are cleared; the rest of the page setup is saved as it stands.
        m_layout->pageAmount.amountCol.clear();
        m_layout->allAmount.amountCol.clear();
        SavePageLayout(kGridLayoutName, *m_layout);
    }
    QDialog::done(result);
}

} // namespace kw
