#pragma once
// Short notices for the main window's status bar from places that have no window of their
// own left to show them in, e.g. a kitchen ticket whose write fails after its screen closed.
#include <QObject>
#include <QString>

namespace kw::ui {

class StatusNotices : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    void post(const QString& text);

signals:
    void posted(const QString& text);
};

// The process-wide sender the main window connects its status bar to.
StatusNotices& statusNotices();
// Delivered to the listeners; with nobody listening the notice is only logged.
void postStatus(const QString& text);

} // namespace kw::ui
