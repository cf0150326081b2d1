/*
 * Turns a checkout into the plain text lines of its receipt. ReceiptItems folds the bill's
 * consumption lines into items, merging lines whose trimmed names match. BuildReceipt writes the
 * header, the item block, the other charges, the totals and the payment line. It pads the columns
 * with blanks measured by displayWidth, and GetMC cuts names to a width; both count a non-ASCII
 * character as two. The width setting picks 32 or 42 columns, and the lines end with blank feed
 * lines and a final dot.
 */
#include "service/receipt.h"

#include "data/formats.h"
#include "data/app_info.h"
#include "data/ini_file.h"
#include "data/settings.h"
#include "service/checkout.h"

namespace kw {

// Width is the text's length in GBK bytes, so an ASCII character counts one and a Han character
// two.
int displayWidth(const QString& text) { return int(ini::toGbk(text).size()); }

QString GetMC(const QString& text, int width) {
    QString out;
    int used = 0;
    for (const QChar c : text) {
        // Example: width 5 on "AB汉字" takes A, B (2) and 汉 (4); 字 would make 6, so the loop stops
        // there.
        const int w = c.unicode() < 0x80 ? 1 : 2;
        if (used + w > width) break;
        out += c;
        used += w;
    }
    return out;
}

QList<ReceiptItem> ReceiptItems(const QList<ConsumptionLine>& lines) {
    QList<ReceiptItem> items;
    for (const ConsumptionLine& l : lines) {
        // A return line carries the dish's own name so that it nets against it; gifts keep their mark.
        ReceiptItem it{l.isGift() ? l.shownName() : l.name, l.price.times(l.ratio).roundedToFenForDisplay(), l.quantity, l.amount};
        bool merged = false;
        // A merge keeps the first item's name and unit price, so lines of one name at different
        // prices show the first price beside the summed quantity and amount.
        for (ReceiptItem& e : items) {
            if (e.name.trimmed() != it.name.trimmed()) continue;
            e.quantity += it.quantity;
            e.amount += it.amount;
            merged = true;
            break;
        }
        if (!merged) items << it;
    }
    return items;
}

// At least one blank, so figures never run together even when a field is wider than its column.
static QString pad(int n) { return QString(qMax(n, 1), QLatin1Char(' ')); }

ReceiptDoc BuildReceipt(const Checkout& c, const PrinterSettings& front, const QDateTime& at, const QString& webAddress) {
    // An empty or "58" setting is the narrow roll, the same test receiptPaperWidthMm uses to
    // choose 58 mm paper.
    const bool narrow = front.width.trimmed().isEmpty() || front.width.trimmed() == u"58";
    const int W = narrow ? 32 : 42;
    ReceiptDoc doc;
    doc.title = front.title;
    QStringList& L = doc.lines;
    L << QStringLiteral("结账单号:") + c.billNumber
      << QStringLiteral("消费餐台:") + c.mainTable
      << QStringLiteral("服务员:") + c.waiter + QStringLiteral("   收银员:") + c.cashier
      << QStringLiteral("结算时间:") + at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))
      << QString(W, QLatin1Char('='))
      << (narrow ? QStringLiteral("项目/单价      数量   金额")
                 : QStringLiteral("项目              单价    数量    金额"))
      << QString(W, QLatin1Char('-'));
    const QList<ReceiptItem> items = ReceiptItems(c.lines);
    if (!items.isEmpty()) {
        L << QStringLiteral("****商品项目(单价为折后单价)");
        for (const ReceiptItem& it : items) {
            // An item whose merged quantity nets to zero is left off the receipt.
            if (it.quantity == 0) continue;
            const QString price = it.unitPrice.toString();
            const QString qty = formatQuantity(it.quantity);
            const QString amount = it.amount.toString();
            if (narrow) {
                L << it.name;
                // The quantity ends 15 columns after the price and the amount 7 after the
                // quantity. Example: price "12.00", qty "2", amount "24.00" gives "12.00", 14
                // blanks, "2", 2 blanks, "24.00".
                L << price + pad(15 - displayWidth(qty)) + qty + pad(7 - displayWidth(amount)) + amount;
            } else {
                // A long name goes whole on its own line; the figures follow on the next.
                const QString cut = GetMC(it.name, 18);
                // When the cut differs, the name is over 18 columns. Eighteen blanks then stand in
                // for the name column, so the figures line up with the other rows.
                if (cut != it.name) { L << it.name; L << QString(18, QLatin1Char(' ')) + price + pad(8 - displayWidth(price)) + qty + pad(8 - displayWidth(qty)) + amount; }
                else L << cut + pad(18 - displayWidth(cut)) + price + pad(8 - displayWidth(price)) + qty + pad(8 - displayWidth(qty)) + amount;
            }
        }
    }
    if (!c.roomCharge.isZero() || !c.shortfall().isZero()) {
        L << QStringLiteral("****其它项目");
        // Each part ends in three blanks so the wide form can join both on one line; an absent
        // part is empty.
        const QString room = c.roomCharge.isZero() ? QString() : QStringLiteral("房间费:       ") + c.roomCharge.toString() + QStringLiteral("   ");
        const QString shortfall = c.shortfall().isZero() ? QString() : QStringLiteral("最低消费差额: ") + c.shortfall().toString() + QStringLiteral("   ");
        if (narrow) {
            if (!room.isEmpty()) L << room;
            if (!shortfall.isEmpty()) L << shortfall;
        } else {
            L << room + shortfall;
        }
    }
    L << QString(W, QLatin1Char('-'));
    // Due and received are always printed; each other figure only when it is non-zero.
    if (!c.discounted().isZero()) L << QStringLiteral("商品消费:") + c.goodsTotal.toString();
    if (!c.discount().isZero()) L << QStringLiteral("优惠金额:") + c.discount().toString();
    L << QStringLiteral("应收金额:") + c.due().toString();
    if (!c.zeroing().isZero()) L << QStringLiteral("抹零金额:") + c.zeroing().toString();
    if (!c.voucher().isZero()) L << QStringLiteral("代金券:") + c.voucher().toString();
    L << QStringLiteral("实收金额:") + c.received().toString();
    const QString change = c.change().toString();
    // Card, cheque and stored value mention change only when it is not 0.00; cash always shows it.
    const QString changeText = change == u"0.00" ? QString() : QStringLiteral("  找零:") + change;
    using K = PaymentKind;
    const PaymentKind k = c.kind();
    if (k == K::Cash) L << QStringLiteral("宾客支付:") + c.payment().toString() + QStringLiteral("  找零:") + change;
    else if (k == K::Card) L << QStringLiteral("刷卡金额:") + c.payment().toString() + changeText;
    else if (k == K::Cheque) L << QStringLiteral("支票金额:") + c.payment().toString() + changeText;
    else if (k == K::StoredValue) L << QStringLiteral("卡内扣除:") + c.payment().toString() + changeText;
    else if (k == K::Credit) L << QStringLiteral("挂账金额:") + c.due().toString();
    else if (k == K::Free) L << QStringLiteral("免费金额:") + c.due().toString();
    L << QString(W, QLatin1Char('='));
    if (!front.footer1.isEmpty()) L << front.footer1;
    if (!front.footer2.isEmpty()) L << front.footer2;
    L << QString::fromUtf16(kAppName);
    L << QStringLiteral("网站:") + webAddress;
    bool ok = false;
    // A setting that is not a number gives one blank line. A number is clamped to 0..20 and the
    // loop runs feed+1 times, so "3" gives four blank lines before the dot.
    const int feed = qBound(0, front.feedLines.trimmed().toInt(&ok), 20);
    for (int i = 0; i <= (ok ? feed : 0); ++i) L << QString();
    L << QStringLiteral(".");
    return doc;
}

} // namespace kw
