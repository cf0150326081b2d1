#pragma once
// Helpers for screen tests driven offscreen: answering the modal windows the code under test
// opens, and where screenshots go. Header-only so every GUI test executable can use it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTabBar>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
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

// Characters of the Chinese captions shown in root (labels, buttons, tabs, column headers,
// group titles, placeholders) that the font they are drawn with has no glyph for, as
// "caption: U+XXXX". Such a character would come out as an empty box on the cashier's screen.
inline QStringList missingGlyphs(QWidget* root) {
    QStringList missing;
    auto check = [&](const QString& caption, const QFont& font) {
        const bool chinese = std::any_of(caption.cbegin(), caption.cend(), [](QChar c) { return c.unicode() >= 0x2E80; });
        if (!chinese) return;
        // Without merging: the font itself, not whatever fallback the system would find.
        QFont own(font);
        own.setStyleStrategy(QFont::NoFontMerging);
        const QFontMetrics fm(own);
        for (const char32_t c : caption.toUcs4()) {
            if (QChar::isSpace(c) || fm.inFontUcs4(c)) continue;
            missing << QStringLiteral("%1: U+%2").arg(caption).arg(uint(c), 4, 16, QLatin1Char('0'));
        }
    };
    QList<QWidget*> widgets = root->findChildren<QWidget*>();
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (!w->isVisibleTo(root) && w != root) continue;
        if (auto* l = qobject_cast<QLabel*>(w)) {
            check(Qt::mightBeRichText(l->text()) ? QTextDocumentFragment::fromHtml(l->text()).toPlainText() : l->text(), l->font());
        } else if (auto* b = qobject_cast<QAbstractButton*>(w)) {
            check(b->text(), b->font());
        } else if (auto* t = qobject_cast<QTabBar*>(w)) {
            for (int i = 0; i < t->count(); ++i) check(t->tabText(i), t->font());
        } else if (auto* h = qobject_cast<QHeaderView*>(w)) {
            if (!h->model()) continue;
            for (int i = 0; i < h->count(); ++i)
                if (!h->isSectionHidden(i)) check(h->model()->headerData(i, h->orientation()).toString(), h->font());
        } else if (auto* g = qobject_cast<QGroupBox*>(w)) {
            check(g->title(), g->font());
        } else if (auto* e = qobject_cast<QLineEdit*>(w)) {
            check(e->placeholderText(), e->font());
        }
    }
    return missing;
}

} // namespace kwtest
