#pragma once
// The kitchen order ticket (下单小票): plain GBK text with ESC/POS line prefixes, written raw to
// the kitchen printer's port by printer_port.
#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include "service/order_entry.h"

namespace kw {
struct PrinterSettings;

// The ticket bytes for the merged item list, or empty when kitchen printing is not enabled.
// `front` is accepted so the caller hands both printers over; the layout follows `kitchen`.
QByteArray BuildKitchenTicket(const QList<TicketItem>& items, const QString& table, const QString& waiter,
                              const PrinterSettings& kitchen, const PrinterSettings& front,
                              const QDateTime& at);

// Shortest decimal text of a quantity: 2, 1.5, -1 (float noise of merged sums removed).
QString ticketQuantityText(double quantity);
} // namespace kw
