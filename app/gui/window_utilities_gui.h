// The Qt side of the main window's small routines: resizing the window for
// the enlarged progress area, text measuring for the description line, the
// frame open at its bottom (the selected tab of the moves panel), the tray
// menu, the progress callback of a precalculation run and the check of FEN
// codes from a text file (command 218). GUI thread only, except
// OnPrecalcProgress.
#pragma once

#include <QBrush>
#include <QFontMetrics>
#include <QPoint>
#include <QSize>
#include <QSystemTrayIcon>

#include <cstdint>
#include <functional>
#include <string>

#include "app/core/window_utilities.h"

class QMenu;
class QPainter;
class QWidget;

// Commands 192 and 639, the progress-size button and the start-up's
// request: flips the progress area with `toggle`, or re-fits an enlarged
// one to the current problem without it; the window takes its new client
// height at its place. Returns true.
bool ToggleProgressArea(QWidget* window, bool toggle);
// When the area is enlarged: ToggleProgressArea(window, false).
void RefitProgressArea(QWidget* window);

// Single-line widths in pixels in a font.
TTextMeasure TextMeasureOf(const QFontMetrics& metrics);

// The top, right and left edges of the rectangle (right and bottom are
// included), drawn one pixel wide with the brush.
void DrawOpenFrame(QPainter& painter, const TShellRect& rect, const QBrush& brush);

// Where the tray menu opens: its bottom edge at the cursor.
QPoint TrayMenuPosition(const QPoint& cursor, const QSize& menuSize);
// The tray icon's activation: a context request or a click opens the menu
// (the tray menu "Show program", "Close program") at the cursor; other
// activations do nothing. True when it opened.
bool ShowTrayMenu(QMenu* menu, QSystemTrayIcon::ActivationReason reason, const QPoint& cursor);

// The progress callback of a precalculation run (any thread): the status
// text and a repaint; on the GUI thread (a run with one thread per level)
// the waiting events are handled too, so the window stays alive.
void OnPrecalcProgress(uint16_t mateLength, double percent, uint8_t blackPass, int16_t minLength);

// Command 218: asks for a file (all files; `choose` answers instead of the
// dialog in tests, an empty path cancels) and checks its FEN codes against
// the open collection.
void RunCheckFenCodesCommand(QWidget* owner, const std::function<std::string()>& choose = {});
