/*
 * Builds a frameless, fixed-size about box over a painted background and closes it on a left
 * click. The constructor lays out the title and a two-column grid of facts. It makes the e-mail
 * and web labels clickable by routing their mouse events through the dialog's own event filter.
 * m_pressed is shared by the dialog's mouse handlers and the filter: a press records its button,
 * and a release acts only when both the press and the release were left, then clears it. A left
 * click on a link closes the box and hands the address to the desktop handler.
 */
#include "ui/about_dialog.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QRadialGradient>
#include <QScreen>
#include <QUrl>
#include <QVBoxLayout>
#include "data/app_info.h"
#include "data/settings.h"

namespace kw {

QString AboutDialog::webAddress() { return HouseWebAddress(); }

QString AboutDialog::mailAddress() { return HouseMailAddress(); }

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("aboutDialog"));
    setWindowTitle(QStringLiteral("关于本软件"));
    setFixedSize(400, 251);   // 6000 × 3765 twips

    QFont textFont(QStringLiteral("Noto Sans CJK SC"));
    textFont.setPointSizeF(10.5);

    auto* title = new QLabel(QString::fromUtf16(kAppName), this);
    QFont big = textFont;
    big.setPointSize(18);
    big.setBold(true);
    title->setFont(big);
    // Sizes go through the style sheet: the application's sheet would override a plain font.
    title->setObjectName(QStringLiteral("aboutTitle"));

    auto plain = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        l->setFont(textFont);
        // The role property gives the style sheet a selector for these labels, just as the title's
        // object name does.
        l->setProperty("role", "aboutText");
        return l;
    };
    auto link = [&](const QString& text) {
        QLabel* l = plain(text);
        l->setCursor(Qt::PointingHandCursor);
        // The dialog watches these labels itself; eventFilter below turns their clicks into
        // opening the link.
        l->installEventFilter(this);
        return l;
    };
    m_mail = link(mailAddress());
    m_mail->setObjectName(QStringLiteral("aboutMail"));
    m_web = link(webAddress());
    m_web->setObjectName(QStringLiteral("aboutWeb"));

    auto* facts = new QGridLayout;
    facts->setHorizontalSpacing(6);
    facts->setVerticalSpacing(8);
    facts->addWidget(plain(QStringLiteral("产品名称：")), 0, 0);
    facts->addWidget(plain(QString::fromUtf16(kAppName)), 0, 1);
    facts->addWidget(plain(QStringLiteral("软件版本：")), 1, 0);
    facts->addWidget(plain(QString::fromLatin1(kAppVersion)), 1, 1);
    facts->addWidget(plain(QStringLiteral("电子信箱：")), 2, 0);
    facts->addWidget(m_mail, 2, 1);
    facts->addWidget(plain(QStringLiteral("公司网址：")), 3, 0);
    facts->addWidget(m_web, 3, 1);
    // The value column takes all spare width, so the captions stay narrow on the left.
    facts->setColumnStretch(1, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(36, 28, 28, 22);
    layout->addWidget(title);
    layout->addSpacing(18);
    layout->addLayout(facts);
    layout->addStretch();

    // Centres on the parent's screen, or on the primary screen when there is no parent. Example:
    // the fixed 400×251 rect has centre (199,125); on a 1920×1080 screen at the origin with centre
    // (959,539), the box moves to (760,414).
    if (QScreen* screen = parent ? parent->screen() : QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}

void AboutDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    QLinearGradient bg(r.topLeft(), r.bottomRight());
    bg.setColorAt(0, QColor(0x7a, 0x12, 0x12));
    bg.setColorAt(0.55, QColor(0x4a, 0x0c, 0x14));
    bg.setColorAt(1, QColor(0x1c, 0x08, 0x10));
    p.fillRect(r, bg);
    // Warm lantern glow and a gold rule under the title: the picture behind the text.
    QRadialGradient glow(QPointF(r.width() * 0.86, r.height() * 0.18), r.width() * 0.45);
    glow.setColorAt(0, QColor(255, 190, 80, 90));
    glow.setColorAt(1, QColor(255, 190, 80, 0));
    p.fillRect(r, glow);
    p.setPen(QPen(QColor(0xd4, 0xa0, 0x3a), 1.5));
    p.drawLine(QPointF(36, 70), QPointF(r.width() - 28, 70));
    p.setPen(QPen(QColor(0xd4, 0xa0, 0x3a, 160), 1));
    p.drawRect(r.adjusted(4, 4, -5, -5));
}

void AboutDialog::mousePressEvent(QMouseEvent* e) {
    // Records the button so the release can check that the same click began with the left button.
    m_pressed = e->button();
}

void AboutDialog::mouseReleaseEvent(QMouseEvent* e) {
    // Only a click made with the left button closes: a press with another button does nothing.
    if (e->button() == Qt::LeftButton && m_pressed == Qt::LeftButton) accept();
    // Cleared so a later release without a fresh press does nothing.
    m_pressed = Qt::NoButton;
}

bool AboutDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched != m_web && watched != m_mail) return QDialog::eventFilter(watched, e);
    if (e->type() == QEvent::MouseButtonPress) {
        // The press is consumed here, so the dialog's own mousePressEvent never sees link presses;
        // m_pressed is set in its place.
        m_pressed = static_cast<QMouseEvent*>(e)->button();
        return true;
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton && m_pressed == Qt::LeftButton) {
            // fromUserInput accepts a web address without a scheme, and the mail address is turned
            // into a mailto: link.
            const QUrl url = watched == m_web ? QUrl::fromUserInput(m_web->text())
                                              : QUrl(QStringLiteral("mailto:") + m_mail->text());
            // The URL is built before accept(), and opening it follows the close.
            accept();
            QDesktopServices::openUrl(url);   // no browser or mail program: nothing to report
        }
        m_pressed = Qt::NoButton;
        // Every release on a link is consumed, whatever the button, so it never reaches the
        // dialog's own release handler.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

} // namespace kw
