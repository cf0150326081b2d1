#pragma once
// The product catalog: products with automatic or manual numbers, set-meal components,
// categories, units, and the per-product discount and commission set. Every write is one
// transaction whose guard is in the statement itself, so a second workstation that changed
// the store meanwhile gets a refusal, never a half-done change.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include "data/money.h"
#include "data/records.h"
#include "data/refusal.h"

namespace kw {
class Database;

inline const QString kSetMealCategory = QStringLiteral("套餐");
inline const QString kConsumableCategory = QStringLiteral("消耗品");
inline const QString kAllCategories = QStringLiteral("所有类别");
inline const QString kAutomaticNumbering = QStringLiteral("*");
inline const QString kManualNumbering = QStringLiteral("手工");
inline const QString kDutyEmployeeNo = QStringLiteral("DB0000");
inline const QString kDutyEmployeeName = QStringLiteral("当班员工");
inline const QString kDutyPosition = QStringLiteral("DB");

// One component of a set meal as the forms hold it (tccf without the set meal's number).
struct Component {
    QString productNo, productName, unit;
    Money costPrice, salePrice;
    double quantity = 1;
    QString stockTracked;   // "是" / "否", copied from the product
    bool operator==(const Component&) const = default;
};

// cost = Σ cost × quantity, sale = Σ sale price × quantity, over rows with a number.
struct SetMealPrices { Money cost, sale; };
SetMealPrices setMealPrices(const QList<Component>& components);

// What the product forms send. In automatic mode the number is assigned at save.
struct ProductInput {
    bool manualNumber = false;
    QString number;              // manual mode only
    QString name, shortCode, category, unit;   // the short code is stored upper-case
    Money costPrice, salePrice;
    bool stockTracked = false;
    double alarmStock = 0;
};

// A manual number as stored: an all-digit text loses its leading zeros and takes part in
// automatic numbering ("0012" → "12", "*"); anything else is kept trimmed ("B-12", "手工").
struct ProductNumber { QString number, numbering; };
ProductNumber normalizedProductNumber(const QString& typed);

// The product list: a category ("" or "所有类别" = all), or a search text which looks in
// 商品简拼, then (no match there) 商品名称, then 商品编号.
struct ProductFilter {
    QString category;
    QString search;
};

class Catalog {
public:
    explicit Catalog(Database& db) : m_db(db) {}

    // ---- numbering ----
    bool automaticNumbering();
    void setAutomaticNumbering(bool automatic);
    // max(numeric 商品编号 of "*" rows) + 1, "1" when there is none. Shown on the form only:
    // the stored number is taken again at save.
    QString nextAutomaticNumber();

    // ---- list ----
    // Resolves a filter once (the search cascade) into the condition the list pages use.
    struct Query { QString where; QVariantList params; };
    Query productQuery(const ProductFilter& filter);
    int productCount(const Query& q);
    // Rows after the one with afterId, in entry order.
    QList<rec::Product> productPage(const Query& q, qint64 afterId, int limit);
    std::optional<rec::Product> product(const QString& number);
    QList<Component> components(const QString& setMealNo);
    // Products a set meal may contain (neither set meals nor consumables): all, or those whose
    // 商品简拼 contains the text, else whose 商品编号 does.
    QList<rec::Product> singleProducts(const QString& search = {});

    // ---- products ----
    // The stored number on success.
    Result<QString> addProduct(const ProductInput& in, const QList<Component>& components);
    Refusal modifyProduct(const QString& number, const ProductInput& in, const QList<Component>& components);
    Refusal deleteProduct(const QString& number);
    // Why the product cannot be deleted now, asked before the question (the delete tests again).
    Refusal deleteRefusal(const QString& number);

    // ---- categories and units ----
    QStringList categories();                 // splb, entry order (the built-in two are not stored)
    QStringList categoryChoices();            // "套餐", "消耗品", then splb
    Refusal addCategory(const QString& name);
    Refusal renameCategory(const QString& oldName, const QString& newName);   // moves its products
    Refusal deleteCategory(const QString& name);
    // Built in or used by a product: refused before the question is asked.
    Refusal deleteCategoryRefusal(const QString& name);
    QStringList units();
    Refusal addUnit(const QString& name);
    Refusal renameUnit(const QString& oldName, const QString& newName);       // products keep theirs
    Refusal deleteUnit(const QString& name);

    // ---- discount and commission ----
    Refusal setDiscount(const QString& number, bool discounted, double ratio);
    // The product's commission rows in table order, or only the fixed "当班员工" row.
    QList<rec::CommissionSetting> commissionSet(const QString& number);
    // enabled: replaces the product's rows by these (the fixed row is put first when
    // missing); otherwise removes them. Every amount is checked before anything is deleted.
    Refusal saveCommissions(const QString& number, bool enabled, QList<rec::CommissionSetting> rows);

private:
    Refusal checkProduct(const ProductInput& in, const QList<Component>& components);
    void insertComponents(const QString& setMealNo, const QList<Component>& components);
    Database& m_db;
};

// The text kept in spb.简拼备选 for a product: the other codes of its name (PinyinVariants),
// less the short code stored for it.
QString ShortCodeVariantsText(const QString& name, const QString& shortCode);
// Computes 简拼备选 of every product that has none yet (the rows of an upgraded store, rows
// written in bulk), in one transaction; the number of rows filled. Run at login.
int FillShortCodeVariants(Database& db);

} // namespace kw
