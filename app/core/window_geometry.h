// Integer rectangles of the main window and the geometry of the two-colour
// dashed frame drawn around a selected area.
#pragma once

#include <cstdint>
#include <vector>

// Left, top, right, bottom; a point lies inside when left <= x < right and
// top <= y <= bottom.
struct TShellRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  static TShellRect InitRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    return {left, top, right, bottom};
  }
  // right = max(x, x + width - 1), bottom = max(y, y + height - 1).
  static TShellRect InitRectFromSize(int32_t x, int32_t y, int32_t width, int32_t height);

  bool Contains(int32_t x, int32_t y) const { return left <= x && x < right && top <= y && y <= bottom; }
  // Each pair of sides more than one pixel apart moves one pixel inwards.
  void Shrink();
  bool Differs(const TShellRect& other) const {
    return left != other.left || top != other.top || right != other.right || bottom != other.bottom;
  }
};

// One run of pixels from (x1, y1) to (x2, y2), both included; x1 == x2 or
// y1 == y2.
struct TPixelRun {
  int32_t x1, y1, x2, y2;
  bool operator==(const TPixelRun&) const = default;
};

// The dashed frame: two pixels thick along the rectangle's edges (the corner
// pixels (left, top) and (right, bottom) included), dashes of two colours
// taking turns clockwise from the top-left corner.
struct TDashedFrame {
  int dashLength = 16;
  std::vector<TPixelRun> first;   // pixels of the first colour
  std::vector<TPixelRun> second;  // pixels of the second colour
};

// 16 when the perimeter 2 * (right + bottom - left - top) leaves a rest of at
// most 1 by 16; else 15 when it does so by 15; else 17 when by 17; else 16.
int DashedFrameDashLength(const TShellRect& rect);
// Empty runs for a rectangle with right <= left or bottom <= top.
TDashedFrame ComputeDashedFrame(const TShellRect& rect);
