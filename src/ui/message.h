#pragma once
// Message boxes shared by every screen. All are modal to their parent; the standard buttons
// read 确定/取消/是/否 through Qt's zh_CN translation loaded at start-up.
#include <QMessageBox>
#include <QString>
#include <functional>

class QWidget;

namespace kw::ui {

inline const QString kInfoTitle = QStringLiteral("提示信息");

void info(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
void warning(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
void critical(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
// OK only and no icon.
void plain(QWidget* parent, const QString& text, const QString& title = kInfoTitle);
// Yes/No with No as the default, so a stray Enter never confirms. True only for Yes.
bool ask(QWidget* parent, const QString& text, const QString& title = kInfoTitle,
         QMessageBox::Icon icon = QMessageBox::Question);
// Any other set of buttons (Retry/Cancel, …); the button pressed.
QMessageBox::StandardButton choose(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& title,
                                   QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton);

// What a box above would show.
struct MessageShown {
    QMessageBox::Icon icon;
    QString text, title;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton;
};
// While an answerer is installed, the boxes above are handed to it instead of being shown and
// it gives the button pressed; screen tests answer a box this way before the click that opens it.
// An empty answerer restores the windows. Returns the one installed before.
using MessageAnswerer = std::function<QMessageBox::StandardButton(const MessageShown&)>;
MessageAnswerer setMessageAnswerer(MessageAnswerer answerer);

} // namespace kw::ui
