#pragma once
// The checkout receipt on paper: a ReceiptDoc laid out in millimetres on a page as wide as the
// receipt roll and as tall as its lines, sent to the front-desk printer, written as a PDF or
// drawn for the preview — all by the same drawing.
#include <QString>

class QImage;
class QPrinter;
class QWidget;

namespace kw {
class Checkout;
struct ReceiptDoc;

// Paper width of the front-desk roll: 58 mm for "58" (or nothing set), 80 mm otherwise.
double receiptPaperWidthMm(const QString& widthSetting);

// Sets the printer's page to the receipt's size and paints it. Returns an error text, or
// empty on success. Safe to call off the UI thread.
QString paintReceipt(QPrinter& printer, const ReceiptDoc& doc, const QString& widthSetting);

// The same receipt as an image of the given resolution (dots per inch), white paper, for the
// preview on screen.
QImage receiptImage(const ReceiptDoc& doc, const QString& widthSetting, double dpi);

// The same receipt as a PDF file. Returns an error text, or empty on success.
QString renderReceiptPdf(const ReceiptDoc& doc, const QString& widthSetting, const QString& fileName);

// Sends a receipt to the printer named in the settings (else the default one) in the
// background; a printing error is shown over parent when it comes. False, after saying so,
// when no printer is installed.
bool spoolReceipt(QWidget* parent, const ReceiptDoc& doc, const QString& widthSetting);

// "打印小票" of the checkout screen: refuses a payment below the amount received, stays
// silent when receipt printing is off, then prints on the printer named in the settings (else
// the default one) in the background. Problems are shown in message boxes over parent.
// False only when the payment was refused (the screen then puts the cashier on it).
bool printReceipt(QWidget* parent, const Checkout& c);

} // namespace kw
