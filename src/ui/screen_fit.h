#pragma once
// Fitting screens into the room they have. The front desk's 1366×768 screen is the smallest
// the program runs on: a window keeps its frame inside the screen's available part, and a
// list's columns take the width their header and rows need within the list's width.
#include <QList>
#include <QMargins>
#include <QSize>

class QPushButton;
class QTableView;
class QWidget;

namespace kw::ui {

// Room a window manager's frame takes around a top window: title bar and borders.
inline constexpr QMargins kWindowFrame{8, 32, 8, 8};

// The largest size a top window may take on the screen it opens on (its parent's, else the
// primary one) with its frame inside the screen's available geometry.
QSize roomOnScreen(const QWidget* window);
// Resizes a top window to `wanted`, smaller where its screen has less room.
void fitToScreen(QWidget* window, const QSize& wanted);

// Column widths from what each column needs (the wider of header and rows) and the least it
// may take (its header), within `available` pixels: with room to spare every column gets its
// need and the rest is shared out in proportion; without, the widest columns are cut back to
// one common cap, never below their header, so short columns (dates, numbers, codes) stay
// whole; when even the headers do not fit, each column gets its header's width and the view
// scrolls. A need of 0 is a hidden column and stays 0.
QList<int> fittedWidths(const QList<int>& needs, const QList<int>& least, int available);

// Sizes the view's shown columns to their content within its width now (fittedWidths).
void fitColumns(QTableView* view);
// The same now and again whenever the rows are read anew or the view's width changes, until
// the operator drags a column's border.
void keepColumnsFitted(QTableView* view);

// A "…" button beside a path box, wide enough to show its three dots.
QPushButton* browseButton(QWidget* parent);

// The least width a window needs for a title bar that shows `title` whole beside the window
// manager's icon and buttons.
int titleBarWidth(const QString& title);

} // namespace kw::ui
