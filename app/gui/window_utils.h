// Small services of the main window: the dashed selection frame, help
// tooltips, the piece images of the board, fitting the window to its size,
// clipboard text, error boxes and keeping the window alive during a long
// operation on the GUI thread. GUI thread only.
#pragma once

#include <QColor>
#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <string>

#include "app/core/window_geometry.h"

class QObject;
class QPainter;
class QWidget;

// Client area of the main window.
constexpr int kMainWindowWidth = 640;
constexpr int kMainWindowHeight = 557;
constexpr int kPieceImageSize = 50;

// The frame of ComputeDashedFrame, two pixels thick, in two colours; the
// painter's state is kept.
void DrawDashedFrame(QPainter& painter, const TShellRect& rect, const QColor& first, const QColor& second);

// A help tooltip shown for 32 seconds. With `control` it belongs to that
// control (word-wrapped, at most 750 pixels wide); without, it is shown while
// the mouse is over `rect` of `parent`. Returns the object that carries it
// (owned by the control or the parent; `rect` is not used with a control).
QObject* CreateToolTip(QWidget* parent, const TShellRect& rect, const QString& text, QWidget* control = nullptr);

// Images of the board's squares, 50 x 50 pixels, by figure code (0 for an
// empty square): one map for light and one for dark squares.
struct TBoardBitmaps {
  std::map<uint8_t, QImage> light;
  std::map<uint8_t, QImage> dark;
};
QColor LightSquareColour();
QColor DarkSquareColour();
// Draws the 13 images of either square colour (the pieces as glyphs of the
// DejaVu Sans font); false when the font lacks a glyph.
bool LoadBoardBitmaps(TBoardBitmaps& bitmaps);

// Gives the window its client size again (kMainWindowWidth x
// kMainWindowHeight plus `extraHeight` for the large progress area), keeping
// its place, and repaints it whole.
void FitMainWindow(QWidget* window, int extraHeight = 0);

// The clipboard's text (UTF-8). Without text on the clipboard, "No text data
// in clipboard" is shown (caption "Information") and the result is empty.
std::string ReadClipboardText();

// A box with caption "Error" and the warning icon (in the interface
// language), shown through the program's message interface.
void ShowNarrowError(QWidget* owner, const std::string& text);

// Handles the waiting events of the GUI thread, so that a long operation
// running on it keeps the window alive; elsewhere it does nothing.
void PumpWindowMessages();
