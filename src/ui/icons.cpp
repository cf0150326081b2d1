/*
 * Draws icons with QPainter on transparent pixmaps, with all geometry taken as fractions of the
 * pixmap size so that each size is drawn rather than scaled. Table-state icons are cached per
 * state index and reuse the same pixmap for the selected mode. Glyph icons are drawn again on
 * every call.
 */
#include "ui/icons.h"

#include <QFont>
#include <QHash>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kw::ui {

// Any index outside 1 to 4 gets the slate default colour.
QColor stateColor(int stateIndex) {
    switch (stateIndex) {
    case 1: return QColor(0x2e, 0x9d, 0x4a);   // free: green
    case 2: return QColor(0xd0, 0x34, 0x2c);   // occupied: red
    case 3: return QColor(0xe8, 0xb4, 0x00);   // reserved: yellow
    case 4: return QColor(0x8c, 0x8c, 0x8c);   // disabled: grey
    default: return QColor(0x5a, 0x6a, 0x7a);
    }
}

static QPixmap drawTable(int size, const QColor& c) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;

    // Tile
    QRectF tile(s * 0.03, s * 0.03, s * 0.94, s * 0.94);
    QLinearGradient bg(tile.topLeft(), tile.bottomLeft());
    bg.setColorAt(0, c.lighter(135));
    bg.setColorAt(1, c.darker(112));
    // The outline is at least 1 pixel wide; at 64 pixels it is 1.6.
    p.setPen(QPen(c.darker(140), qMax(1.0, s / 40)));
    p.setBrush(bg);
    p.drawRoundedRect(tile, s * 0.18, s * 0.18);

    // Four chairs around a round table
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 225));
    const qreal cw = s * 0.26, ch = s * 0.12, r = s * 0.06;
    // Chairs at the top and bottom are cw wide and ch tall; the left and right ones are the same
    // shape turned upright.
    p.drawRoundedRect(QRectF(s / 2 - cw / 2, s * 0.12, cw, ch), r, r);
    p.drawRoundedRect(QRectF(s / 2 - cw / 2, s * 0.76, cw, ch), r, r);
    p.drawRoundedRect(QRectF(s * 0.12, s / 2 - cw / 2, ch, cw), r, r);
    p.drawRoundedRect(QRectF(s * 0.76, s / 2 - cw / 2, ch, cw), r, r);

    const QRectF table(s * 0.29, s * 0.29, s * 0.42, s * 0.42);
    p.setBrush(Qt::white);
    p.drawEllipse(table);
    // The inner ring is drawn only from 24 pixels up; smaller pixmaps leave it out.
    if (size >= 24) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(c, s / 24));
        p.drawEllipse(table.adjusted(s * 0.07, s * 0.07, -s * 0.07, -s * 0.07));
    }
    return pm;
}

QIcon tableStateIcon(int stateIndex) {
    // Each state is drawn once per process; later calls return the cached icon.
    static QHash<int, QIcon> cache;
    auto it = cache.find(stateIndex);
    if (it != cache.end()) return *it;
    QIcon icon;
    const QColor c = stateColor(stateIndex);
    // The same picture when selected: the list marks the selection itself, and a tinted
    // icon would blur the state colour.
    for (int size : {16, 20, 24, 32, 40, 48, 56, 64}) {
        const QPixmap pm = drawTable(size, c);
        icon.addPixmap(pm, QIcon::Normal);
        icon.addPixmap(pm, QIcon::Selected);
    }
    cache.insert(stateIndex, icon);
    return icon;
}

static QPixmap drawGlyph(int size, const QString& glyph, const QColor& c) {
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const qreal s = size;
    QRectF tile(s * 0.04, s * 0.04, s * 0.92, s * 0.92);
    QLinearGradient bg(tile.topLeft(), tile.bottomRight());
    bg.setColorAt(0, c.lighter(130));
    bg.setColorAt(1, c.darker(115));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawRoundedRect(tile, s * 0.22, s * 0.22);
    // A soft highlight across the top half gives the tile some depth.
    QPainterPath gloss;
    gloss.addRoundedRect(QRectF(tile.left() + s * 0.06, tile.top() + s * 0.05, tile.width() - s * 0.12, tile.height() * 0.42),
                         s * 0.16, s * 0.16);
    p.setBrush(QColor(255, 255, 255, 45));
    p.drawPath(gloss);

    QFont f(QStringLiteral("Noto Sans CJK SC"));
    // The character takes 56% of the size and never less than 8 pixels: 16 gives int(8.96) = 8,
    // and 48 gives 26.
    f.setPixelSize(qMax(8, int(s * 0.56)));
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(tile, Qt::AlignCenter, glyph);
    return pm;
}

QIcon glyphIcon(const QString& glyph, const QColor& color) {
    QIcon icon;
    // Five sizes, added for the normal mode only.
    for (int size : {16, 24, 32, 40, 48}) icon.addPixmap(drawGlyph(size, glyph, color));
    return icon;
}

} // namespace kw::ui
