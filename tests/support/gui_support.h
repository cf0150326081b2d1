#pragma once
// Helpers for screen tests driven offscreen: answering the modal windows the code under test
// opens, and where screenshots go. Header-only so every GUI test executable can use it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <vector>

// The resources live in the static GUI library; a test executable registers them itself.
inline void kwInitGuiResources() { Q_INIT_RESOURCE(kw); }

namespace kwtest {

// Answers the modal windows the code under test opens, one step per window, in order.
// Each poll is a fresh single-shot timer, so a step whose action opens another modal loop
// does not stop the script. Actions post their clicks for the same reason.
class ModalScript : public QObject {
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;

    ModalScript& on(Match match, Act act) { m_steps.push_back({std::move(match), std::move(act)}); return *this; }
    template <class T> ModalScript& on(std::function<void(T*)> act) {
        return on([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                  [act](QWidget* w) { act(qobject_cast<T*>(w)); });
    }
    // A message box: its text and title are recorded, then the given button is pressed.
    ModalScript& box(QMessageBox::StandardButton press) {
        return on<QMessageBox>([this, press](QMessageBox* b) {
            m_boxes.push_back({b->text(), b->windowTitle(), b->icon(), b->buttons().size()});
            QTimer::singleShot(0, b->button(press), &QAbstractButton::click);
        });
    }
    void start() { m_clock.start(); poll(); }
    bool finished() const { return m_next == m_steps.size(); }

    struct Box { QString text, title; QMessageBox::Icon icon; qsizetype buttonCount; };
    const std::vector<Box>& boxes() const { return m_boxes; }

private:
    void poll() {
        QTimer::singleShot(10, this, [this] {
            if (finished()) return;
            QWidget* w = QApplication::activeModalWidget();
            if (w && w != m_last && m_steps[m_next].match(w)) {
                m_last = w;
                Act act = m_steps[m_next++].act;
                poll();
                act(w);
                return;
            }
            // A step that never comes would hang the suite: give up and close the window.
            if (m_clock.elapsed() > 60000) {
                ADD_FAILURE() << "modal step " << m_next << " never appeared";
                m_next = m_steps.size();
                if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Accepted);
                return;
            }
            poll();
        });
    }
    struct Step { Match match; Act act; };
    std::vector<Step> m_steps;
    std::vector<Box> m_boxes;
    size_t m_next = 0;
    QPointer<QWidget> m_last;
    QElapsedTimer m_clock;
};

// $KW_SCREENSHOT_DIR + name; the test main points it at the build tree unless it is set.
inline QString screenshotPath(const QString& name) {
    const QString dir = qEnvironmentVariable("KW_SCREENSHOT_DIR", QDir::currentPath());
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

} // namespace kwtest
