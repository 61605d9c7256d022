#include "app/core/diagram_recognition.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "engine/position/language.h"

std::wstring DiagramRefusalText(DiagramRefusal refusal) {
  switch (refusal) {
    case DiagramRefusal::kNone:
      return {};
    case DiagramRefusal::kTooLarge:
      return SelectLanguageText(L"Obraz jest zbyt duży do rozpoznania (najwyżej 32767 × 32767 pikseli)",
                                L"Image is too large to be recognized (at most 32767 × 32767 pixels)",
                                L"Зображення завелике для розпізнавання (щонайбільше 32767 × 32767 пікселів)");
    case DiagramRefusal::kUnsupported:
      return SelectLanguageText(L"Program nie obsługuje tego formatu", L"Program is unable handle this format",
                                L"Програма не підтримує цей формат");
    case DiagramRefusal::kEmptyImage:
    case DiagramRefusal::kDamagedImage:
    case DiagramRefusal::kNoBoard:
    case DiagramRefusal::kOutOfMemory:
      break;
  }
  return SelectLanguageText(L"Obraz nie został poprawnie rozpoznany", L"Image was not recognized properly",
                            L"Зображення не було розпізнано належним чином");
}

DiagramRecognition RecognizeDiagramImage(const DiagramImage& image) noexcept {
  DiagramRecognition result;
  if (image.width < 0 || image.height < 0) {
    result.refusal = DiagramRefusal::kDamagedImage;
  } else if (image.width == 0 || image.height == 0) {
    result.refusal = image.pixels.empty() ? DiagramRefusal::kEmptyImage : DiagramRefusal::kDamagedImage;
  } else if (image.width > kMaxDiagramSide || image.height > kMaxDiagramSide) {
    result.refusal = DiagramRefusal::kTooLarge;
  } else if (image.pixels.size() != static_cast<uint64_t>(image.width) * static_cast<uint64_t>(image.height)) {
    // Both sides are at most 32767 here, so the product cannot overflow.
    result.refusal = DiagramRefusal::kDamagedImage;
  } else {
    DiagramRecognizer recognizer;
    result.refusal =
        recognizer.Recognize(static_cast<int>(image.width), static_cast<int>(image.height), image.pixels.data());
    if (result.Recognized()) result.board = recognizer.Board();
  }
  return result;
}

DiagramRefusal DiagramRecognizer::Recognize(int width, int height, const uint32_t* pixels) noexcept {
  m_board.fill(0);
  m_left = m_top = m_right = m_bottom = -1;
  m_boardWidth = m_boardHeight = 0;
  if (pixels == nullptr || width < 1 || height < 1) return DiagramRefusal::kEmptyImage;
  if (width > kMaxDiagramSide || height > kMaxDiagramSide) return DiagramRefusal::kTooLarge;
  m_width = width;
  m_height = height;

  // Grey copy: the mean of blue, green and red.
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  try {
    m_grey.assign(count, 0);
  } catch (const std::bad_alloc&) {
    m_grey.clear();
    m_width = m_height = 0;
    return DiagramRefusal::kOutOfMemory;
  }
  for (size_t i = 0; i < count; ++i) {
    const uint32_t p = pixels[i];
    m_grey[i] = static_cast<uint8_t>(((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) / 3);
  }

  ChooseLightThreshold();

  for (int x = 0; x < m_width && m_left < 0; ++x)
    if (ColumnCrossesBoard(x)) m_left = x;
  for (int x = m_width - 1; x >= 0 && m_right < 0; --x)
    if (ColumnCrossesBoard(x)) m_right = x;
  for (int y = 0; y < m_height && m_top < 0; ++y)
    if (RowCrossesBoard(y)) m_top = y;
  for (int y = m_height - 1; y >= 0 && m_bottom < 0; --y)
    if (RowCrossesBoard(y)) m_bottom = y;
  if (m_left < 0 || m_right < 0 || m_top < 0 || m_bottom < 0) return DiagramRefusal::kNoBoard;
  m_boardWidth = m_right - m_left + 1;
  m_boardHeight = m_bottom - m_top + 1;
  // A board with fewer than one pixel per square has nothing to measure; the
  // edges of such a "board" are noise.
  if (m_boardWidth < 8 || m_boardHeight < 8) return DiagramRefusal::kNoBoard;

  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      SquareRect square;
      square.left = m_left + m_boardWidth * file / 8;
      square.right = m_left + m_boardWidth * (file + 1) / 8 - 1;
      square.top = m_top + m_boardHeight * (7 - rank) / 8;
      square.bottom = m_top + m_boardHeight * (8 - rank) / 8 - 1;
      m_board[MakeSquare(file, rank)] = ClassifySquare(square, file, rank);
    }
  }
  return DiagramRefusal::kNone;
}

