/*
 * Builds the floating navigation panel: category buttons down the left and a stacked widget with
 * one command page per category, both filled from navCategories() and navCommand() in the same
 * order. Hovering an enabled category shows its page. A click on a command emits commandTriggered
 * with its nav index, and a click on a category emits categoryTriggered. While it is visible, the
 * panel filters events for the whole application and hides on Escape or on a press elsewhere in
 * its window. NavCommandButton paints a bold caption over a smaller description line that is cut
 * short with an ellipsis when too long.
 */
#include "app/nav_panel_widget.h"

#include <QApplication>
#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include "app/commands.h"
#include "ui/icons.h"

namespace kw {

namespace {
// One distinct character per category: two categories share their first one.
const char16_t* const kCategoryGlyphs[] = {u"营", u"查", u"设", u"物", u"会", u"数", u"帮", u"退", u"密"};
// Indexed with the same i % 9 as the glyphs, so each category takes its glyph and its color from
// the same slot.
const QColor kCategoryColors[] = {
    QColor(0xc0, 0x39, 0x2b), QColor(0x27, 0x6f, 0xbf), QColor(0x2e, 0x8b, 0x57), QColor(0x8e, 0x5a, 0x2b),
    QColor(0xb0, 0x3a, 0x8c), QColor(0x5d, 0x6d, 0x7e), QColor(0x16, 0x8a, 0x9a), QColor(0x7f, 0x1d, 0x1d),
    QColor(0x6c, 0x4a, 0xb6)};
} // namespace

NavCommandButton::NavCommandButton(int index, const QString& caption, const QString& description, QWidget* parent)
    : QAbstractButton(parent), m_index(index), m_description(description) {
    setText(caption);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setObjectName(QStringLiteral("navCommand%1").arg(index));
}

QSize NavCommandButton::sizeHint() const {
    const QFontMetrics fm(font());
    // The width is fixed. The height holds two font lines (caption and description) plus 16 pixels
    // of padding.
    return {260, fm.height() * 2 + 16};
}

QFont NavCommandButton::descriptionFont() const {
    // A point below the caption: the longest description (宾客结账's) fits the panel whole.
    QFont f = font();
    // A font sized in pixels reports a negative point size, so it is left as it is rather than
    // shrunk.
    if (f.pointSizeF() > 0) f.setPointSizeF(f.pointSizeF() - 1);
    return f;
}

// The description's line: below the caption, indented under it.
QRectF NavCommandButton::descriptionRect() const {
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -1);
    QFont bold = font();
    bold.setBold(true);
    // The line starts below the bold caption: its top is 6 pixels plus one bold line height down.
    // It is indented 24 pixels, further than the caption's 12, so it sits under the caption text
    // after the marker.
    return r.adjusted(24, 6 + QFontMetrics(bold).height(), -6, 0);
}

bool NavCommandButton::descriptionShownWhole() const {
    // Compares the full text advance with the line's width; paintEvent cuts anything wider with an
    // ellipsis.
    return QFontMetrics(descriptionFont()).horizontalAdvance(m_description) <= descriptionRect().width();
}

void NavCommandButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -1);
    // Disabled buttons get no hover highlight, even while the pointer is over them.
    if (m_hover && isEnabled()) {
        p.setPen(QColor(0xe0, 0xa8, 0x40));
        p.setBrush(QColor(0xff, 0xf3, 0xd6));
        p.drawRoundedRect(r, 5, 5);
    }
    QFont bold = font();
    bold.setBold(true);
    const QFontMetrics fm(bold);
    const QColor captionColor = isEnabled() ? QColor(0x7a, 0x12, 0x12) : QColor(0xa0, 0xa0, 0xa0);
    const QColor descColor = isEnabled() ? QColor(0x55, 0x55, 0x55) : QColor(0xb4, 0xb4, 0xb4);
    p.setPen(captionColor);
    p.setFont(bold);
    p.drawText(r.adjusted(12, 4, -6, 0), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("▸ ") + text());
    const QFont small = descriptionFont();
    const QRectF line = descriptionRect();
    p.setFont(small);
    p.setPen(descColor);
    // Elided to the line's width, so a long description ends in "…" instead of wrapping or running
    // past the panel.
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop, QFontMetrics(small).elidedText(m_description, Qt::ElideRight, int(line.width())));
}

void NavCommandButton::enterEvent(QEnterEvent* e) {
    m_hover = true;
    update();
    QAbstractButton::enterEvent(e);
}

void NavCommandButton::leaveEvent(QEvent* e) {
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(e);
}

NavPanelWidget::NavPanelWidget(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("navPanel"));
    setFixedSize(408, 515);
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(18);
    shadow->setOffset(3, 3);
    shadow->setColor(QColor(0, 0, 0, 110));
    setGraphicsEffect(shadow);

    auto* categories = new QWidget(this);
    categories->setObjectName(QStringLiteral("navCategories"));
    categories->setAttribute(Qt::WA_StyledBackground);
    categories->setFixedWidth(128);
    auto* catLayout = new QVBoxLayout(categories);
    catLayout->setContentsMargins(0, 8, 0, 8);
    catLayout->setSpacing(2);

    m_header = new QLabel(this);
    m_header->setObjectName(QStringLiteral("navHeader"));
    m_stack = new QStackedWidget(this);

    const QList<NavCategory>& cats = navCategories();
    for (int i = 0; i < cats.size(); ++i) {
        catLayout->addWidget(addCategoryButton(i, cats.at(i).caption, categories));
        m_stack->addWidget(addCommandPage(cats.at(i)));
    }
    catLayout->addStretch();

    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_header);
    right->addWidget(m_stack, 1);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    layout->addWidget(categories);
    layout->addLayout(right, 1);

    showCategoryPage(0);
    hide();
}

