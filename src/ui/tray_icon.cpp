/*
 * Keeps at most one tray icon, parented to the application and tracked by a guarded pointer;
 * adding always removes the previous icon first, and the cut tip is stored even when no tray is
 * available.
 */
#include "ui/tray_icon.h"

#include <QApplication>
#include <QMenu>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QWidget>

namespace kw::ui {

namespace {
QPointer<QSystemTrayIcon> g_icon;
QString g_tip;
} // namespace

bool AddTrayIcon(QWidget* window, const QString& tip, QMenu* menu) {
    RemoveTrayIcon();
    g_tip = tip.left(127);
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return false;
    g_icon = new QSystemTrayIcon(window ? window->windowIcon() : QApplication::windowIcon(), qApp);
    g_icon->setToolTip(g_tip);
    if (menu) g_icon->setContextMenu(menu);
    g_icon->show();
    return true;
}

void RemoveTrayIcon() {
    if (g_icon) {
        g_icon->hide();
        // The QPointer nulls itself when the icon is deleted, so HasTrayIcon turns false.
        delete g_icon;
    }
    g_tip.clear();
}

bool HasTrayIcon() { return !g_icon.isNull(); }
QString TrayTip() { return g_tip; }
QObject* trayEvents() { return g_icon; }

} // namespace kw::ui
