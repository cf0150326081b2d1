/*
 * Creates a push button owned by parent, names it, adds it to the row's layout and returns it for
 * the caller to connect.
 */
#include "ui/button_row.h"

#include <QBoxLayout>
#include <QPushButton>

namespace kw::ui {

QPushButton* addButton(QBoxLayout* row, const QString& caption, const char* objectName, QWidget* parent) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(objectName));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

} // namespace kw::ui