// Looks at a sample of the grey values and lowers or raises the light
// threshold to the brightness of the picture's background.
void DiagramRecognizer::ChooseLightThreshold() {
  int64_t bins[16] = {};
  const size_t count = m_grey.size();
  for (size_t i = 0; i < count; i += 4) ++bins[m_grey[i] / 16];
  const int64_t samples = static_cast<int64_t>((count - 1) / 4 + 1);
  if (bins[15] > samples / 4) {
    lightThreshold = 240;
    return;
  }
  int64_t above = bins[15];
  for (int n = 14; n >= 0; --n) {
    if (above > samples / 4 && bins[n] > bins[n + 1] && bins[n] - bins[n + 1] > samples / 100) {
      int k = (n + 1) * 16;
      if (k < 180 && bins[n] > samples / 4) k += 16;
      lightThreshold = static_cast<uint8_t>(k);
      return;
    }
    above += bins[n];
  }
}

bool DiagramRecognizer::ColumnCrossesBoard(int x) const { return CrossesBoard(x, true); }
bool DiagramRecognizer::RowCrossesBoard(int y) const { return CrossesBoard(y, false); }

// Splits the column (row) into runs of light (above the threshold) and other
// pixels; eight long runs, at least four of each kind, are eight squares.
bool DiagramRecognizer::CrossesBoard(int fixed, bool column) const {
  const int length = column ? m_height : m_width;
  if (fixed < 0 || fixed >= (column ? m_width : m_height) || length < 1) return false;
  const int minRun = std::max(std::min(length / 8, 12), length / 16);
  int runs = 0, lightRuns = 0, otherRuns = 0;
  int runStart = 0;
  bool runLight = false;
  for (int i = 0; i <= length; ++i) {
    bool light = false;
    if (i < length) light = (column ? Grey(fixed, i) : Grey(i, fixed)) > lightThreshold;
    if (i == 0) {
      runLight = light;
      continue;
    }
    if (i < length && light == runLight) continue;
    if (i - runStart >= minRun) {
      ++runs;
      ++(runLight ? lightRuns : otherRuns);
    }
    runStart = i;
    runLight = light;
  }
  return runs >= 8 && lightRuns >= 4 && otherRuns >= 4;
}

// Scans the row from one side (step 1 from the left, -1 from the right): the
// first dark pixel, or the first light pixel after a non-light one, is the
// outline. A dark outline one or two pixels thick is stepped over for the
// inner edge. Without an edge raw and inner stay at -1.
DiagramRecognizer::EdgeScan DiagramRecognizer::ScanFromSide(int x0, int y, int w, int step) const {
  EdgeScan scan;
  bool previousLight = true;
  for (int x = step > 0 ? 0 : w - 1; x >= 0 && x < w; x += step) {
    const uint8_t g = Grey(x0 + x, y);
    if (IsDark(g)) {
      const int beyond = x + 2 * step;
      const bool twoPixelOutline =
          beyond >= 0 && beyond < w && !IsLight(Grey(x0 + x + step, y)) && IsLight(Grey(x0 + beyond, y));
      scan.found = true;
      scan.raw = x;
      scan.inner = twoPixelOutline ? beyond : x + step;
      return scan;
    }
    const bool light = IsLight(g);
    if (light && !previousLight) {
      scan.found = true;
      scan.raw = scan.inner = x;
      return scan;
    }
    previousLight = light;
  }
  return scan;
}

DiagramRecognizer::EdgeScan DiagramRecognizer::ScanLeft(int x0, int y, int w) const { return ScanFromSide(x0, y, w, 1); }
DiagramRecognizer::EdgeScan DiagramRecognizer::ScanRight(int x0, int y, int w) const { return ScanFromSide(x0, y, w, -1); }

