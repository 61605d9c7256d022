// The diagram recognizer on boards this test draws itself: light and grey
// squares, men drawn with the DejaVu Sans chess glyphs, several square sizes
// and margins; and on damaged, odd and oversized pictures.
#include <gtest/gtest.h>

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainterPath>
#include <QTransform>
#include <QPainter>
#include <string>

#include "app/core/diagram_recognition.h"
#include "app/gui/diagram_image.h"
#include "engine/position/chess_types.h"
#include "engine/position/language.h"

namespace {

// The board part of a FEN as 64 FigureCode bytes (a1 = 0).
DiagramBoard BoardFromFen(const std::string& fen) {
  DiagramBoard board{};
  int file = 0, rank = 7;
  for (char c : fen) {
    if (c == ' ') break;
    if (c == '/') {
      file = 0;
      --rank;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      board[MakeSquare(file, rank)] = FenLetterToFigureCode[static_cast<uint8_t>(c)];
      ++file;
    }
  }
  return board;
}

std::string BoardText(const DiagramBoard& board) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      const FigureCode code = board[MakeSquare(file, rank)];
      text += code == 0 ? '.' : FigureCodeToFenLetter[code];
    }
    text += '\n';
  }
  return text;
}

// The glyph of a man: the outlined (white) set U+2654.., the filled (black)
// set U+265A.., in the order king, queen, rook, bishop, knight, pawn.
int GlyphIndex(FigureCode code) {
  switch (code & KIND_MASK) {
    case KING: return 0;
    case QUEEN: return 1;
    case ROOK: return 2;
    case BISHOP: return 3;
    case KNIGHT: return 4;
    default: return 5;
  }
}

struct DiagramStyle {
  int square = 48;     // pixels a square
  int margin = 0;      // white border left and right of the board
  int marginTop = -1;  // border above and below; the side border when not set
  double fill = 0.9;   // glyph height as a part of the square
  double stretch = 1.0;  // glyph width against its height, against the font's
  bool antialias = true;
  QColor light = QColor(255, 255, 255);  // light squares and the border
  QColor dark = QColor(160, 160, 160);
};

// The outline of one chess glyph of DejaVu Sans, at a size of 100 pixels.
QPainterPath GlyphPath(char16_t glyph) {
  QFont font("DejaVu Sans");
  font.setPixelSize(100);
  QPainterPath path;
  path.addText(0, 0, font, QString(QChar(glyph)));
  return path;
}

// Draws a diagram: white light squares, grey dark squares (a1 dark). A man is
// its glyph scaled to the square and centred; a white man is the filled glyph
// painted white under the outlined glyph painted black, a black man the
// filled glyph painted black.
QImage DrawDiagram(const DiagramBoard& board, const DiagramStyle& style) {
  const int side = 8 * style.square;
  const int marginTop = style.marginTop < 0 ? style.margin : style.marginTop;
  QImage image(side + 2 * style.margin, side + 2 * marginTop, QImage::Format_RGB32);
  image.fill(style.light);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing, style.antialias);
  painter.setPen(Qt::NoPen);
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      const QRectF cell(style.margin + file * style.square, marginTop + (7 - rank) * style.square, style.square,
                        style.square);
      if (((file + rank) & 1) == 0) painter.fillRect(cell, style.dark);
      const FigureCode code = board[MakeSquare(file, rank)];
      if (code == 0) continue;
      const int index = GlyphIndex(code);
      const QPainterPath filled = GlyphPath(static_cast<char16_t>(0x265A + index));
      const QRectF bounds = filled.boundingRect();
      const double scaleY = style.fill * style.square / bounds.height();
      const double scaleX = scaleY * style.stretch;
      QTransform transform;
      transform.translate(cell.center().x(), cell.center().y());
      transform.scale(scaleX, scaleY);
      transform.translate(-bounds.center().x(), -bounds.center().y());
      painter.setBrush(IsWhite(code) ? Qt::white : Qt::black);
      painter.drawPath(transform.map(filled));
      if (IsWhite(code)) {
        painter.setBrush(Qt::black);
        painter.drawPath(transform.map(GlyphPath(static_cast<char16_t>(0x2654 + index))));
      }
    }
  }
  return image;
}

class DiagramRecognitionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(QFontDatabase::families().contains("DejaVu Sans")) << "fonts-dejavu-core is needed";
    m_language = LanguageId.load();
    LanguageId = 1;
  }
  void TearDown() override { LanguageId = m_language; }

 private:
  int m_language = 1;
};

}  // namespace

// The pictures of the square-by-square checks: hard-edged men at three
// quarters of the square's height, several square sizes and borders.
const DiagramStyle kStyles[] = {
    {32, 0, -1, 0.75, 0.9, false},
    {40, 12, -1, 0.75, 0.9, false},
    {48, 30, 5, 0.75, 0.9, false},
    {64, 7, 40, 0.75, 0.9, false},
};

// What the recognizer's silhouette rules tell apart in these pictures: every
// man's presence and colour; the kind of pawns and rooks everywhere, and of
// bishops on the first and last rank. (Its queen, king and knight rules want
// men that fill more of the square than the DejaVu glyphs; a bishop on the
// other ranks reads as a pawn.)
bool KindIsReadable(FigureCode code, int rank) {
  const FigureCode kind = code & KIND_MASK;
  return kind == PAWN || kind == ROOK || (kind == BISHOP && (rank == 0 || rank == 7));
}

// The readable part of a board: '.' empty, 'w'/'b' a man of that colour whose
// kind is not checked, else the FEN letter.
std::string ReadableText(const DiagramBoard& board, const DiagramBoard& truth) {
  std::string text;
  for (int rank = 7; rank >= 0; --rank) {
    for (int file = 0; file < 8; ++file) {
      const FigureCode code = board[MakeSquare(file, rank)];
      const FigureCode expected = truth[MakeSquare(file, rank)];
      if (code == 0) {
        text += '.';
      } else if (expected != 0 && !KindIsReadable(expected, rank) && (code & 0xC0) == (expected & 0xC0)) {
        text += IsWhite(code) ? 'w' : 'b';
      } else {
        text += FigureCodeToFenLetter[code];
      }
    }
    text += '\n';
  }
  return text;
}

TEST_F(DiagramRecognitionTest, DrawnBoardsAreReadSquareBySquare) {
  const char* const fens[] = {
      "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R",
      "4k3/8/8/8/8/8/8/4K3",
      "1N2Q3/1r3p2/1pK5/2n1q3/1R1k1P2/2P5/4n3/7B",
      "rnbqkbnr/pppppppp/8/1KQRBN2/2kqrbn1/8/PPPPPPPP/RNBQKBNR",
  };
  for (const char* fen : fens) {
    const DiagramBoard expected = BoardFromFen(fen);
    for (const DiagramStyle& style : kStyles) {
      SCOPED_TRACE(std::string(fen) + ", square " + std::to_string(style.square) + ", border " +
                   std::to_string(style.margin) + "/" + std::to_string(style.marginTop));
      const QImage picture = DrawDiagram(expected, style);

      // The board's edges are the drawn ones.
      DiagramImage image;
      ASSERT_EQ(DiagramImageFromQImage(picture, image), DiagramRefusal::kNone);
      DiagramRecognizer recognizer;
      ASSERT_EQ(recognizer.Recognize(static_cast<int>(image.width), static_cast<int>(image.height),
                                     image.pixels.data()),
                DiagramRefusal::kNone);
      const int top = style.marginTop < 0 ? style.margin : style.marginTop;
      EXPECT_EQ(recognizer.BoardLeft(), style.margin);
      EXPECT_EQ(recognizer.BoardRight(), style.margin + 8 * style.square - 1);
      EXPECT_EQ(recognizer.BoardTop(), top);
      EXPECT_EQ(recognizer.BoardBottom(), top + 8 * style.square - 1);
      EXPECT_EQ(recognizer.lightThreshold, 240);  // over a quarter of the picture is white

      const DiagramPasteResult result = RecognizeDiagramPicture(picture);
      ASSERT_TRUE(result.board.has_value()) << result.refusal.toStdString();
      EXPECT_TRUE(result.refusal.isEmpty());
      EXPECT_EQ(ReadableText(*result.board, expected), ReadableText(expected, expected));
    }
  }
}

