#pragma once
// Helpers for screen tests driven offscreen: answering the modal windows the code under test
// opens, clicking buttons by name, and where screenshots go. Header-only so every GUI test executable can use it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QRadioButton>
#include <QTabBar>
#include <QTest>
#include <QTextDocumentFragment>
#include <QTimer>
#include <algorithm>
#include <bit>
#include <functional>
#include <vector>

#include "ui/message.h"

// The resources live in the static GUI library; a test executable registers them itself.
inline void kwInitGuiResources() { Q_INIT_RESOURCE(kw); }

namespace kwtest {

// Scripts the modal windows the code under test opens. Message boxes from the helpers in
// ui/message.h never show: each is answered, in order, with the button given to box() before the
// click that opens it, and its text, title and icon are recorded; a box with no answer left fails
// the test. Every other modal window is handed, in order, to the next on() step when it becomes
// the active modal window: as it is shown, or again when a box or a window it opened has closed.
// The step runs inside that window's own loop, so it may click and type straight away. A modal
// window shown with no step left fails the test and is closed, and so is the window showing when
// the next step has not come within a minute: a fault never hangs the suite.
class ModalScript : public QObject {
public:
    using Match = std::function<bool(QWidget*)>;
    using Act = std::function<void(QWidget*)>;
    struct Box { QString text, title; QMessageBox::Icon icon; qsizetype buttonCount; };

    // Shown: message boxes show as windows, for a test that looks at the box itself.
    enum class Boxes { Answered, Shown };
    explicit ModalScript(Boxes boxes = Boxes::Answered) : m_outer(s_current) {
        // Scripts nest: the newest one alive takes the windows, as it takes the boxes.
        s_current = this;
        if (boxes == Boxes::Answered)
            m_previous = kw::ui::setMessageAnswerer([this](const kw::ui::MessageShown& shown) { return answer(shown); });
        m_answering = boxes == Boxes::Answered;
        qApp->installEventFilter(this);
        m_watchdog.setSingleShot(true);
        m_watchdog.setInterval(60000);
        QObject::connect(&m_watchdog, &QTimer::timeout, this, [this] {
            ADD_FAILURE() << "modal step " << m_next << " never appeared";
            m_next = m_steps.size();
            close(QApplication::activeModalWidget());
        });
    }
    ~ModalScript() override {
        s_current = m_outer;
        if (m_answering) kw::ui::setMessageAnswerer(std::move(m_previous));
    }
    ModalScript(const ModalScript&) = delete;
    ModalScript& operator=(const ModalScript&) = delete;

    ModalScript& on(Match match, Act act) {
        m_steps.push_back({std::move(match), std::move(act)});
        if (!m_watchdog.isActive()) m_watchdog.start();
        return *this;
    }
    template <class T> ModalScript& on(std::function<void(T*)> act) {
        return on([](QWidget* w) { return qobject_cast<T*>(w) != nullptr; },
                  [act](QWidget* w) { act(qobject_cast<T*>(w)); });
    }
    // The next message box is answered with press.
    ModalScript& box(QMessageBox::StandardButton press) {
        if (!m_answering) ADD_FAILURE() << "boxes are shown, not answered, in this script";
        m_answers.push_back(press);
        return *this;
    }
    // Every step taken and every answer given.
    bool finished() const { return m_next == m_steps.size() && m_answered == m_answers.size(); }
    const std::vector<Box>& boxes() const { return m_boxes; }
    // Titles of the modal windows that showed with no step left for them.
    const QStringList& unexpected() const { return m_unexpected; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A window gets Show twice: as it is shown, then spontaneously once the platform maps it.
        if ((event->type() != QEvent::Show && event->type() != QEvent::Hide) || event->spontaneous() || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow() || !w->isModal() || s_current != this) return false;
        if (event->type() == QEvent::Show && m_next == m_steps.size() && w != m_last) {
            m_unexpected << w->windowTitle();
            ADD_FAILURE() << "a modal window no step expects: " << w->windowTitle().toStdString();
            QTimer::singleShot(0, w, [w] { close(w); });
            return false;
        }
        // Shown, its loop has not started yet; hidden, the window below is not back yet.
        checkSoon();
        return false;
    }

private:
    void checkSoon() {
        if (m_checkPosted || m_next == m_steps.size()) return;
        m_checkPosted = true;
        QTimer::singleShot(0, this, [this] {
            m_checkPosted = false;
            QWidget* w = QApplication::activeModalWidget();
            if (m_next == m_steps.size() || !w || w == m_last || !m_steps[m_next].match(w)) return;
            m_last = w;
            const Act act = m_steps[m_next++].act;
            if (m_next == m_steps.size()) m_watchdog.stop(); else m_watchdog.start();
            act(w);
        });
    }
    static void close(QWidget* w) {
        if (auto* d = qobject_cast<QDialog*>(w)) d->done(QDialog::Rejected);
        else if (w) w->close();
    }
    static inline ModalScript* s_current = nullptr;
    ModalScript* m_outer;
    QMessageBox::StandardButton answer(const kw::ui::MessageShown& shown) {
        m_boxes.push_back({shown.text, shown.title, shown.icon, qsizetype(std::popcount(uint(shown.buttons.toInt())))});
        // The window that opened the box may be the next step's again.
        m_last = nullptr;
        checkSoon();
        if (m_answered == m_answers.size()) {
            ADD_FAILURE() << "message box nobody answers: " << shown.text.toStdString();
            // The way out the box offers, so a loop around it cannot spin.
            for (auto b : {QMessageBox::Cancel, QMessageBox::No, QMessageBox::Ok})
                if (shown.buttons.testFlag(b)) return b;
            return shown.defaultButton;
        }
        const QMessageBox::StandardButton press = m_answers[m_answered++];
        if (!shown.buttons.testFlag(press)) ADD_FAILURE() << "the box has no such button: " << shown.text.toStdString();
        return press;
    }

