#include "ui/message.h"

#include <QGridLayout>
#include <QSpacerItem>
#include <QWidget>
#include <utility>
#include "ui/screen_fit.h"

namespace kw::ui {

static MessageAnswerer& answerer() {
    static MessageAnswerer installed;
    return installed;
}

MessageAnswerer setMessageAnswerer(MessageAnswerer next) {
    return std::exchange(answerer(), std::move(next));
}

static int show(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title,
                QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    if (answerer()) return answerer()({icon, text, title, buttons, defaultButton});
    QMessageBox box(icon, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // A short text makes a narrow box whose title bar would cut its title ("提…"). The box
    // sizes itself from its layout, so the floor is a spacer across its grid.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(titleBarWidth(title) - grid->contentsMargins().left() - grid->contentsMargins().right(), 0,
                                      QSizePolicy::Minimum, QSizePolicy::Minimum),
                      grid->rowCount(), 0, 1, grid->columnCount());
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

QMessageBox::StandardButton choose(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton) {
    return QMessageBox::StandardButton(show(parent, icon, text, title, buttons, defaultButton));
}

} // namespace kw::ui