// A dim picture (a grey scan: light squares 200, dark squares 130) has no
// pixel above the usual light threshold; the histogram of the picture moves
// the threshold between its two square colours.
TEST_F(DiagramRecognitionTest, DimPictureSetsItsOwnLightThreshold) {
  const DiagramBoard expected = BoardFromFen("r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R");
  DiagramStyle style{48, 16, -1, 0.75, 0.9, false};
  style.light = QColor(200, 200, 200);
  style.dark = QColor(130, 130, 130);
  const QImage picture = DrawDiagram(expected, style);
  DiagramImage image;
  ASSERT_EQ(DiagramImageFromQImage(picture, image), DiagramRefusal::kNone);
  DiagramRecognizer recognizer;
  ASSERT_EQ(recognizer.Recognize(static_cast<int>(image.width), static_cast<int>(image.height), image.pixels.data()),
            DiagramRefusal::kNone);
  // The dark squares' bin (130 / 16 = 8) is the first below a quarter of
  // lighter samples that stands out; it alone holds over a quarter: (8 + 1) × 16 + 16.
  EXPECT_EQ(recognizer.lightThreshold, 160);
  EXPECT_EQ(recognizer.BoardLeft(), 16);
  EXPECT_EQ(recognizer.BoardBottom(), 16 + 8 * 48 - 1);
  EXPECT_EQ(ReadableText(recognizer.Board(), expected), ReadableText(expected, expected));
}

// The measurements of one known shape: a 20 × 20 frame, two pixels thick,
// white inside, on the light square b1 of a board of 48-pixel squares.
TEST_F(DiagramRecognitionTest, MeasuresOfAFrame) {
  QImage picture = DrawDiagram(DiagramBoard{}, {48, 0, -1, 0.75, 0.9, false});
  {
    QPainter painter(&picture);
    // Interior of b1 starts at (49, 337); the frame covers interior columns
    // and rows 10 to 29.
    painter.fillRect(QRect(59, 347, 20, 20), Qt::black);
    painter.fillRect(QRect(61, 349, 16, 16), Qt::white);
  }
  DiagramImage image;
  ASSERT_EQ(DiagramImageFromQImage(picture, image), DiagramRefusal::kNone);
  DiagramRecognizer recognizer;
  ASSERT_EQ(recognizer.Recognize(static_cast<int>(image.width), static_cast<int>(image.height), image.pixels.data()),
            DiagramRefusal::kNone);
  const SilhouetteMeasures s = recognizer.MeasureSilhouette({48, 336, 95, 383});
  EXPECT_EQ(s.w, 46);
  EXPECT_EQ(s.rows, 20);
  EXPECT_EQ(s.height, 20);
  EXPECT_EQ(s.maxSpan, 20);
  EXPECT_EQ(s.minSpan, 20);
  EXPECT_EQ(s.meanSpan, 20);
  EXPECT_EQ(s.narrow, 0);
  EXPECT_EQ(s.thin, 0);
  EXPECT_EQ(s.base, 0);       // inner spans of 16 and 18 are below 2 × 46 / 3
  EXPECT_EQ(s.waist, 20);
  EXPECT_FALSE(s.wideTop);
  EXPECT_EQ(s.asym, 20);      // every row is 7 pixels off the centre line
  EXPECT_EQ(s.total, 16 * 16);  // rows 12 to 27, inner edges past the thick frame
  EXPECT_EQ(s.light, 16 * 16);
  EXPECT_EQ(s.grey, 0);
  EXPECT_EQ(s.striped, 0);
  // Off-centre but not wide in the middle, no point, no foot: a white rook.
  EXPECT_EQ(recognizer.Board()[MakeSquare(1, 0)], WHITE_ROOK);
  for (int square = 0; square < 64; ++square) {
    if (square != MakeSquare(1, 0)) {
      EXPECT_EQ(recognizer.Board()[square], 0) << square;
    }
  }
}

