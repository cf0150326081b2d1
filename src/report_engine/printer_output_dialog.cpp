/*
 * Lets the operator print a laid-out report. The constructor fills the printer list, builds the
 * range choices (all, the preview's page, or a from–to pair of editable page lists) and the copies
 * box, and wires 打印 to print. print turns the choice into a first and last page counted from 1 and
 * checks them against the document's page count. It then picks the printer given by
 * setOutputPrinter if one was set, otherwise a system printer with the listed name, and hands the
 * range to printReport with showProgress as its callback. While printing, the dialog is disabled
 * and reject will not close it; showProgress runs the event loop so the bar repaints between
 * pages.
 */
#include "report_engine/printer_output_dialog.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "report_engine/report_layout.h"
#include "report_engine/report_painter_view.h"
#include "ui/message.h"

namespace kw {

namespace {
// One title serves the window and every warning or info box this dialog shows.
const QString kTitle = QStringLiteral("输出到打印机");
}

PrinterOutputDialog::PrinterOutputDialog(const ReportDocument& doc, int currentPage, QWidget* parent)
    : QDialog(parent), m_doc(doc), m_currentPage(currentPage) {
    setWindowTitle(kTitle);
    // The document's page count sets the entries of both page lists and the default end of the
    // range.
    const int pages = int(doc.pages.size());

    auto* printerBox = new QGroupBox(QStringLiteral("选择打印机"), this);
    auto* printerRow = new QHBoxLayout(printerBox);
    printerRow->addWidget(new QLabel(QStringLiteral("打印机："), printerBox));
    m_printers = new QComboBox(printerBox);
    m_printers->setObjectName(QStringLiteral("printers"));
    m_printers->addItems(QPrinterInfo::availablePrinterNames());
    // The system's default printer is the one offered; without one, the first in the list.
    const int preferred = m_printers->findText(QPrinterInfo::defaultPrinterName());
    // findText gives -1 when the default printer is not in the list (or there is none), and qMax
    // turns that into the first entry. An empty list keeps no current item, which print refuses
    // before it prints anything.
    if (m_printers->count() > 0) m_printers->setCurrentIndex(qMax(0, preferred));
    printerRow->addWidget(m_printers, 1);
    auto* setup = new QPushButton(QStringLiteral("设置"), printerBox);
    setup->setObjectName(QStringLiteral("setup"));
    setup->hide();
    printerRow->addWidget(setup);

    auto* rangeBox = new QGroupBox(QStringLiteral("打印范围"), this);
    auto* rangeGrid = new QGridLayout(rangeBox);
    m_all = new QRadioButton(QStringLiteral("全部"), rangeBox);
    m_current = new QRadioButton(QStringLiteral("当前页"), rangeBox);
    m_range = new QRadioButton(QStringLiteral("页"), rangeBox);
    m_all->setChecked(true);
    auto* group = new QButtonGroup(this);
    for (QRadioButton* b : {m_all, m_current, m_range}) group->addButton(b);
    // Editable, so a page can be typed. The validator limits typing to 0–99999, while print checks
    // the real bounds. NoInsert keeps typed numbers out of the list. The lists stay disabled until
    // 页 is chosen.
    auto pageCombo = [&](const QString& name) {
        auto* c = new QComboBox(rangeBox);
        c->setObjectName(name);
        c->setEditable(true);
        c->setInsertPolicy(QComboBox::NoInsert);
        c->setValidator(new QIntValidator(0, 99999, c));
        for (int p = 1; p <= pages; ++p) c->addItem(QString::number(p));
        c->setEnabled(false);
        return c;
    };
    m_from = pageCombo(QStringLiteral("fromPage"));
    m_to = pageCombo(QStringLiteral("toPage"));
    m_from->setCurrentText(QStringLiteral("1"));
    m_to->setCurrentText(QString::number(pages));
    rangeGrid->addWidget(m_all, 0, 0);
    rangeGrid->addWidget(m_current, 1, 0);
    rangeGrid->addWidget(m_range, 2, 0);
    rangeGrid->addWidget(m_from, 2, 1);
    rangeGrid->addWidget(new QLabel(QStringLiteral("至"), rangeBox), 2, 2);
    rangeGrid->addWidget(m_to, 2, 3);
    m_copies = new QSpinBox(rangeBox);
    m_copies->setObjectName(QStringLiteral("copies"));
    m_copies->setRange(1, 99);
    m_copies->setValue(1);
    auto* copiesLabel = new QLabel(QStringLiteral("份数:"), rangeBox);
    copiesLabel->setBuddy(m_copies);
    rangeGrid->addWidget(copiesLabel, 3, 0);
    rangeGrid->addWidget(m_copies, 3, 1);
    // toggled fires on both checking and unchecking, so picking 全部 or 当前页 disables the two lists
    // again.
    connect(m_range, &QRadioButton::toggled, this, [this](bool on) {
        m_from->setEnabled(on);
        m_to->setEnabled(on);
    });

    auto* progressBox = new QGroupBox(QStringLiteral("输出进度"), this);
    auto* progressRow = new QHBoxLayout(progressBox);
    m_progress = new QProgressBar(progressBox);
    m_progress->setTextVisible(false);
    m_progress->setValue(0);
    m_percent = new QLabel(QStringLiteral("0%"), progressBox);
    m_percent->setObjectName(QStringLiteral("percent"));
    progressRow->addWidget(m_progress, 1);
    progressRow->addWidget(m_percent);

    auto* print = new QPushButton(QStringLiteral("打印"), this);
    print->setObjectName(QStringLiteral("print"));
    print->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(print);
    buttons->addWidget(cancel);

    auto* box = new QVBoxLayout(this);
    box->addWidget(printerBox);
    box->addWidget(rangeBox);
    box->addWidget(progressBox);
    box->addLayout(buttons);

    connect(print, &QPushButton::clicked, this, &PrinterOutputDialog::print);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(setup, &QPushButton::clicked, this, &PrinterOutputDialog::openPrinterSetup);
}

// QDialog also routes Escape and the window's close button through reject, so none of them can
// close the dialog while m_printing is set.
void PrinterOutputDialog::reject() {
    if (m_printing) return;                         // the pages already sent finish first
    QDialog::reject();
}

void PrinterOutputDialog::openPrinterSetup() {
    // A separate QPrinter aimed at the listed printer. print builds its own printer when it runs.
    QPrinter printer(QPrinter::HighResolution);
    if (m_printers->count() > 0) printer.setPrinterName(m_printers->currentText());
    QPrintDialog dialog(&printer, this);
    dialog.exec();                                  // cancelling it is not an error
}

void PrinterOutputDialog::showProgress(int done, int all) {
    // The maximum is taken from each call, so the bar follows printReport's count. For example,
    // done 3 of all 8 gives 37.5, which qRound makes "38%".
    m_progress->setMaximum(all);
    m_progress->setValue(done);
    m_percent->setText(QString::number(qRound(100.0 * done / all)) + QLatin1Char('%'));
    // Let the window repaint between pages: the painter stays on this thread.
    QCoreApplication::processEvents();
}

void PrinterOutputDialog::print() {
    const int pages = int(m_doc.pages.size());
    // 全部: every page, 1 to pages.
    int first = 1;
    int last = pages;
    if (m_current->isChecked()) {
        // Keeps the preview's page inside the document. For example, currentPage 12 with 10 pages
        // prints only page 10.
        first = last = qBound(1, m_currentPage, pages);
    } else if (m_range->isChecked()) {
        // A reversed or out-of-range choice used to print nothing and still say it had
        // succeeded; it is refused instead, so a success always means pages were printed.
        bool okFrom = false, okTo = false;
        // Text that is not a number (empty included) leaves the ok flag false and falls into the
        // warning below.
        first = m_from->currentText().toInt(&okFrom);
        last = m_to->currentText().toInt(&okTo);
        if (!okFrom || !okTo || first < 1 || last < 1 || first > pages || last > pages) {
            ui::warning(this, QStringLiteral("页码应在 1 至 %1 之间！").arg(pages), kTitle);
            return;
        }
        if (first > last) {
            ui::warning(this, QStringLiteral("起始页不能大于结束页！"), kTitle);
            return;
        }
    }
    // An empty document under 全部 or 当前页 ends here without printing or a message. Under 页 the
    // bounds check above has already warned.
    if (pages == 0) return;

    // Declared at function scope so that printer, when it points here, stays valid through
    // printReport.
    QPrinter systemPrinter(QPrinter::HighResolution);
    QPrinter* printer = m_outputPrinter;
    if (!printer) {
        if (m_printers->count() == 0) {
            ui::warning(this, QStringLiteral("没有安装打印机！"), kTitle);
            return;
        }
        systemPrinter.setPrinterName(m_printers->currentText());
        printer = &systemPrinter;
    }

    // Resets the bar, so the value from an earlier run is not shown before the first page is done.
    m_progress->setMaximum(last - first + 1);
    m_progress->setValue(0);
    m_percent->setText(QStringLiteral("0%"));
    m_printing = true;
    // Disabling the whole dialog stops a second 打印 click from starting print again while
    // showProgress runs the event loop.
    setEnabled(false);
    // The page numbers go in counted from 0. For example, pages 3 to 5 are passed as 2 and 4, and
    // the bar counts 3 pages.
    const bool ok = printReport(*printer, m_doc, m_copies->value(), first - 1, last - 1,
                                [this](int done, int all) { showProgress(done, all); });
    m_printing = false;
    setEnabled(true);
    // On failure the dialog stays open, so the operator can change the printer or range and try
    // again.
    if (!ok) {
        ui::warning(this, QStringLiteral("输出到打印机错误！"), kTitle);
        return;
    }
    ui::info(this, QStringLiteral("输出到打印机成功！"), kTitle);
    accept();
}

} // namespace kw
