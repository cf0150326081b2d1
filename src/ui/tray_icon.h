#pragma once
// The program's one notification-area icon, for windows that minimise to it (the kitchen
// board). Without a tray host (offscreen, some desktops) nothing is shown and the calls
// report false; the window then simply stays a normal window.
#include <QString>

class QMenu;
class QObject;
class QWidget;

namespace kw::ui {
// Shows the icon for window with its own icon and the tip (cut to 127 characters). The menu,
// if any, pops up on a right click; a left click emits activated on trayEvents().
bool AddTrayIcon(QWidget* window, const QString& tip, QMenu* menu = nullptr);
void RemoveTrayIcon();
bool HasTrayIcon();
QString TrayTip();
QObject* trayEvents();   // signal activated(QSystemTrayIcon::ActivationReason)
} // namespace kw::ui
