#include "inventory/document_screens.h"

#include "ui/message.h"

namespace kw {

// Interim until the entry screens land: says so and saves nothing.
QString documentEntryScreen(QWidget* parent, DocKind kind) {
    ui::info(parent, docKind(kind).entryTitle + QStringLiteral("尚未开放。"));
    return {};
}

} // namespace kw