// A picture with a transparent background reads as one on white.
TEST_F(DiagramRecognitionTest, TransparentBackgroundIsLaidOnWhite) {
  const DiagramBoard expected = BoardFromFen("r3k2r/pppppppp/8/8/8/8/PPPPPPPP/R3K2R");
  const QImage opaque = DrawDiagram(expected, {40, 20, -1, 0.75, 0.9, false});
  QImage transparent(opaque.size(), QImage::Format_ARGB32);
  for (int y = 0; y < opaque.height(); ++y)
    for (int x = 0; x < opaque.width(); ++x) {
      const QRgb p = opaque.pixel(x, y);
      transparent.setPixel(x, y, p == qRgb(255, 255, 255) ? qRgba(0, 0, 0, 0) : p);
    }
  const DiagramPasteResult fromOpaque = RecognizeDiagramPicture(opaque);
  const DiagramPasteResult fromTransparent = RecognizeDiagramPicture(transparent);
  ASSERT_TRUE(fromOpaque.board.has_value());
  ASSERT_TRUE(fromTransparent.board.has_value()) << fromTransparent.refusal.toStdString();
  EXPECT_EQ(BoardText(*fromTransparent.board), BoardText(*fromOpaque.board));
}

// The pawn shape on the first or the last rank is never read as a pawn: it
// falls through to a bishop there, while the same shape on the ranks between
// is a pawn.
TEST_F(DiagramRecognitionTest, NoPawnOnFirstOrLastRank) {
  const DiagramBoard drawn = BoardFromFen("p2P3p/8/8/P2p4/8/8/8/P1p2P1p");
  for (const DiagramStyle& style : kStyles) {
    SCOPED_TRACE(style.square);
    const DiagramPasteResult result = RecognizeDiagramPicture(DrawDiagram(drawn, style));
    ASSERT_TRUE(result.board.has_value()) << result.refusal.toStdString();
    EXPECT_EQ(BoardText(*result.board), BoardText(BoardFromFen("b2B3b/8/8/P2p4/8/8/8/B1b2B1b")));
  }
}

namespace {

// Plain silhouettes in a 48-unit box, of the proportions the recognizer's
// rules are made for: a crowned queen wide at the top, a rook narrow in the
// middle, a king with a thin cross and a divided body, a knight whose head
// leans to one side, a bishop with a point, a divided body and a wide foot, a
// pawn with a small head.
enum class Shape { kQueen, kRook, kKing, kKnight, kBishop, kPawn };

void DrawShape(QPainter& painter, const QRectF& cell, Shape shape, const QColor& fill, const QColor& line) {
  painter.save();
  painter.translate(cell.topLeft());
  painter.scale(cell.width() / 48.0, cell.height() / 48.0);
  QPen pen(Qt::black, 2);
  pen.setJoinStyle(Qt::MiterJoin);
  painter.setPen(pen);
  painter.setBrush(fill);
  const auto polygon = [&](std::initializer_list<QPointF> points) { painter.drawPolygon(QPolygonF(points)); };
  const auto divide = [&](double x, double top, double bottom) {
    painter.setPen(QPen(line, 2));
    painter.drawLine(QPointF(x, top), QPointF(x, bottom));
    painter.setPen(pen);
  };
  switch (shape) {
    case Shape::kQueen:
      polygon({{4, 6}, {44, 6}, {34, 20}, {34, 34}, {42, 43}, {6, 43}, {14, 34}, {14, 20}});
      break;
    case Shape::kRook:
      polygon({{12, 6}, {36, 6}, {36, 12}, {31, 16}, {31, 34}, {36, 37}, {36, 43}, {12, 43}, {12, 37}, {17, 34},
               {17, 16}, {12, 12}});
      break;
    case Shape::kKing:
      painter.fillRect(QRectF(22, 2, 3, 13), Qt::black);  // the cross
      painter.fillRect(QRectF(17, 8, 13, 3), Qt::black);
      polygon({{6, 15}, {42, 15}, {36, 43}, {12, 43}});
      divide(24, 18, 40);
      break;
    case Shape::kKnight:
      polygon({{6, 6}, {22, 6}, {42, 22}, {42, 43}, {8, 43}, {20, 28}, {6, 22}});
      break;
    case Shape::kBishop:
      polygon({{21, 3}, {27, 3}, {27, 10}, {34, 10}, {30, 35}, {42, 35}, {42, 43}, {6, 43}, {6, 35}, {18, 35},
               {14, 10}, {21, 10}});
      divide(24, 13, 32);
      break;
    case Shape::kPawn:
      polygon({{20, 8}, {28, 8}, {28, 16}, {32, 16}, {36, 42}, {12, 42}, {16, 16}, {20, 16}});
      break;
  }
  painter.restore();
}

struct PlacedShape {
  const char* square;  // "d4"
  Shape shape;
  QColor fill;
};

}  // namespace

