// Recognition of a chess diagram in a picture: finds the board, cuts it into
// 64 squares and decides for each square whether it is empty or which man of
// which colour stands on it. Works on a grey copy of the picture with a light
// and a dark threshold and a few measurements of each man's silhouette; it
// knows nothing of piece fonts. Plain C++, no window system.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/position/chess_types.h"

// A picture as it comes from outside: width × height pixels, rows top to
// bottom, pixel (x, y) at y × width + x. A pixel is 0xAARRGGBB (blue in the
// low byte); the top byte is never read. Nothing here is trusted: the
// recognizer checks the sizes against the pixel count before reading.
struct DiagramImage {
  int64_t width = 0;
  int64_t height = 0;
  std::vector<uint32_t> pixels;
};

// The largest width and height the recognizer takes: its coordinates are
// signed 16-bit numbers.
constexpr int64_t kMaxDiagramSide = 32767;

// Why a picture gave no position.
enum class DiagramRefusal {
  kNone,           // recognized
  kEmptyImage,     // no pixels at all (zero width or height)
  kDamagedImage,   // sizes that do not match the pixel data
  kTooLarge,       // wider or higher than kMaxDiagramSide
  kNoBoard,        // no board of eight by eight squares found
  kOutOfMemory,    // the grey copy could not be made
  kUnsupported,    // a picture format that cannot be turned into pixels
};

// The board found: 64 FigureCode bytes indexed by Square (a1 = 0), 0 empty.
using DiagramBoard = std::array<FigureCode, 64>;

struct DiagramRecognition {
  DiagramRefusal refusal = DiagramRefusal::kNone;
  DiagramBoard board{};
  bool Recognized() const { return refusal == DiagramRefusal::kNone; }
};

// The text shown for a refusal, in the current interface language (empty for
// kNone).
std::wstring DiagramRefusalText(DiagramRefusal refusal);

// Checks the picture and recognizes it with the usual thresholds (light 210,
// dark 96). Never throws.
DiagramRecognition RecognizeDiagramImage(const DiagramImage& image) noexcept;

// A rectangle of the grey image, both ends included.
struct SquareRect {
  int left = 0, top = 0, right = -1, bottom = -1;
};

// Shape measurements of the man on one square; counts are of pixel rows of
// the square's interior (the rectangle less its border pixels).
struct SilhouetteMeasures {
  int rows = 0;       // rows with an outline
  int w = 0;          // interior width
  int height = 0;     // bottom outline row - top outline row + 1
  int meanSpan = 0;   // span sum / rows
  int maxSpan = 0, minSpan = 0;
  bool wideTop = false;  // a row near the top reaches 3/4 of a square's width
  int striped = 0;    // interior rows with more than one dark/light change
  int narrow = 0;     // rows from the top with outer span <= w / 4
  int thin = 0;       // rows from the top with outer span < 5 (w > 34)
  int base = 0;       // rows from the bottom with inner span >= 2w / 3
  int waist = 0;      // widest row across the middle band
  int64_t total = 0;  // sum of the inner spans of the interior rows
  int64_t light = 0, grey = 0;
  int asym = 0;       // rows from the top off the square's centre line
};

class DiagramRecognizer {
 public:
  // Thresholds: a pixel is light at or above lightThreshold (in the board
  // search: above it), dark below darkThreshold, grey in between.
  uint8_t lightThreshold = 210;
  uint8_t darkThreshold = 96;

  // Recognizes a picture of width × height pixels (rows top to bottom,
  // 0xAARRGGBB). The caller guarantees 1 <= width, height <= kMaxDiagramSide
  // and width × height pixels; RecognizeDiagramImage checks that. Returns
  // kNone and fills Board(), or the refusal.
  DiagramRefusal Recognize(int width, int height, const uint32_t* pixels) noexcept;

  const DiagramBoard& Board() const { return m_board; }
  int BoardLeft() const { return m_left; }
  int BoardTop() const { return m_top; }
  int BoardRight() const { return m_right; }
  int BoardBottom() const { return m_bottom; }

  // Board search: does column x (row y) cross eight alternating squares?
  bool ColumnCrossesBoard(int x) const;
  bool RowCrossesBoard(int y) const;
  SilhouetteMeasures MeasureSilhouette(const SquareRect& square) const;
  // file and rank 0 to 7; rank 0 is the bottom row of the picture.
  FigureCode ClassifySquare(const SquareRect& square, int file, int rank) const;

 private:
  struct EdgeScan {
    bool found = false;
    int raw = -1, inner = -1;
  };
  uint8_t Grey(int x, int y) const { return m_grey[static_cast<size_t>(y) * m_width + x]; }
  bool IsLight(uint8_t g) const { return g >= lightThreshold; }
  bool IsDark(uint8_t g) const { return g < darkThreshold; }
  void ChooseLightThreshold();
  bool CrossesBoard(int fixed, bool column) const;
  // Scans of one interior row: x0 is the interior's left column, w its width.
  EdgeScan ScanFromSide(int x0, int y, int w, int step) const;
  EdgeScan ScanLeft(int x0, int y, int w) const;
  EdgeScan ScanRight(int x0, int y, int w) const;

  int m_width = 0, m_height = 0;
  std::vector<uint8_t> m_grey;
  int m_left = -1, m_top = -1, m_right = -1, m_bottom = -1;
  int m_boardWidth = 0, m_boardHeight = 0;
  DiagramBoard m_board{};
};
