#include "data/short_codes.h"

#include "data/database.h"
#include "data/tables.h"

namespace kw::short_codes {

namespace {
constexpr QChar kSeparator = u',';

QString pattern(How how, const QString& text) {
    const QString t = text.toUpper();
    switch (how) {
    case How::Contains: return Database::likePattern(t);
    case How::Prefix: return Database::likePattern(kSeparator + t);
    case How::Equals: break;
    }
    return Database::likePattern(kSeparator + t + kSeparator);
}

// The `<> ''` lets both engines read the partial index of the names that have other codes
// (few in a catalog) once per statement; a scan of the catalog then tests keys only, never
// reading the rows as far as their last column.
QString matching() {
    return QStringLiteral("(%1 <> '' AND %1 LIKE ? ESCAPE '!')").arg(tbl::spb::codeVariants);
}
} // namespace

QString StoredText(const QStringList& variants) {
    // Empty, not null: NULL marks a row whose codes are still to be computed.
    return variants.isEmpty() ? QStringLiteral("") : kSeparator + variants.join(kSeparator) + kSeparator;
}

Term OnProduct(How how, const QString& text, const QString& alias) {
    return {QStringLiteral("%1ID IN (SELECT ID FROM spb WHERE %2)").arg(alias, matching()), {pattern(how, text)}};
}

Term OfProduct(How how, const QString& text, const QString& productNoColumn) {
    return {QStringLiteral("%1 IN (SELECT 商品编号 FROM spb WHERE %2)").arg(productNoColumn, matching()), {pattern(how, text)}};
}

} // namespace kw::short_codes
