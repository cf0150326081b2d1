/*
 * Shows a laid-out report one page at a time, drawn at a chosen zoom inside a grey scroll area
 * that the user can drag. The report comes either as a finished document or from a layout run on a
 * worker thread. That thread queues pages in a shared LayoutRun, and takePages moves them into
 * m_doc on the dialog's thread. Page setup re-checks the report against the new layout before
 * starting a fresh run. Printing and reading the document first wait for the run to end, and
 * closing stops the run and saves the layout once.
 */
#include "report_engine/print_preview_dialog.h"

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
#include <QThread>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <atomic>
#include <mutex>
#include <optional>

#include "report_engine/page_layout.h"
#include "report_engine/page_setup.h"
#include "report_engine/page_setup_dialog.h"
#include "report_engine/printer_output_dialog.h"
#include "report_engine/report_layout.h"
#include "report_engine/report_painter_view.h"
#include "ui/message.h"

namespace kw {

namespace {

// zoomPercent chops the last character and parses the rest, so each entry must end in "%". The
// default index 2 is "100%".
const char* const kZoomSteps[] = {"200%", "150%", "100%", "75%", "50%", "25%"};
constexpr int kDefaultZoomIndex = 2;
// Converted to pixels by logicalDpiX / 1440: at 96 dpi this gives 120 * 96 / 1440 = 8 pixels.
constexpr int kAreaMarginTwips = 120;   // the page stands this far from the grey area's edge

// A single hook shared by every preview, which setLayoutHook replaces. It is called on the layout
// thread with the number of pages laid out so far.
std::function<void(int)>& layoutHook() {
    static std::function<void(int)> hook;
    return hook;
}

} // namespace

// A layout running on its thread. The thread hands finished pages over under the lock and
// posts one takePages at a time; the preview joins the thread before it lets go of this.
struct PrintPreviewDialog::LayoutRun {
    // Set by stopLayout. The page callback returns its negation to LayOutReport.
    std::atomic<bool> stop = false;
    QThread* thread = nullptr;
    std::mutex lock;
    // A copy of the first progress document with its pages cleared. takePages copies it into m_doc
    // while m_doc still has no pages.
    std::optional<ReportDocument> header;   // the document's paper and sizes, without pages
    QList<ReportPage> ready;
    // True while a takePages call is queued and has not yet run, so at most one call sits in the
    // queue.
    bool posted = false;
    bool finished = false;
    // Filled only when the layout was refused without being stopped, so a refusal caused by
    // stopLayout is never shown.
    QString error;
};

PrintPreviewDialog::PrintPreviewDialog(const PageLayout& layout, const ReportJob& job, const ReportDocument& doc,
                                       QWidget* parent)
    : QDialog(parent), m_layout(std::make_unique<PageLayout>(layout)), m_job(std::make_unique<ReportJob>(job)),
      m_doc(std::make_unique<ReportDocument>(doc)), m_pageCount(int(doc.pages.size())) {
    build();
    goTo(1);
}

// m_doc starts empty, so goTo(1) only clears the image; the page is drawn once takePages brings it
// in.
PrintPreviewDialog::PrintPreviewDialog(const PageLayout& layout, const ReportJob& job, QWidget* parent)
    : QDialog(parent), m_layout(std::make_unique<PageLayout>(layout)), m_job(std::make_unique<ReportJob>(job)),
      m_doc(std::make_unique<ReportDocument>()) {
    build();
    startLayout(layout, job);
    goTo(1);
}

void PrintPreviewDialog::setLayoutHook(std::function<void(int)> hook) { layoutHook() = std::move(hook); }

void PrintPreviewDialog::build() {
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
    // Only digits are accepted, and an empty box is allowed; takePageBox turns empty text into
    // page 1.
    m_pageBox->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_pageBox));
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
    // Twips are converted to pixels at 1440 per inch.
    const int margin = kAreaMarginTwips * logicalDpiX() / 1440;
    holderLayout->setContentsMargins(margin, margin, margin, margin);
    holderLayout->addWidget(m_image, 0, Qt::AlignLeft | Qt::AlignTop);
    m_area = new QScrollArea(this);
    m_area->setObjectName(QStringLiteral("pageArea"));
    m_area->setBackgroundRole(QPalette::Dark);
    m_area->setWidget(holder);
    m_area->setWidgetResizable(true);
    m_area->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("status"));
    m_layoutStatus = new QLabel(this);
    m_layoutStatus->setObjectName(QStringLiteral("layoutStatus"));
    m_layoutStatus->hide();
    auto* statusRow = new QHBoxLayout;
    statusRow->addWidget(m_status);
    statusRow->addStretch();
    statusRow->addWidget(m_layoutStatus);

    auto* layoutBox = new QVBoxLayout(this);
    layoutBox->setContentsMargins(0, 0, 0, 0);
    layoutBox->setSpacing(0);
    layoutBox->addWidget(bar);
    layoutBox->addWidget(m_area, 1);
    layoutBox->addLayout(statusRow);

    connect(m_first, &QToolButton::clicked, this, [this] { goTo(1); });
    connect(m_previous, &QToolButton::clicked, this, [this] { goTo(m_page - 1); });
    connect(m_next, &QToolButton::clicked, this, [this] { goTo(m_page + 1); });
    connect(m_last, &QToolButton::clicked, this, [this] { goTo(pageCount()); });
    connect(m_pageBox, &QLineEdit::returnPressed, this, &PrintPreviewDialog::takePageBox);
    // A zoom change redraws the current page at its new resolution.
    connect(m_zoom, &QComboBox::currentIndexChanged, this, &PrintPreviewDialog::drawPage);
    connect(setup, &QToolButton::clicked, this, &PrintPreviewDialog::openPageSetup);
    connect(print, &QToolButton::clicked, this, &PrintPreviewDialog::openPrinterDialog);
    // Closing goes through reject and therefore through done, which stops the layout and saves it.
    connect(exit, &QToolButton::clicked, this, &QDialog::reject);
}

