#pragma once
// Short-code searches that also find a product by the other readings of its name, kept in
// spb.简拼备选: 一行 is stored YX, and the cashier who reads 行 as háng types YH. Every search
// by 商品简拼 adds one of these terms with OR.
#include <QStringList>
#include <QVariantList>

namespace kw::short_codes {

enum class How { Contains, Prefix, Equals };

struct Term {
    QString where;
    QVariantList params;
};

// The text kept in spb.简拼备选 for these codes: ",A,B," ('' for none), so that a code is
// matched whole or from its start by the separators around it.
QString StoredText(const QStringList& variants);

// True where the spb row (columns prefixed by `alias`: "p." or "") has another code that
// matches text (upper-cased, as codes are stored).
Term OnProduct(How how, const QString& text, const QString& alias = {});
// True where the product whose number is in `productNoColumn` (a stock, count or document
// line) has another code that matches text.
Term OfProduct(How how, const QString& text, const QString& productNoColumn);

} // namespace kw::short_codes