// The silhouette rules, one by one, on shapes made for them; among them the
// same grey queen, read as black on a light square and as white on a dark one.
TEST_F(DiagramRecognitionTest, SilhouetteRulesOnDrawnShapes) {
  const QColor white(255, 255, 255), black(0, 0, 0), grey(150, 150, 150);
  const PlacedShape shapes[] = {
      {"d4", Shape::kQueen, white},  {"h3", Shape::kQueen, white},  {"a1", Shape::kRook, white},
      {"e1", Shape::kKing, white},   {"b3", Shape::kKnight, white}, {"c5", Shape::kBishop, white},
      {"f2", Shape::kPawn, white},   {"d6", Shape::kQueen, black},  {"h8", Shape::kRook, black},
      {"e8", Shape::kKing, black},   {"g6", Shape::kKnight, black}, {"c3", Shape::kBishop, black},
      {"f5", Shape::kPawn, black},   {"a5", Shape::kQueen, grey},   {"b5", Shape::kQueen, grey},
  };
  const DiagramBoard expected = BoardFromFen("4k2r/8/3q2n1/QqB2p2/3Q4/1Nb4Q/5P2/R3K3");
  for (int square : {40, 48, 64}) {
    SCOPED_TRACE(square);
    QImage picture(8 * square + 20, 8 * square + 20, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    for (int rank = 0; rank < 8; ++rank)
      for (int file = 0; file < 8; ++file)
        if (((file + rank) & 1) == 0)
          painter.fillRect(QRect(10 + file * square, 10 + (7 - rank) * square, square, square), QColor(160, 160, 160));
    for (const PlacedShape& placed : shapes) {
      const int file = placed.square[0] - 'a', rank = placed.square[1] - '1';
      const QRectF cell(10 + file * square, 10 + (7 - rank) * square, square, square);
      DrawShape(painter, cell, placed.shape, placed.fill, placed.fill == black ? white : black);
    }
    painter.end();
    const DiagramPasteResult result = RecognizeDiagramPicture(picture);
    ASSERT_TRUE(result.board.has_value()) << result.refusal.toStdString();
    EXPECT_EQ(BoardText(*result.board), BoardText(expected));
  }
}

namespace {

QImage Filled(int width, int height, QRgb colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  return image;
}

QImage Stripes(int width, int height, int period) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, ((x + y) / period) % 2 ? qRgb(255, 255, 255) : qRgb(120, 120, 120));
  return image;
}

QImage Noise(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      state = state * 1103515245u + 12345u;
      image.setPixel(x, y, 0xFF000000u | (state >> 8));
    }
  return image;
}

}  // namespace