SilhouetteMeasures DiagramRecognizer::MeasureSilhouette(const SquareRect& square) const {
  SilhouetteMeasures s;
  // The interior, clipped to the picture.
  const int x0 = std::max(square.left + 1, 0);
  const int x1 = std::min(square.right - 1, m_width - 1);
  const int y0 = std::max(square.top + 1, 0);
  const int y1 = std::min(square.bottom - 1, m_height - 1);
  const int w = x1 - x0 + 1;
  const int h = y1 - y0 + 1;
  if (w < 1 || h < 1 || m_grey.empty()) return s;
  s.w = w;

  int top = -1, bottom = -1;
  for (int y = 0; y < h; ++y) {
    if (ScanLeft(x0, y0 + y, w).found) {
      if (top < 0) top = y;
      bottom = y;
    }
  }
  if (top < 0) return s;
  s.height = bottom - top + 1;

  // Base: wide rows from the bottom. The last right edge seen here serves as
  // the right end of the waist and the top measurements.
  int r0 = -1;
  for (int y = bottom; y >= top; --y) {
    const EdgeScan left = ScanLeft(x0, y0 + y, w);
    if (!left.found) break;
    const EdgeScan right = ScanRight(x0, y0 + y, w);
    r0 = right.raw;
    if (right.inner - left.inner + 1 < 2 * w / 3) break;
    ++s.base;
  }

  for (int y = top; y <= bottom; ++y) {
    const EdgeScan left = ScanLeft(x0, y0 + y, w);
    if (!left.found) continue;
    const EdgeScan right = ScanRight(x0, y0 + y, w);
    if (std::abs(left.inner + right.inner - w) >= 6) {
      ++s.asym;
    } else if (left.inner <= right.inner && left.raw < right.raw) {
      break;
    }
  }

  if (top < bottom) {
    const int mid = (top + bottom) / 2;
    const int band = h / 12;
    for (int y = std::max(mid - band, 0); y <= std::min(mid + band, h - 1); ++y) {
      const EdgeScan left = ScanLeft(x0, y0 + y, w);
      if (left.found) s.waist = std::max(s.waist, r0 - left.raw + 1);
    }
    const int topEnd = std::min(bottom, top + ((m_boardHeight / 8) * 16) / 100);
    const int wide = ((m_boardWidth / 8) * 3) / 4;
    for (int y = top; y <= topEnd && !s.wideTop; ++y) {
      const EdgeScan left = ScanLeft(x0, y0 + y, w);
      if (left.found && r0 - left.raw + 1 >= wide) s.wideTop = true;
    }
  }

  bool allThin = true, allNarrow = true;
  bool anySpan = false;
  int64_t spanSum = 0;
  for (int y = top; y <= bottom; ++y) {
    const EdgeScan left = ScanLeft(x0, y0 + y, w);
    if (!left.found) continue;
    ++s.rows;
    const EdgeScan right = ScanRight(x0, y0 + y, w);
    int span = 1;
    if (left.inner < right.inner) {
      span = right.raw - left.raw + 1;
      allThin = allThin && w > 34 && span < 5;
      allNarrow = allNarrow && span <= w / 4;
      if (y > top + 1 && y < bottom - 1) {
        s.total += right.inner - left.inner + 1;
        int changes = 0;
        for (int x = left.inner; x <= right.inner; ++x) {
          const uint8_t g = Grey(x0 + x, y0 + y);
          if (IsLight(g)) {
            ++s.light;
          } else if (!IsDark(g)) {
            ++s.grey;
          }
          if (x > left.inner && x < right.inner) {
            const uint8_t before = Grey(x0 + x - 1, y0 + y);
            if ((IsDark(g) && IsLight(before)) || (IsLight(g) && IsDark(before))) ++changes;
          }
        }
        if (changes > 1) ++s.striped;
      }
    }
    if (allThin) ++s.thin;
    if (allNarrow) ++s.narrow;
    s.maxSpan = anySpan ? std::max(s.maxSpan, span) : span;
    s.minSpan = anySpan ? std::min(s.minSpan, span) : span;
    anySpan = true;
    spanSum += span;
  }
  s.meanSpan = s.rows > 0 ? static_cast<int>(spanSum / s.rows) : 0;
  return s;
}

FigureCode DiagramRecognizer::ClassifySquare(const SquareRect& square, int file, int rank) const {
  const SilhouetteMeasures s = MeasureSilhouette(square);
  if (s.rows < 3) return 0;
  const int w = s.w;
  const int64_t dark = s.total - s.grey - s.light;
  const uint64_t threshold = s.height > 0 ? static_cast<uint64_t>(s.total) / (2 * static_cast<uint64_t>(s.height)) : 0;
  const FigureCode colour = s.light < dark ? BLACK : WHITE;
  const int64_t fewer = std::min(s.light, dark);
  // "Solid": little of the minor colour and of grey inside the outline.
  const bool solid = s.striped < 3 && fewer + s.grey >= 0 && static_cast<uint64_t>(fewer + s.grey) <= threshold;
  const bool wideWaist = s.waist > w / 2;

  if (s.asym > 1 && wideWaist) return colour | KNIGHT;
  if (s.narrow > 2 && !solid && s.base > 1) return colour | BISHOP;
  if (rank >= 1 && rank <= 6 && s.narrow > 2 && solid) return colour | PAWN;
  if (s.striped > 2 || !solid) {
    if (wideWaist && (s.thin > 2 || (s.narrow > 2 && s.waist >= 3 * w / 4))) return colour | KING;
  }
  if (wideWaist && (s.wideTop || s.meanSpan >= 6 * w / 10)) {
    if (((file + rank) & 1) != 0) return colour | QUEEN;
    return (dark >= (10 * s.light) / 6 && dark >= s.light + s.grey) ? BLACK_QUEEN : WHITE_QUEEN;
  }
  if (s.narrow < 3 && !wideWaist) return colour | ROOK;
  return (rank == 0 || rank == 7) ? colour | BISHOP : colour | PAWN;
}