// The worker thread must be joined before the dialog goes away, because the thread's lambda
// captures this.
PrintPreviewDialog::~PrintPreviewDialog() { stopLayout(); }

// Any earlier run is joined first. m_pageCount is an estimate from ReportPageCount (0 if refused)
// until the run finishes. The thread lambda holds its own copies of layout and job, and shares the
// run through the shared pointer.
void PrintPreviewDialog::startLayout(const PageLayout& layout, const ReportJob& job) {
    stopLayout();
    const Result<int> pages = ReportPageCount(layout, job);
    m_pageCount = pages.refused() ? 0 : *pages;
    *m_doc = ReportDocument();
    auto run = std::make_shared<LayoutRun>();
    run->thread = QThread::create([this, run, layout, job] {
        // Called only while run->lock is held. It queues takePages only when no call is pending;
        // pages arriving before that call runs simply join run->ready.
        const auto post = [this, run] {   // under run->lock
            if (run->posted) return;
            run->posted = true;
            QMetaObject::invokeMethod(this, &PrintPreviewDialog::takePages, Qt::QueuedConnection);
        };
        const Result<ReportDocument> doc = LayOutReport(layout, job, [&](const ReportDocument& soFar) {
            {
                std::scoped_lock l(run->lock);
                if (!run->header) {
                    run->header = soFar;
                    run->header->pages.clear();
                }
                // Each callback hands over only the newest page of the document so far.
                run->ready.append(soFar.pages.constLast());
                post();
            }
            // Called outside the lock, so a slow hook does not hold up takePages.
            if (layoutHook()) layoutHook()(int(soFar.pages.size()));
            return !run->stop;
        });
        std::scoped_lock l(run->lock);
        if (doc.refused() && !run->stop) run->error = doc.message();
        run->finished = true;
        // This final post lets takePages see finished even when no page was added since the last
        // call.
        post();
    });
    m_run = run;
    m_layoutStatus->setText(QStringLiteral("正在排版…"));
    m_layoutStatus->show();
    run->thread->start();
}