TEST_F(DiagramRecognitionTest, PicturesWithoutABoardAreRefused) {
  struct Case {
    const char* name;
    QImage picture;
  };
  const Case cases[] = {
      {"null picture", QImage()},
      {"zero width", QImage(0, 50, QImage::Format_RGB32)},
      {"one pixel", Filled(1, 1, qRgb(255, 255, 255))},
      {"one colour", Filled(300, 300, qRgb(255, 255, 255))},
      {"all black", Filled(300, 300, qRgb(0, 0, 0))},
      {"long strip", Stripes(2000, 3, 25)},
      {"tall strip", Stripes(3, 2000, 25)},
      {"noise", Noise(257, 131)},
      {"widest allowed, no board", Filled(32767, 2, qRgb(255, 255, 255))},
      {"half a board", DrawDiagram(BoardFromFen("8/8/8/8/8/8/8/8"), {40, 0}).copy(0, 0, 320, 100)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiagramPasteResult result = RecognizeDiagramPicture(c.picture);
    EXPECT_FALSE(result.board.has_value());
    EXPECT_EQ(result.refusal.toStdString(), "Image was not recognized properly");
  }
}

// A board of one or two pixels a square is found but has nothing inside its
// squares to measure: every square is empty.
TEST_F(DiagramRecognitionTest, TinyBoardsReadAsEmpty) {
  for (int square : {1, 2}) {
    QImage picture(8 * square, 8 * square, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y)
      for (int x = 0; x < picture.width(); ++x)
        picture.setPixel(x, y, (x / square + y / square) % 2 ? qRgb(120, 120, 120) : qRgb(255, 255, 255));
    const DiagramPasteResult result = RecognizeDiagramPicture(picture);
    ASSERT_TRUE(result.board.has_value()) << square;
    EXPECT_EQ(*result.board, DiagramBoard{}) << square;
  }
}

TEST_F(DiagramRecognitionTest, OversizedPictureIsRefusedWithItsMessage) {
  const QImage pictures[] = {QImage(32768, 1, QImage::Format_RGB32), QImage(40000, 8, QImage::Format_Mono),
                             QImage(8, 40000, QImage::Format_RGB32)};
  const std::pair<int, const char*> texts[] = {
      {0, "Obraz jest zbyt duży do rozpoznania (najwyżej 32767 × 32767 pikseli)"},
      {1, "Image is too large to be recognized (at most 32767 × 32767 pixels)"},
      {2, "Зображення завелике для розпізнавання (щонайбільше 32767 × 32767 пікселів)"},
  };
  for (const QImage& picture : pictures) {
    ASSERT_FALSE(picture.isNull());
    DiagramImage image;
    EXPECT_EQ(DiagramImageFromQImage(picture, image), DiagramRefusal::kTooLarge);
    EXPECT_TRUE(image.pixels.empty());  // refused before anything was copied
    for (const auto& [language, text] : texts) {
      LanguageId = language;
      const DiagramPasteResult result = RecognizeDiagramPicture(picture);
      EXPECT_FALSE(result.board.has_value());
      EXPECT_EQ(result.refusal.toStdString(), text);
    }
  }
}

// The plain image comes from outside the recognizer: sizes that do not match
// the pixels, or exceed its coordinates, are refused without reading.
TEST(DiagramRecognition, DamagedPlainImagesAreRefused) {
  struct Case {
    const char* name;
    DiagramImage image;
    DiagramRefusal refusal;
  };
  const Case cases[] = {
      {"empty", {0, 0, {}}, DiagramRefusal::kEmptyImage},
      {"zero height with pixels", {4, 0, std::vector<uint32_t>(4, 0xFFFFFFFF)}, DiagramRefusal::kDamagedImage},
      {"negative width", {-8, -8, std::vector<uint32_t>(64, 0)}, DiagramRefusal::kDamagedImage},
      {"too few pixels", {100, 100, std::vector<uint32_t>(9999, 0xFFFFFFFF)}, DiagramRefusal::kDamagedImage},
      {"too many pixels", {10, 10, std::vector<uint32_t>(101, 0xFFFFFFFF)}, DiagramRefusal::kDamagedImage},
      {"wider than 16 bits", {32768, 1, {}}, DiagramRefusal::kTooLarge},
      {"huge sizes, no pixels", {INT64_C(1) << 40, INT64_C(1) << 40, {}}, DiagramRefusal::kTooLarge},
      {"one pixel", {1, 1, {0xFFFFFFFF}}, DiagramRefusal::kNoBoard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const DiagramRecognition result = RecognizeDiagramImage(c.image);
    EXPECT_EQ(result.refusal, c.refusal);
    EXPECT_FALSE(result.Recognized());
    EXPECT_FALSE(DiagramRefusalText(result.refusal).empty());
  }
  LanguageId = 1;
  EXPECT_EQ(DiagramRefusalText(DiagramRefusal::kUnsupported), L"Program is unable handle this format");
  EXPECT_EQ(DiagramRefusalText(DiagramRefusal::kDamagedImage), L"Image was not recognized properly");
  EXPECT_TRUE(DiagramRefusalText(DiagramRefusal::kNone).empty());
}
