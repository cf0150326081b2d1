#pragma once
// The document screens of the four stock documents. Each shows its own refusals and store
// errors (never throws).
#include <QString>
#include "inventory/documents.h"

class QWidget;

namespace kw {
// The entry screen of a kind ("商品采购", "退货出库", "调拨添加", "出库添加"), modal. Gives the
// number of the document it saved, or an empty text when it was closed without saving.
QString documentEntryScreen(QWidget* parent, DocKind kind);
// The management screen of a kind ("商品采购管理", "商品退货管理", "调拨管理", "消耗出库管理").
void documentManagerScreen(QWidget* parent, DocKind kind);
// The product picker's "添加商品" opens the back office's "基本商品管理", which this folder
// may not depend on: the main window names it at start; until then the button opens nothing.
using ProductsScreen = void (*)(QWidget* parent);
void setProductsScreen(ProductsScreen screen);
} // namespace kw