// Runs on the dialog's thread. Clearing posted under the lock lets the worker queue the next call.
// Pages are moved out under the lock and appended after it is released.
void PrintPreviewDialog::takePages() {
    // A call queued earlier finds m_run already reset by stopLayout, by waitForLayout, or by an
    // earlier finished take.
    if (!m_run) return;
    QList<ReportPage> pages;
    bool finished = false;
    QString error;
    {
        std::scoped_lock l(m_run->lock);
        m_run->posted = false;
        if (m_run->header && m_doc->pages.isEmpty()) *m_doc = *m_run->header;
        pages.swap(m_run->ready);
        finished = m_run->finished;
        error = m_run->error;
    }
    const int before = int(m_doc->pages.size());
    m_doc->pages += pages;
    if (finished) {
        // The worker sets finished as its last step, so this wait returns at once. The exact page
        // count then replaces the estimate.
        m_run->thread->wait();
        delete m_run->thread;
        m_run.reset();
        m_pageCount = int(m_doc->pages.size());
        m_layoutStatus->hide();
    } else {
        m_layoutStatus->setText(QStringLiteral("正在排版… %1 /%2").arg(m_doc->pages.size()).arg(m_pageCount));
    }
    if (!error.isEmpty()) {
        ui::warning(this, error, QStringLiteral("打印预览"));
        reject();
        return;
    }
    // The current page is redrawn only if it was missing before and has now arrived: on page 3,
    // with 2 pages before and 5 now, it is drawn.
    if (m_page > before && m_page <= m_doc->pages.size()) goTo(m_page);
}

// Pages not yet taken are dropped; pages already in m_doc stay, and m_pageCount keeps its
// estimate.
void PrintPreviewDialog::stopLayout() {
    if (!m_run) return;
    m_run->stop = true;
    m_run->thread->wait();
    delete m_run->thread;
    m_run.reset();
    m_layoutStatus->hide();
}

// After the join, one takePages sees finished and collects every remaining page. Any call still
// queued then finds m_run empty.
void PrintPreviewDialog::waitForLayout() {
    if (!m_run) return;
    m_run->thread->wait();
    takePages();
}

const ReportDocument& PrintPreviewDialog::document() {
    waitForLayout();
    return *m_doc;
}

int PrintPreviewDialog::laidOutPages() const { return int(m_doc->pages.size()); }

void PrintPreviewDialog::setPaperSource(std::function<PrinterPapers()> source) { m_paperSource = std::move(source); }

int PrintPreviewDialog::pageCount() const { return m_pageCount; }

// "75%" becomes 75.
int PrintPreviewDialog::zoomPercent() const {
    QString text = m_zoom->currentText();
    text.chop(1);                                   // the "%"
    return text.toInt();
}

QSize PrintPreviewDialog::pageImageSize() const { return m_image->pixmap().size(); }

// The page is clamped to 1..max(1, pageCount): page 7 of 5 becomes 5, and with no pages it is 1.
void PrintPreviewDialog::goTo(int page) {
    m_page = qBound(1, page, qMax(1, pageCount()));
    m_pageBox->setText(QString::number(m_page));
    m_first->setEnabled(m_page >= 2);
    m_previous->setEnabled(m_page >= 2);
    m_next->setEnabled(m_page < pageCount());
    m_last->setEnabled(m_page < pageCount());
    drawPage();
    m_status->setText(QStringLiteral("页 %1 /%2").arg(m_page).arg(pageCount()));
}

void PrintPreviewDialog::takePageBox() {
    // Empty or 0 is the first page, past the end the last. The page is drawn at the zoom the
    // list shows (not reset to 100 %), so the list never disagrees with the picture.
    bool ok = false;
    const int typed = m_pageBox->text().toInt(&ok);
    goTo(ok ? typed : 1);
}

void PrintPreviewDialog::drawPage() {
    if (m_page > m_doc->pages.size()) {   // not laid out yet: drawn when it is
        m_image->clear();
        return;
    }
    // The page is painted on an image whose resolution is the screen's times the zoom, so the
    // painter scales every length and font of the printed page alike.
    const double dpi = logicalDpiX() * zoomPercent() / 100.0;
    // Page sizes are in twips. A 11906-twip width at 96 dpi and 100% gives 11906 * 96 / 1440 ≈ 794
    // pixels; at 50% it gives 397.
    QImage image(qRound(m_doc->pageWidth * dpi / 1440), qRound(m_doc->pageLength * dpi / 1440), QImage::Format_RGB32);
    // The image's resolution is what makes paintReportPage scale: 96 dpi / 0.0254 ≈ 3780 dots per
    // meter.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        paintReportPage(painter, *m_doc, m_page - 1);
    }
    // A pixmap with a device pixel ratio would be shrunk on a high-density screen: keep 1.
    image.setDevicePixelRatio(1);
    m_image->setPixmap(QPixmap::fromImage(image));
    // A fixed size lets the scroll area scroll over a page larger than the view.
    m_image->setFixedSize(image.size());
}

