#include "ui/screen_fit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <algorithm>

namespace kw::ui {

QSize roomOnScreen(const QWidget* window) {
    const QWidget* anchor = window->parentWidget() ? window->parentWidget()->window() : window;
    QScreen* screen = anchor->screen();
    if (!screen) screen = QGuiApplication::primaryScreen();
    if (!screen) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().size().shrunkBy(kWindowFrame);
}

void fitToScreen(QWidget* window, const QSize& wanted) { window->resize(wanted.boundedTo(roomOnScreen(window))); }

QList<int> fittedWidths(const QList<int>& needs, const QList<int>& least, int available) {
    const qsizetype n = needs.size();
    QList<int> need(n, 0), low(n, 0), widths(n, 0);
    qint64 sumNeed = 0, sumLeast = 0;
    qsizetype last = -1;
    for (qsizetype i = 0; i < n; ++i) {
        if (needs[i] <= 0) continue;
        low[i] = std::max(0, least.value(i));
        need[i] = std::max(needs[i], low[i]);
        sumNeed += need[i];
        sumLeast += low[i];
        last = i;
    }
    if (last < 0) return widths;
    if (sumNeed <= available) {
        // Room to spare: shared out in proportion, the last column takes the rounding rest.
        const qint64 spare = available - sumNeed;
        qint64 used = 0;
        for (qsizetype i = 0; i < n; ++i) {
            if (need[i] == 0) continue;
            widths[i] = int(need[i] + spare * need[i] / sumNeed);
            used += widths[i];
        }
        widths[last] += int(available - used);
        return widths;
    }
    if (sumLeast >= available) return low;
    // The largest cap under which the columns fit; the pixels left go one each to the capped ones.
    auto total = [&](int cap) {
        qint64 t = 0;
        for (qsizetype i = 0; i < n; ++i)
            if (need[i] > 0) t += std::max(low[i], std::min(need[i], cap));
        return t;
    };
    int lo = 0, hi = *std::max_element(need.cbegin(), need.cend());
    while (lo < hi) {
        const int mid = lo + (hi - lo + 1) / 2;
        if (total(mid) <= available) lo = mid;
        else hi = mid - 1;
    }
    qint64 rest = available - total(lo);
    for (qsizetype i = 0; i < n; ++i) {
        if (need[i] == 0) continue;
        widths[i] = std::max(low[i], std::min(need[i], lo));
        if (rest > 0 && need[i] > lo && low[i] <= lo) {
            ++widths[i];
            --rest;
        }
    }
    return widths;
}

namespace {

// Keeps one view's columns fitted. It lives as the view's child.
class ColumnFitter : public QObject {
public:
    explicit ColumnFitter(QTableView* view)
        : QObject(view), m_view(view), m_viewport(view->viewport()), m_headerViewport(view->horizontalHeader()->viewport()) {
        setObjectName(QStringLiteral("columnFitter"));
        m_later.setSingleShot(true);
        m_later.setInterval(0);
        connect(&m_later, &QTimer::timeout, this, &ColumnFitter::fit);
        if (QAbstractItemModel* m = view->model()) {
            // Rows read anew; pages fetched further down as the list scrolls leave the widths be,
            // so the columns do not move under the operator's eyes.
            connect(m, &QAbstractItemModel::modelReset, &m_later, qOverload<>(&QTimer::start));
            connect(m, &QAbstractItemModel::layoutChanged, &m_later, qOverload<>(&QTimer::start));
            connect(m, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first) {
                if (first == 0) m_later.start();
            });
        }
        m_viewport->installEventFilter(this);
        m_headerViewport->installEventFilter(this);
        connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] {
            if (m_dragging && !m_fitting) m_manual = true;
        });
        fit();
    }

    // The viewports send events while the view is being destroyed, when it is no longer a
    // table view: they are told apart by the pointers kept, never by asking the view.
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == m_viewport && e->type() == QEvent::Resize) fit();
        if (watched == m_headerViewport) {
            if (e->type() == QEvent::MouseButtonPress) m_dragging = true;
            else if (e->type() == QEvent::MouseButtonRelease) m_dragging = false;
        }
        return false;
    }

private:
    void fit() {
        if (m_manual || m_fitting) return;
        m_fitting = true;
        fitColumns(m_view);
        m_fitting = false;
    }

    QTableView* m_view;
    QObject* m_viewport;
    QObject* m_headerViewport;
    QTimer m_later;
    bool m_fitting = false;
    bool m_dragging = false;
    bool m_manual = false;
};

} // namespace

void fitColumns(QTableView* view) {
    const QAbstractItemModel* m = view->model();
    if (!m) return;
    QHeaderView* header = view->horizontalHeader();
    const int n = m->columnCount();
    QList<int> needs(n, 0), least(n, 0);
    for (int c = 0; c < n; ++c) {
        if (view->isColumnHidden(c)) continue;
        least[c] = std::max(1, header->sectionSizeHint(c));
        // QTableView hides its override; through the base it reads the rows in view (up to the
        // header's precision, 1000 rows, when none is shown yet).
        needs[c] = std::max(least[c], static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c));
    }
    const QList<int> widths = fittedWidths(needs, least, view->viewport()->width());
    for (int c = 0; c < n; ++c)
        if (widths[c] > 0) view->setColumnWidth(c, widths[c]);
}

void keepColumnsFitted(QTableView* view) {
    if (!view->findChild<QObject*>(QStringLiteral("columnFitter"), Qt::FindDirectChildrenOnly)) new ColumnFitter(view);
}

QPushButton* browseButton(QWidget* parent) {
    auto* b = new QPushButton(QStringLiteral("…"), parent);
    // The shared style pads buttons for captions; a narrow button kept that padding and had
    // room for one dot: its role gives it a narrow one.
    b->setProperty("role", "browse");
    b->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    return b;
}

int titleBarWidth(const QString& title) {
    // Title bars draw their text bold and often larger than the program's own font; beside it
    // the window's icon and its buttons (close, and on many desktops minimise and maximise).
    QFont font = QApplication::font();
    font.setBold(true);
    if (font.pointSizeF() > 0) font.setPointSizeF(font.pointSizeF() * 1.2);
    return QFontMetrics(font).horizontalAdvance(title) + 160;
}

} // namespace kw::ui
