#include "service/kitchen_ticket.h"

#include <QLocale>
#include <cmath>
#include "data/ini_file.h"
#include "data/settings.h"

namespace kw {

namespace {
const QByteArray kEsc5("\x1b" "5");
const QByteArray kEol("\r\n");
constexpr int kMaxFeedLines = 20;   // a typo like 1000 must not run the paper roll out

// (W - bytes) / 2 to the nearest whole number, halves to the even neighbour.
int centringBlanks(int width, int bytes) {
    const int d = width - bytes;
    if (d <= 0) return 0;
    const int half = d / 2;
    if (d % 2 == 0) return half;
    return half % 2 == 0 ? half : half + 1;
}

// Splits a name into pieces of at most `limit` GBK bytes; a two-byte character is never split.
QList<QByteArray> wrapName(const QString& name, int limit) {
    QList<QByteArray> pieces;
    QByteArray piece;
    for (qsizetype i = 0; i < name.size();) {
        const qsizetype len = name.at(i).isHighSurrogate() && i + 1 < name.size() ? 2 : 1;
        const QByteArray ch = ini::toGbk(name.mid(i, len));
        i += len;
        if (!piece.isEmpty() && piece.size() + ch.size() > limit) {
            pieces << piece;
            piece.clear();
        }
        piece += ch;
    }
    pieces << piece;
    return pieces;
}

int feedLineCount(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    if (!ok || n < 0) return 0;
    return std::min(n, kMaxFeedLines);
}
} // namespace

QString ticketQuantityText(double quantity) {
    // Merged sums such as 0.1 + 0.2 carry binary noise; quantities are typed with a few
    // decimals at most, so six places keep every real digit.
    double q = std::round(quantity * 1e6) / 1e6;
    if (q == 0) q = 0;   // no "-0"
    return QString::number(q, 'f', QLocale::FloatingPointShortest);
}

QByteArray BuildKitchenTicket(const QList<TicketItem>& items, const QString& table, const QString& waiter,
                              const PrinterSettings& kitchen, const PrinterSettings& front,
                              const QDateTime& at) {
    Q_UNUSED(front);
    if (!kitchen.isEnabled()) return {};

    const bool narrow = kitchen.width.trimmed() == u"58";
    const int W = narrow ? 32 : 42;
    const int N = narrow ? 22 : 30;
    const QByteArray equals(W, '=');
    const QByteArray dashes(W, '-');

    QByteArray out;
    auto line = [&](const QByteArray& text) { out += kEsc5 + text + kEol; };

    const QByteArray title = ini::toGbk(kitchen.title);
    out += '\n' + QByteArray(centringBlanks(W, title.size()), ' ') + title + kEol;
    line(ini::toGbk(QStringLiteral("消费餐台:") + table + QStringLiteral("   服务员:") + waiter));
    line(equals);
    // The header's gap follows the kitchen printer's width, not the front-desk one: the ticket
    // comes out on the kitchen printer's paper, so its columns must line up there.
    line(ini::toGbk(QStringLiteral("项目")) + QByteArray(N, ' ') + ini::toGbk(QStringLiteral("数量")));
    line(dashes);
    line(ini::toGbk(QStringLiteral("****新增商品(数量负为退单)")));
    for (const TicketItem& item : items) {
        if (item.name.trimmed().isEmpty()) continue;
        // A name wider than the item column wraps onto further lines; the quantity stays on
        // the last piece so it still reads as belonging to the dish.
        const QList<QByteArray> pieces = wrapName(item.name, N);
        for (qsizetype i = 0; i + 1 < pieces.size(); ++i) line(pieces.at(i));
        const QByteArray& last = pieces.last();
        line(last + QByteArray(std::max<qsizetype>(0, N - last.size()), ' ')
             + ini::toGbk(ticketQuantityText(item.quantity)));
    }
    line(dashes);
    line(ini::toGbk(QStringLiteral("下单时间:") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
    line(equals);
    if (!kitchen.footer1.isEmpty()) line(ini::toGbk(kitchen.footer1));
    if (!kitchen.footer2.isEmpty()) line(ini::toGbk(kitchen.footer2));
    for (int i = feedLineCount(kitchen.feedLines); i >= 0; --i) line({});
    return out;
}

} // namespace kw
