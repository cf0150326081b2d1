#pragma once
// The checkout receipt as plain lines; the screen side paints them on the receipt printer.
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include "data/money.h"

namespace kw {
class Checkout;
struct PrinterSettings;
struct ConsumptionLine;

struct ReceiptItem {
    QString name;
    Money unitPrice;     // after discount
    double quantity = 0;
    Money amount;
};

struct ReceiptDoc {
    QString title;
    QStringList lines;   // body lines, in order; an empty string is an empty line
};

// Longest prefix of text whose width (two for a double-byte character) is at most width.
QString GetMC(const QString& text, int width);
int displayWidth(const QString& text);
// Items of the bill: return lines net against their dish, equal names merged.
QList<ReceiptItem> ReceiptItems(const QList<ConsumptionLine>& lines);
ReceiptDoc BuildReceipt(const Checkout& c, const PrinterSettings& front, const QDateTime& at,
                        const QString& webAddress);
} // namespace kw
