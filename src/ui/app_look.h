#pragma once
// The program's look, set once at start: the Fusion style, the CJK font and the one style
// sheet (:/kw/style.qss). The screen tests set the same look, so what they grab is what the
// cashier sees.
class QApplication;

namespace kw::ui {
void applyAppLook(QApplication& app);
}
