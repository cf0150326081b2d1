/*
 * Shows a receipt as the image the receipt painter draws, inside a scroll area, with print,
 * save-PDF and close buttons. The dialog keeps its own copy of the ReceiptDoc and the width
 * setting, so printing and the PDF come from the same document as the picture. previewReceipt
 * builds that document from the checkout and the front printer settings and runs the dialog
 * modally.
 */
#include "service/receipt_preview_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>
#include "data/clock.h"
#include "data/settings.h"
#include "service/checkout.h"
#include "service/receipt.h"
#include "service/receipt_printer.h"
#include "ui/message.h"
#include "ui/screen_fit.h"

namespace kw {

namespace {
// The roll a little larger than life, so 9-point print reads comfortably on screen.
constexpr double kScreenZoom = 1.5;
}

ReceiptPreviewDialog::ReceiptPreviewDialog(const ReceiptDoc& doc, const QString& widthSetting, const QString& fileStem,
                                           QWidget* parent)
    : QDialog(parent), m_doc(std::make_unique<ReceiptDoc>(doc)), m_width(widthSetting), m_fileStem(fileStem) {
    setWindowTitle(QStringLiteral("小票预览"));
    setModal(true);

    const double ratio = devicePixelRatioF();
    // The image is drawn at logical dpi × 1.5 × device pixel ratio, then tagged with that ratio.
    // It shows 1.5 times life size in logical pixels yet stays sharp on a dense screen. Example:
    // 96 dpi at ratio 2 draws at 288 dpi.
    QImage image = receiptImage(doc, widthSetting, logicalDpiY() * kScreenZoom * ratio);
    image.setDevicePixelRatio(ratio);
    m_paper = new QLabel(this);
    m_paper->setObjectName(QStringLiteral("receiptPaper"));
    m_paper->setPixmap(QPixmap::fromImage(image));
    auto* holder = new QWidget(this);
    auto* centre = new QHBoxLayout(holder);
    centre->setContentsMargins(16, 16, 16, 16);
    centre->addStretch();
    // The stretches on either side centre the paper; AlignTop keeps it at the top when the area is
    // taller than the roll.
    centre->addWidget(m_paper, 0, Qt::AlignTop);
    centre->addStretch();
    m_area = new QScrollArea(this);
    m_area->setWidget(holder);
    m_area->setWidgetResizable(true);
    m_area->setObjectName(QStringLiteral("receiptArea"));

    m_print = new QPushButton(QStringLiteral("打印"), this);
    m_save = new QPushButton(QStringLiteral("保存PDF"), this);
    auto* close = new QPushButton(QStringLiteral("关闭"), this);
    // No button becomes default on focus; close is the default, so Enter closes the preview rather
    // than printing.
    for (QPushButton* b : {m_print, m_save, close}) b->setAutoDefault(false);
    close->setDefault(true);
    // Printing here follows the same settings as "打印小票": off when receipts are not
    // printed or no printer is installed; the PDF is always there.
    const bool canPrint = session().frontPrinter.isEnabled() && !QPrinterInfo::availablePrinterNames().isEmpty();
    m_print->setEnabled(canPrint);
    if (!canPrint)
        m_print->setToolTip(session().frontPrinter.isEnabled() ? QStringLiteral("没有可用的打印机")
                                                               : QStringLiteral("小票打印已关闭"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_print);
    buttons->addWidget(m_save);
    buttons->addWidget(close);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_area, 1);
    layout->addLayout(buttons);

    connect(m_save, &QPushButton::clicked, this, &ReceiptPreviewDialog::savePdf);
    connect(m_print, &QPushButton::clicked, this, [this] {
        // The dialog closes as accepted only when spoolReceipt started a print. With no printer it
        // has already said so, and the preview stays open.
        if (spoolReceipt(this, *m_doc, m_width)) accept();
    });
    connect(close, &QPushButton::clicked, this, &QDialog::reject);

    // The whole roll where the screen has room for it, else as much as fits: it scrolls.
    ui::fitToScreen(this, {qMax(420, int(image.width() / ratio) + 80), int(image.height() / ratio) + 110});
}

ReceiptPreviewDialog::~ReceiptPreviewDialog() = default;

QString ReceiptPreviewDialog::writePdf(const QString& fileName) const { return renderReceiptPdf(*m_doc, m_width, fileName); }

bool ReceiptPreviewDialog::savePdf() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Falls back to the home folder when no documents folder is reported; the suggested name is
    // the stem plus ".pdf".
    if (folder.isEmpty()) folder = QDir::homePath();
    QFileDialog ask(this, QStringLiteral("保存PDF"), QDir(folder).filePath(m_fileStem + QStringLiteral(".pdf")),
                    QStringLiteral("PDF 文件 (*.pdf)"));
    ask.setAcceptMode(QFileDialog::AcceptSave);
    ask.setDefaultSuffix(QStringLiteral("pdf"));
    // Cancelling returns false with no message; only a failed write is reported.
    if (ask.exec() != QDialog::Accepted || ask.selectedFiles().isEmpty()) return false;
    const QString error = writePdf(ask.selectedFiles().first());
    if (!error.isEmpty()) {
        ui::critical(this, error, QStringLiteral("错误"));
        return false;
    }
    return true;
}

void previewReceipt(QWidget* parent, const Checkout& c) {
    const PrinterSettings& front = session().frontPrinter;
    // The receipt is built with the current time, as printReceipt does when it prints; the file
    // stem carries the bill number.
    ReceiptPreviewDialog preview(BuildReceipt(c, front, now(), HouseWebAddress()), front.width,
                                 QStringLiteral("结账小票-") + c.billNumber, parent);
    preview.exec();
}

} // namespace kw