void PrintPreviewDialog::openPrinterDialog() {
    waitForLayout();
    if (m_doc->pages.isEmpty()) return;
    // The printer dialog starts from the page on screen.
    PrinterOutputDialog dialog(*m_doc, m_page, this);
    dialog.exec();
}

void PrintPreviewDialog::openPageSetup() {
    const PrinterPapers papers = m_paperSource ? m_paperSource() : QueryPaperCapabilities();
    // Each total switch starts on exactly when the report has a spec for it.
    const PageSetupTexts texts{m_job->title, m_job->pageTotalSpec, !m_job->pageTotalSpec.isEmpty(),
                               m_job->grandTotalSpec, !m_job->grandTotalSpec.isEmpty()};
    // A setup on which the report does not fit is refused while the page setup is still open;
    // the report is then laid out again in the background.
    ReportJob job;
    bool checked = false;
    // Runs on every "确定" and builds the job the texts describe; an unticked total gets an empty
    // spec. An empty message accepts the setup. Since a refusal keeps the setup open, job ends up
    // holding the last accepted check.
    const auto check = [&](const PageLayout& layout, const PageSetupTexts& t) -> QString {
        checked = true;
        job = *m_job;
        job.title = t.title;
        job.pageTotalSpec = t.pageTotals ? t.pageTotalSpec : QString();
        job.grandTotalSpec = t.grandTotal ? t.grandTotalSpec : QString();
        job.printedAt = QDateTime::currentDateTime();
        const Result<int> pages = ReportPageCount(layout, job);
        return pages.message();
    };
    const std::optional<PageSetupOutcome> outcome = OpenPageSetup(this, papers, kGridLayoutName, *m_layout, texts, check);
    // An outcome that never passed the check leaves the layout and job unchanged.
    if (!outcome || !checked) return;
    *m_layout = outcome->layout;
    *m_job = job;
    startLayout(*m_layout, *m_job);
    {
        // The blocker keeps the index change from drawing; goTo(1) draws the page once.
        const QSignalBlocker quiet(m_zoom);         // one drawing, by goTo
        m_zoom->setCurrentIndex(kDefaultZoomIndex);
    }
    goTo(1);
}

bool PrintPreviewDialog::eventFilter(QObject* watched, QEvent* event) {
    if (watched != m_image) return QDialog::eventFilter(watched, event);
    // Dragging the page moves the scroll bars; they keep the page inside the area.
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* e = static_cast<QMouseEvent*>(event);
        if (e->button() != Qt::LeftButton) break;
        m_dragging = true;
        // Global positions keep the offset right even as the image moves under the cursor;
        // dragging 30 pixels right moves the horizontal bar 30 back.
        m_dragStart = e->globalPosition().toPoint();
        m_dragScroll = {m_area->horizontalScrollBar()->value(), m_area->verticalScrollBar()->value()};
        m_image->setCursor(Qt::ClosedHandCursor);
        return true;
    }
    case QEvent::MouseMove: {
        if (!m_dragging) break;
        const QPoint moved = static_cast<QMouseEvent*>(event)->globalPosition().toPoint() - m_dragStart;
        m_area->horizontalScrollBar()->setValue(m_dragScroll.x() - moved.x());
        m_area->verticalScrollBar()->setValue(m_dragScroll.y() - moved.y());
        return true;
    }
    case QEvent::MouseButtonRelease:
        if (!m_dragging || static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton) break;
        m_dragging = false;
        m_image->setCursor(Qt::OpenHandCursor);
        return true;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

// done runs on both accept and reject. m_saved makes the save happen only once, and both amountCol
// lists are cleared before saving under kGridLayoutName.
void PrintPreviewDialog::done(int result) {
    stopLayout();
    // Whatever was opened, the layout goes back under the one name every report uses, without
    // the total specs: they belong to the report that was shown, not to the next one.
    if (!m_saved) {
        m_saved = true;
        m_layout->pageAmount.amountCol.clear();
        m_layout->allAmount.amountCol.clear();
        SavePageLayout(kGridLayoutName, *m_layout);
    }
    QDialog::done(result);
}

} // namespace kw
