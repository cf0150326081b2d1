#include "ui/message.h"

#include <QWidget>

namespace kw::ui {

static int show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // Without a parent the box would be a top window of its own; closing it must not count
    // as the last window of the program closing.
    if (!parent) box.setAttribute(Qt::WA_QuitOnClose, false);
    return box.exec();
}

void info(QWidget* parent, const QString& text, const QString& title) {
    show(parent, QMessageBox::Information, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void warning(QWidget* parent, const QString& text, const QString& title) {
    show(parent, QMessageBox::Warning, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void critical(QWidget* parent, const QString& text, const QString& title) {
    show(parent, QMessageBox::Critical, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

void plain(QWidget* parent, const QString& text, const QString& title) {
    show(parent, QMessageBox::NoIcon, text, title, QMessageBox::Ok, QMessageBox::Ok);
}

bool ask(QWidget* parent, const QString& text, const QString& title, QMessageBox::Icon icon) {
    return show(parent, icon, text, title, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace kw::ui
