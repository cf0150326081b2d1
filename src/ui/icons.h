#pragma once
// Icons drawn in code: the board's table states and the glyph badges of the toolbar and the
// navigation panel. Drawing them keeps every size sharp and needs no image files.
#include <QColor>
#include <QIcon>
#include <QString>

namespace kw::ui {

// Colour of a board state index (1 free, 2 occupied, 3 reserved, 4 disabled).
QColor stateColor(int stateIndex);
// A dining table seen from above in the state's colour; sizes 16 to 64 are pre-drawn.
QIcon tableStateIcon(int stateIndex);
// A rounded tile in the given colour with one white character on it.
QIcon glyphIcon(const QString& glyph, const QColor& color);

} // namespace kw::ui
