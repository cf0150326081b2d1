/*
 * Sends every notice through one process-wide StatusNotices, built on first use; postStatus is the
 * shortcut to its post.
 */
#include "ui/status_notice.h"

#include <QDebug>
#include <QMetaMethod>

namespace kw::ui {

void StatusNotices::post(const QString& text) {
    // Checking for listeners first keeps an unheard notice in the log.
    if (!isSignalConnected(QMetaMethod::fromSignal(&StatusNotices::posted))) {
        qWarning().noquote() << text;
        return;
    }
    emit posted(text);
}

StatusNotices& statusNotices() {
    static StatusNotices notices;
    return notices;
}

void postStatus(const QString& text) { statusNotices().post(text); }

} // namespace kw::ui