    struct Step { Match match; Act act; };
    std::vector<Step> m_steps;
    size_t m_next = 0;
    QPointer<QWidget> m_last;   // the window the last step took
    bool m_checkPosted = false;
    std::vector<QMessageBox::StandardButton> m_answers;
    size_t m_answered = 0;
    std::vector<Box> m_boxes;
    QStringList m_unexpected;
    bool m_answering = false;
    kw::ui::MessageAnswerer m_previous;
    QTimer m_watchdog;
};

// Clicks the button named name under root, as the operator would. A button that is missing,
// hidden or disabled fails the test instead, since the operator could not click it either.
inline bool click(QWidget* root, const char* name) {
    auto* b = root->findChild<QAbstractButton*>(QString::fromLatin1(name));
    if (!b) { ADD_FAILURE() << "no button " << name; return false; }
    if (!b->isVisible() || !b->isEnabled()) { ADD_FAILURE() << "button " << name << " cannot be clicked"; return false; }
    // A check box takes clicks on its indicator and its text only, which start at its left.
    const bool check = qobject_cast<QCheckBox*>(b) || qobject_cast<QRadioButton*>(b);
    QTest::mouseClick(b, Qt::LeftButton, {}, check ? QPoint(b->height() / 2, b->height() / 2) : b->rect().center());
    return true;
}

// Clicks (or double-clicks) a row of a list on its first shown column, as the operator picks it.
inline void clickRow(QAbstractItemView* view, int row, bool twice = false) {
    const QAbstractItemModel* m = view->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        const QRect cell = view->visualRect(m->index(row, c));
        if (cell.isEmpty()) continue;
        // A double click is a click and then a double click, as a mouse sends it: the view
        // acts on a double click only at the index its press chose.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        if (twice) QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cell.center());
        return;
    }
    ADD_FAILURE() << "row " << row << " is not on screen";
}

// Replaces the text of a box by typing, as the operator does (the old text selected first).
// Chinese comes as the input method commits it; Qt Test's key clicks carry Latin-1 only.
inline void retype(QLineEdit* box, const QString& text) {
    box->setFocus();
    box->selectAll();
    if (text.isEmpty()) QTest::keyClick(box, Qt::Key_Delete);
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, c.toLatin1());
        } else {
            QInputMethodEvent commit;
            commit.setCommitString(QString(c));
            QApplication::sendEvent(box, &commit);
        }
    }
}

// The widget of type T named name under root; a missing one fails the test.
template <class T = QWidget> T* child(QObject* root, const char* name) {
    T* w = root->findChild<T*>(QString::fromLatin1(name));
    if (!w) ADD_FAILURE() << "no " << T::staticMetaObject.className() << " " << name;
    return w;
}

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
