#pragma once
// The push buttons of the screens' button rows.
#include <QString>

class QBoxLayout;
class QPushButton;
class QWidget;

namespace kw::ui {

// A button at the end of row, named objectName (the screen tests find it by that name). It
// never becomes the dialog's default button, so Enter in a box does not press it.
QPushButton* addButton(QBoxLayout* row, const QString& caption, const char* objectName, QWidget* parent);

} // namespace kw::ui
