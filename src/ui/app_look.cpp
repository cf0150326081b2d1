/*
 * Sets the whole application's look in one call: the Fusion style, a 10-point CJK font, then the
 * style sheet from the resources.
 */
#include "ui/app_look.h"

#include <QApplication>
#include <QFile>
#include <QFont>
#include <QStyleFactory>

namespace kw::ui {

void applyAppLook(QApplication& app) {
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QFont font(QStringLiteral("Noto Sans CJK SC"));
    font.setPointSize(10);
    QApplication::setFont(font);
    QFile qss(QStringLiteral(":/kw/style.qss"));
    // If the resource cannot be opened, no sheet is set and the style and font above still apply.
    if (qss.open(QIODevice::ReadOnly)) app.setStyleSheet(QString::fromUtf8(qss.readAll()));
}

} // namespace kw::ui
