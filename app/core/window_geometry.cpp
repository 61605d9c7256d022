#include "app/core/window_geometry.h"

#include <algorithm>

TShellRect TShellRect::InitRectFromSize(int32_t x, int32_t y, int32_t width, int32_t height) {
  const int64_t right = static_cast<int64_t>(x) + width - 1;
  const int64_t bottom = static_cast<int64_t>(y) + height - 1;
  return {x, y, static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(x, right), INT32_MIN, INT32_MAX)),
          static_cast<int32_t>(std::clamp<int64_t>(std::max<int64_t>(y, bottom), INT32_MIN, INT32_MAX))};
}

void TShellRect::Shrink() {
  if (static_cast<int64_t>(right) - left > 1) {
    ++left;
    --right;
  }
  if (static_cast<int64_t>(bottom) - top > 1) {
    ++top;
    --bottom;
  }
}

int DashedFrameDashLength(const TShellRect& rect) {
  const int64_t perimeter = 2 * (static_cast<int64_t>(rect.right) + rect.bottom - rect.left - rect.top);
  if (perimeter % 16 <= 1) return 16;
  if (perimeter % 15 <= 1) return 15;
  if (perimeter % 17 <= 1) return 17;
  return 16;
}

namespace {

// Adds the two runs of the perimeter stretch [from, to) that lies on one edge.
void AddEdgeRuns(const TShellRect& r, int64_t from, int64_t to, std::vector<TPixelRun>& runs) {
  const int64_t w = static_cast<int64_t>(r.right) - r.left;
  const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
  const auto c = [](int64_t v) { return static_cast<int32_t>(v); };
  const int64_t last = to - 1;
  if (from < w) {  // top edge, left to right
    runs.push_back({c(r.left + from), r.top, c(r.left + last), r.top});
    runs.push_back({c(r.left + from), r.top + 1, c(r.left + last), r.top + 1});
  } else if (from < w + h) {  // right edge, downwards
    const int64_t s = from - w, e = last - w;
    runs.push_back({r.right, c(r.top + s), r.right, c(r.top + e)});
    runs.push_back({r.right - 1, c(r.top + s), r.right - 1, c(r.top + e)});
  } else if (from < 2 * w + h) {  // bottom edge, right to left
    const int64_t s = from - w - h, e = last - w - h;
    runs.push_back({c(r.right - s), r.bottom, c(r.right - e), r.bottom});
    runs.push_back({c(r.right - s), r.bottom - 1, c(r.right - e), r.bottom - 1});
  } else {  // left edge, upwards
    const int64_t s = from - 2 * w - h, e = last - 2 * w - h;
    runs.push_back({r.left, c(r.bottom - s), r.left, c(r.bottom - e)});
    runs.push_back({r.left + 1, c(r.bottom - s), r.left + 1, c(r.bottom - e)});
  }
}

// One dash [from, to) of the perimeter, continued round the corners.
void AddDash(const TShellRect& r, int64_t from, int64_t to, std::vector<TPixelRun>& runs) {
  const int64_t w = static_cast<int64_t>(r.right) - r.left;
  const int64_t h = static_cast<int64_t>(r.bottom) - r.top;
  const int64_t corners[] = {w, w + h, 2 * w + h, 2 * w + 2 * h};
  to = std::min(to, corners[3]);
  while (from < to) {
    int64_t edgeEnd = corners[3];
    for (int64_t corner : corners)
      if (corner > from) {
        edgeEnd = corner;
        break;
      }
    const int64_t pieceEnd = std::min(to, edgeEnd);
    AddEdgeRuns(r, from, pieceEnd, runs);
    from = pieceEnd;
  }
}

}  // namespace

TDashedFrame ComputeDashedFrame(const TShellRect& rect) {
  TDashedFrame frame;
  frame.dashLength = DashedFrameDashLength(rect);
  if (rect.right <= rect.left || rect.bottom <= rect.top) return frame;
  const int64_t perimeter = 2 * (static_cast<int64_t>(rect.right) + rect.bottom - rect.left - rect.top);
  if (perimeter > (int64_t{1} << 22)) return frame;  // no window is that large
  const int64_t d = frame.dashLength;
  const int64_t half = d / 2;
  for (int64_t start = half; start < perimeter; start += 2 * d) AddDash(rect, start, start + d, frame.first);
  AddDash(rect, 0, half, frame.second);
  for (int64_t start = d + half; start < perimeter; start += 2 * d) AddDash(rect, start, start + d, frame.second);
  return frame;
}