// A category on the left: checked while its page shows.
QToolButton* NavPanelWidget::addCategoryButton(int i, const QString& caption, QWidget* categories) {
    auto* b = new QToolButton(categories);
    b->setObjectName(QStringLiteral("navCategory%1").arg(i));
    b->setText(caption);
    // i % 9 keeps the lookup inside the nine-entry glyph and color tables.
    b->setIcon(ui::glyphIcon(QString::fromUtf16(kCategoryGlyphs[i % 9]), kCategoryColors[i % 9]));
    b->setIconSize(QSize(30, 30));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setCheckable(true);
    // Not auto-exclusive: showCategoryPage sets every button's checked state itself, so the check
    // mark follows the page that is shown.
    b->setAutoExclusive(false);
    b->setFocusPolicy(Qt::NoFocus);
    b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    b->setMinimumHeight(50);
    b->setCursor(Qt::PointingHandCursor);
    b->installEventFilter(this);
    connect(b, &QToolButton::clicked, this, [this, i, b] {
        // A click toggles a checkable button. Resetting the state to m_shown == i undoes that
        // toggle, so the check still shows the current page, not the click.
        b->setChecked(m_shown == i);
        emit categoryTriggered(i);
    });
    m_categories << b;
    return b;
}

// A category's page: a button per command, caption over description.
QWidget* NavPanelWidget::addCommandPage(const NavCategory& category) {
    auto* page = new QWidget(m_stack);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(6, 6, 6, 6);
    pageLayout->setSpacing(1);
    for (int index : category.commands) {
        const NavCommand* c = navCommand(index);
        // Indices with no command are skipped, so a page can hold fewer buttons than its category
        // lists.
        if (!c) continue;
        auto* cb = new NavCommandButton(c->index, c->caption, c->description, page);
        connect(cb, &QAbstractButton::clicked, this, [this, index] { emit commandTriggered(index); });
        pageLayout->addWidget(cb);
        // Keyed by nav index, which is what setCommandEnabled, commandButton and shownCommands
        // look up.
        m_commands.insert(index, cb);
    }
    pageLayout->addStretch();
    m_pages << page;
    return page;
}

void NavPanelWidget::setCommandEnabled(int navIndex, bool enabled, const QString& toolTip) {
    if (NavCommandButton* b = m_commands.value(navIndex)) {
        b->setEnabled(enabled);
        // An empty tooltip falls back to the description, so a re-enabled command shows its
        // description again.
        b->setToolTip(toolTip.isEmpty() ? b->description() : toolTip);
    }
}

void NavPanelWidget::setCategoryEnabled(int category, bool enabled, const QString& toolTip) {
    if (QToolButton* b = m_categories.value(category)) {
        b->setEnabled(enabled);
        b->setToolTip(toolTip);
    }
}

void NavPanelWidget::showCategoryPage(int category) {
    // An out-of-range category is ignored and m_shown keeps its value.
    if (category < 0 || category >= m_pages.size()) return;
    m_shown = category;
    for (int i = 0; i < m_categories.size(); ++i) m_categories.at(i)->setChecked(i == category);
    // Safe to index because the pages were created one per entry of navCategories(), in the same
    // order.
    const NavCategory& cat = navCategories().at(category);
    // Categories that act on click have no page and a blank header.
    m_header->setText(cat.commands.isEmpty() ? QString() : cat.caption);
    m_stack->setCurrentIndex(category);
}

QString NavPanelWidget::pageHeader() const { return m_header->text(); }

QList<int> NavPanelWidget::shownCommands() const {
    QList<int> out;
    // m_shown is still -1 only when the constructor found no category to show.
    if (m_shown < 0) return out;
    for (int index : navCategories().at(m_shown).commands)
        if (m_commands.contains(index)) out << index;
    return out;
}

void NavPanelWidget::popUp() {
    // Raised before it is shown, so the panel appears above its sibling widgets such as the board.
    raise();
    show();
}

void NavPanelWidget::toggle() {
    if (isVisible()) hide();
    else popUp();
}

void NavPanelWidget::showEvent(QShowEvent* e) {
    QFrame::showEvent(e);
    // The filter on the whole application is installed only while the panel is visible, so presses
    // anywhere reach eventFilter; hideEvent removes it again.
    qApp->installEventFilter(this);
    emit visibilityChanged(true);
}

void NavPanelWidget::hideEvent(QHideEvent* e) {
    QFrame::hideEvent(e);
    qApp->removeEventFilter(this);
    emit visibilityChanged(false);
}

bool NavPanelWidget::eventFilter(QObject* watched, QEvent* e) {
    // Enter events come from the filter each category button installs, so they are handled before
    // the visibility check below.
    if (e->type() == QEvent::Enter) {
        const int i = m_categories.indexOf(qobject_cast<QToolButton*>(watched));
        if (i >= 0 && m_categories.at(i)->isEnabled()) showCategoryPage(i);
    }
    if (!isVisible()) return QFrame::eventFilter(watched, e);
    // A press anywhere else in the main window closes the panel, its caption bar included;
    // presses in popups and dialogs of their own leave it as it is.
    if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::NonClientAreaMouseButtonPress) {
        auto* w = qobject_cast<QWidget*>(watched);
        const bool inside = w && (w == this || isAncestorOf(w));
        // A press on the toggle button is left to the toggle. Hiding here as well would let the
        // toggle's click show the panel again at once.
        const bool onToggle = w && m_toggle && (w == m_toggle || m_toggle->isAncestorOf(w));
        // Only presses in this panel's own top-level window count, so dialogs and popups of their
        // own leave the panel open.
        if (w && !inside && !onToggle && w->window() == window()) hide();
    }
    if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) hide();
    return QFrame::eventFilter(watched, e);
}

} // namespace kw

