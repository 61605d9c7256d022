#include "app/gui/board_view.h"

#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>

#include "app/core/view_state.h"
#include "engine/position/chessboard.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "platform/machine.h"
#include "problems/links.h"
#include "problems/problem.h"

const QColor BoardView::kLightSquare(240, 217, 181);
const QColor BoardView::kDarkSquare(181, 136, 99);
const QColor BoardView::kWhiteMan(255, 255, 255);
const QColor BoardView::kBlackMan(0, 0, 0);

namespace {

const QColor kBackground(255, 255, 255);
const QColor kHelpBrush(195, 227, 235);
const QColor kBluePen(0, 0, 242);
const QColor kLightPen(195, 227, 235);
const QColor kButtonFace(225, 236, 246);
const QColor kButtonEdge(90, 120, 160);
const QColor kRegisterCount(0, 128, 0);

const char* Pick(const char* polish, const char* english, const char* ukrainian) {
  switch (LanguageId.load()) {
    case 0: return polish;
    case 2: return ukrainian;
    default: return english;
  }
}

QString SettingHelpText() {
  return QString::fromUtf8(Pick(
      "Tryb ustawiania pozycji\n(użyj narzędzia \"ręka\" - w prawym dolnym rogu szachownicy - aby wyjść z trybu "
      "ustawiania pozycji)\n\nPrzeciągnij tutaj bierki, które chcesz usunąć z szachownicy (możesz też użyć prawego "
      "przycisku myszy)\n\nAby postawić bierkę na szachownicy, przeciągnij ją z prostokąta powyżej (możesz też "
      "kliknąć bierkę powyżej, a potem pole szachownicy, na którym ma stanąć). Możesz też wkleić kod FEN pozycji do "
      "okna programu.\n\nKażdą zmianę można cofnąć (Ctrl+Z) lub powtórzyć (Ctrl+Y)",
      "Position setting mode\n(use the \"hand\" tool - at the bottom right corner of the board - to exit the position "
      "setting mode)\n\nHere drag'n'drop pieces you want to remove from chessboard (alternatively, you can use the "
      "right mouse button to do this)\n\nTo place a piece on the board, drag it onto the board from the rectangle "
      "above (alternatively, you can click on the piece above and then on the square on the board where you want to "
      "place it). Also note that you can paste the FEN code of the position into the program window.\n\nEvery change "
      "can be undone (Cltr+Z) or redone (Ctrl+Y)",
      "Режим розстановки позиції\n(скористайтеся інструментом \"рука\" - у правому нижньому куті дошки - щоб вийти з "
      "режиму розстановки)\n\nПеретягніть сюди фігури, які хочете прибрати з дошки (або скористайтеся правою кнопкою "
      "миші)\n\nЩоб поставити фігуру на дошку, перетягніть її з прямокутника вище (або клацніть фігуру вище, а потім "
      "поле дошки, де вона має стояти). Також можна вставити код FEN позиції у вікно програми.\n\nКожну зміну можна "
      "скасувати (Ctrl+Z) або повторити (Ctrl+Y)"));
}

QString SettingHeading() {
  return QString::fromUtf8(Pick("Tryb ustawiania pozycji", "Position setting mode", "Режим розстановки позиції"));
}

bool IsDrawableMan(FigureCode code) {
  const bool white = (code & WHITE) != 0;
  const bool black = (code & BLACK) != 0;
  if (white == black) return false;
  switch (code & KIND_MASK) {
    case KING: case PAWN: case BISHOP: case ROOK: case QUEEN: case KNIGHT: return true;
    default: return false;
  }
}

// The code drawn on a square: a marked Black pawn is a Black pawn, any other
// marked or invalid code an empty square.
FigureCode DrawnCode(FigureCode code) {
  if ((code & PAWN_BLOCK_MARK) != 0) return code == (BLACK | PAWN_BLOCK_MARK | PAWN) ? BLACK_PAWN : 0;
  return IsDrawableMan(code) ? code : 0;
}

// The chess glyphs of a man's kind: the solid form (U+265A..U+265F) and the
// outline form (U+2654..U+2659) of DejaVu Sans.
QChar SolidGlyph(FigureCode code) {
  switch (code & KIND_MASK) {
    case KING: return QChar(0x265A);
    case QUEEN: return QChar(0x265B);
    case ROOK: return QChar(0x265C);
    case BISHOP: return QChar(0x265D);
    case KNIGHT: return QChar(0x265E);
    default: return QChar(0x265F);
  }
}

QChar OutlineGlyph(FigureCode code) { return QChar(SolidGlyph(code).unicode() - 6); }

// A Black man is its solid glyph in black; a White man is the solid glyph's
// silhouette (every contour filled) in white under the outline glyph in black.
void DrawMan(QPainter& painter, const QRect& cell, FigureCode code) {
  if (code == 0) return;
  QFont font("DejaVu Sans");
  font.setPixelSize(cell.height());
  QPainterPath solid;
  solid.addText(0, 0, font, QString(SolidGlyph(code)));
  const QRectF bounds = solid.boundingRect();
  const QPointF shift(cell.center().x() + 0.5 - bounds.center().x(), cell.center().y() + 0.5 - bounds.center().y());
  solid.translate(shift);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  if ((code & WHITE) != 0) {
    painter.setBrush(BoardView::kWhiteMan);
    for (const QPolygonF& contour : solid.toSubpathPolygons()) painter.drawPolygon(contour);
    QPainterPath outline;
    outline.addText(0, 0, font, QString(OutlineGlyph(code)));
    outline.translate(shift);
    painter.setBrush(BoardView::kBlackMan);
    painter.drawPath(outline);
  } else {
    painter.setBrush(BoardView::kBlackMan);
    painter.drawPath(solid);
  }
  painter.restore();
}

void DrawButtonFace(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(kButtonEdge, 1));
  painter.setBrush(kButtonFace);
  painter.drawRoundedRect(QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
  painter.restore();
}

void DrawTriangle(QPainter& painter, const QPolygon& points, const QColor& colour) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawPolygon(points);
  painter.restore();
}

}  // namespace

QColor BoardView::ThreadCountColour(unsigned perLevel, unsigned levels, unsigned physicalCores,
                                    unsigned logicalProcessors) {
  double total = 1;
  for (unsigned level = 0; level < levels; ++level) total *= perLevel;
  if (total > physicalCores + logicalProcessors) return QColor(255, 0, 0);
  if (total > physicalCores) return QColor(219, 109, 34);
  return QColor(0, 255, 0);
}

BoardView::BoardView(QWidget* parent) : QWidget(parent) {
  setFixedSize(kClientWidth, kClientHeight);
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  setFocusPolicy(Qt::StrongFocus);
}

QRect BoardView::SquareRect(int square, bool rotated) {
  int file = square & 7;
  int rank = square >> 3;
  if (rotated) {
    file = 7 - file;
    rank = 7 - rank;
  }
  return QRect(file * kSquareSize, 380 - rank * kSquareSize, kSquareSize, kSquareSize);
}

void BoardView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const TViewState& view = ViewState();
  const TChessboard* board = view.shownBoard;
  const bool settingMode = view.positionSettingMode && !IsCurrentProblemSolving();
  PaintTitle(painter);
  PaintBoard(painter, board, view.boardViewRotated);
  PaintCoordinates(painter, view.boardViewRotated);
  PaintButtons(painter, board);
  PaintPalette(painter, view.positionSettingMode);
  PaintRightPanel(painter, settingMode);
  PaintStatus(painter);
  if (settingMode) PaintSettingFrame(painter, QRect(0, 30, 400, 400));
}

void BoardView::PaintTitle(QPainter& painter) {
  painter.setPen(kBackground);
  painter.drawRect(0, 0, 639, 29);
  DrawButtonFace(painter, PreviousButtonRect());
  DrawButtonFace(painter, NextButtonRect());
  DrawTriangle(painter, QPolygon({QPoint(19, 6), QPoint(19, 22), QPoint(8, 14)}), kButtonEdge);
  DrawTriangle(painter, QPolygon({QPoint(608, 6), QPoint(608, 22), QPoint(619, 14)}), kButtonEdge);

  const auto problem = CurrentProblem();
  m_problemNumberRect = QRect();
  m_linkRects.clear();
  if (problem == nullptr) return;
  QFont font = painter.font();
  font.setPixelSize(15);
  font.setBold(true);
  painter.setFont(font);
  const QFontMetrics metrics(font);
  const QString title = QString::fromStdString(ProblemTitle(*problem));
  const QString number = QString::number(problem->m_nId) + ".";
  painter.setPen(Qt::black);
  painter.drawText(QRect(31, 0, 609, 30), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
  const int titleWidth = metrics.horizontalAdvance(title);
  m_problemNumberRect = QRect(31, 0, metrics.horizontalAdvance(number), 30);

  // Stipulation arrows: up raises, down lowers the number of moves.
  const int arrows = 31 + titleWidth + 4;
  const QColor arrowColour = ViewState().positionSettingMode ? QColor(0, 0, 242) : QColor(150, 160, 175);
  DrawTriangle(painter, QPolygon({QPoint(arrows + 4, 13), QPoint(arrows + 18, 13), QPoint(arrows + 11, 4)}),
               arrowColour);
  DrawTriangle(painter, QPolygon({QPoint(arrows + 4, 17), QPoint(arrows + 18, 17), QPoint(arrows + 11, 26)}),
               arrowColour);

  const int x0 = m_problemNumberRect.width() + 22 + titleWidth + 31;
  font.setBold(false);
  font.setPixelSize(12);
  painter.setFont(font);
  PaintDescription(painter, QString::fromStdString(problem->m_sDescription), std::max(x0, arrows + 26),
                   std::max(580 - x0, 10));
}

void BoardView::PaintDescription(QPainter& painter, const QString& description, int left, int available) {
  m_linkRects.clear();
  const std::wstring text = description.toStdWString();
  std::vector<TLinkSegment> segments;
  if (!SplitTextIntoProblemLinks(text, segments)) SplitTextAtFirstUrl(text, segments);
  const QFontMetrics metrics(painter.font());
  const QRect area(left, 0, 595 - left, 30);
  if (segments.empty()) {
    painter.drawText(area, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine,
                     metrics.elidedText(description, Qt::ElideRight, available));
    return;
  }
  // Links: the segments side by side, shortened at the end, centred by hand.
  std::vector<std::pair<QString, bool>> pieces;
  int width = 0;
  for (const TLinkSegment& segment : segments) {
    QString piece = QString::fromStdWString(segment.m_sText);
    const int room = available - width;
    if (room <= 0) break;
    if (metrics.horizontalAdvance(piece) > room) piece = metrics.elidedText(piece, Qt::ElideRight, room);
    width += metrics.horizontalAdvance(piece);
    pieces.emplace_back(piece, segment.IsLink());
  }
  int x = area.left() + std::max(0, (area.width() - width) / 2);
  for (const auto& [piece, link] : pieces) {
    const int pieceWidth = metrics.horizontalAdvance(piece);
    const QRect box(x, 0, pieceWidth, 30);
    painter.setPen(link ? QColor(0, 0, 255) : QColor(0, 0, 0));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece);
    if (link && m_linkRects.size() < 5) {
      const int underline = 15 + metrics.ascent() / 2 + 1;
      painter.drawLine(x, underline, x + pieceWidth - 1, underline);
      m_linkRects.push_back(QRect(x, 15 - metrics.height() / 2, pieceWidth, metrics.height()));
    }
    x += pieceWidth;
  }
}

void BoardView::PaintBoard(QPainter& painter, const TChessboard* board, bool rotated) {
  for (int square = 0; square < 64; ++square) {
    const QRect cell = SquareRect(square, rotated);
    const bool dark = (((square & 7) + (square >> 3)) & 1) == 0;
    painter.fillRect(cell, dark ? kDarkSquare : kLightSquare);
    if (board != nullptr) DrawMan(painter, cell, DrawnCode(board->m_aBoard[square]));
  }
}

void BoardView::PaintCoordinates(QPainter& painter, bool rotated) {
  QFont font = painter.font();
  font.setPixelSize(14);
  font.setBold(false);
  painter.setFont(font);
  painter.setPen(QColor(70, 70, 70));
  for (int i = 0; i < 8; ++i) {
    const int index = rotated ? 7 - i : i;
    painter.drawText(QRect(i * kSquareSize, 430, kSquareSize, 38), Qt::AlignCenter, QString(QChar('a' + index)));
    painter.drawText(QRect(400, 380 - i * kSquareSize, 30, kSquareSize), Qt::AlignCenter,
                     QString::number(index + 1));
  }
}

void BoardView::PaintButtons(QPainter& painter, const TChessboard* board) {
  const auto problem = CurrentProblem();
  // Start/stop button: green "start" while idle, red square while solving.
  const QRect start(0, 463, 51, 30);
  DrawButtonFace(painter, start);
  if (IsCurrentProblemSolving()) {
    painter.fillRect(QRect(18, 470, 15, 15), QColor(200, 30, 30));
  } else {
    DrawTriangle(painter, QPolygon({QPoint(18, 468), QPoint(18, 488), QPoint(35, 478)}), QColor(30, 160, 30));
  }
  // Move back when a move was made on the shown board.
  painter.fillRect(QRect(427, 92, 66, 36), kBackground);
  if (problem != nullptr && board != nullptr && board != problem->StartPosition() && !IsCurrentProblemSolving()) {
    const QRect back(430, 95, 29, 29);
    DrawButtonFace(painter, back);
    DrawTriangle(painter, QPolygon({QPoint(450, 101), QPoint(450, 117), QPoint(437, 109)}), kButtonEdge);
  }
  // Add tag, options, threads and save.
  const QRect tag(498, 93, 33, 33), options(532, 95, 26, 28), threads(562, 93, 28, 33), save(590, 90, 33, 36);
  for (const QRect& r : {tag, options, threads, save}) DrawButtonFace(painter, r);
  painter.setPen(kButtonEdge);
  QFont font = painter.font();
  font.setPixelSize(16);
  font.setBold(true);
  painter.setFont(font);
  painter.drawText(tag, Qt::AlignCenter, "#");
  painter.drawText(options, Qt::AlignCenter, "\u2699");
  if (problem != nullptr && board == problem->StartPosition() && board->IsWhiteToMove()) {
    const unsigned perLevel = problem->m_nThreadsPerLevel.load();
    painter.setPen(ThreadCountColour(perLevel, problem->m_nMultithreadingLevels.load(), platform::PhysicalCoreCount(),
                                     platform::LogicalCoreCount()));
    painter.drawText(threads, Qt::AlignCenter, QString::number(perLevel));
  }
  const bool changed = IsCurrentProblemChanged();
  painter.fillRect(save.adjusted(8, 8, -8, -10), changed ? QColor(220, 60, 60) : QColor(120, 140, 170));
  // Hand tool: the setting-mode switch.
  const QRect hand(400, 430, 33, 39);
  DrawButtonFace(painter, hand);
  // A palm with four fingers and a thumb.
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(ViewState().positionSettingMode ? QColor(0, 0, 242) : kButtonEdge);
  painter.drawRoundedRect(QRectF(407, 447, 18, 15), 4, 4);
  for (int finger = 0; finger < 4; ++finger) painter.drawRoundedRect(QRectF(407.5 + 4.5 * finger, 436, 3.5, 13), 1.5, 1.5);
  painter.drawRoundedRect(QRectF(403, 449, 6, 3.5), 1.5, 1.5);
  painter.restore();
}

void BoardView::PaintPalette(QPainter& painter, bool settingMode) {
  // Cells of 32 x 27 per colour: king, queen, rook, bishop, knight, pawn (the
  // palette's second pawn column lies beyond the drawn palette).
  painter.fillRect(QRect(430, 30, 193, 55), settingMode ? QColor(245, 245, 245) : QColor(232, 232, 232));
  for (int column = 0; column < 6; ++column) {
    const FigureCode kind = ColumnToPiece(static_cast<uint8_t>(column));
    const QRect white(430 + 32 * column, 30, 32, 27), black(430 + 32 * column, 57, 32, 27);
    DrawMan(painter, white, WHITE | kind);
    DrawMan(painter, black, BLACK | kind);
  }
  const FigureCode chosen = ViewState().selectedFigure;
  if (settingMode && chosen != 0) {
    const uint8_t column = PieceToColumn(chosen);
    const int y = (chosen & WHITE) != 0 ? 30 : 57;
    painter.setPen(QPen(QColor(34, 204, 34), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(431 + 32 * column, y + 1, 30, 26));
  }
}

void BoardView::PaintRightPanel(QPainter& painter, bool settingMode) {
  painter.fillRect(QRect(435, 130, 190, 337), kBackground);
  if (!settingMode) {
    if (!IsCurrentProblemSolving()) PaintMovesList(painter);
    return;
  }
  const QRect help(435, 130, 175, 317);
  painter.fillRect(help, kHelpBrush);
  painter.setPen(kBluePen);
  painter.drawRect(help.adjusted(0, 0, -1, -1));
  painter.setPen(kLightPen);
  painter.drawRect(help.adjusted(1, 1, -2, -2));
  QFont font = painter.font();
  font.setPixelSize(10);
  font.setBold(false);
  painter.setFont(font);
  const QRect inner = help.adjusted(6, 4, -6, -4);
  const QRect needed = painter.fontMetrics().boundingRect(inner, Qt::AlignHCenter | Qt::TextWordWrap,
                                                          SettingHelpText());
  const QRect text(inner.left(), inner.top() + std::max(0, (inner.height() - needed.height()) / 2), inner.width(),
                   needed.height());
  painter.setPen(QColor(50, 117, 168));
  painter.drawText(text, Qt::AlignHCenter | Qt::TextWordWrap, SettingHelpText());
  painter.setPen(QColor(50, 117, 255));
  painter.drawText(QRect(text.left(), text.top(), text.width(), painter.fontMetrics().height()),
                   Qt::AlignHCenter | Qt::TextSingleLine, SettingHeading());
  PaintSettingFrame(painter, QRect(433, 128, 179, 321));
}

void BoardView::PaintMovesList(QPainter& painter) {
  const auto problem = CurrentProblem();
  const TChessboard* board = ViewState().shownBoard;
  if (problem == nullptr || board == nullptr) return;
  // The plies made: the shown position and its ancestors back to the start.
  std::vector<QString> plies;
  const TChessboard* start = problem->StartPosition();
  for (const TChessboard* p = board; p != nullptr && p != start && p->m_pParent != nullptr; p = p->m_pParent) {
    QString text = QString::fromStdString(LastMoveToText(p).second);
    const uint8_t checker = p->IsWhiteToMove() ? p->m_cWhiteKingChecker : p->m_cBlackKingChecker;
    if (checker < 128) text += checker == MULTIPLE_CHECKERS ? "++" : "+";
    plies.insert(plies.begin(), text);
    if (plies.size() > 1000) break;
  }
  const TMovesListWindow window = ComputeMovesListWindow(static_cast<int>(plies.size()), 0);
  m_movesRowHeight = window.rowHeight;
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setBold(false);
  painter.setFont(font);
  painter.setPen(Qt::black);
  const int startPly = start->IsWhiteToMove() ? 0 : 1;  // a list from Black's move leaves White's cell empty
  for (int i = 0; i < window.shownCount; ++i) {
    const int ply = window.firstPly + i;
    const int cell = ply + startPly - (window.firstPly + startPly) / 2 * 2;
    const int row = cell / 2;
    const int column = cell % 2;
    const int y = 130 + row * window.rowHeight;
    if (column == 0 || i == 0)
      painter.drawText(QRect(440, y, 30, window.rowHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::number((ply + startPly) / 2 + 1) + ".");
    painter.drawText(QRect(475 + 80 * column, y, 75, window.rowHeight),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, plies[static_cast<size_t>(ply)]);
  }
}

void BoardView::PaintStatus(QPainter& painter) {
  painter.setPen(kBackground);
  painter.drawRect(0, 470, 639, 29);
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setBold(false);
  painter.setFont(font);
  painter.setPen(Qt::black);
  painter.drawText(QRect(55, 470, 555, 32), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                   QString::fromStdString(ViewState().statusText));
  const auto problem = CurrentProblem();
  if (problem != nullptr && problem->m_pRegister != nullptr && !IsCurrentProblemSolving()) {
    font.setPixelSize(10);
    painter.setFont(font);
    painter.setPen(kRegisterCount);
    painter.drawText(QRect(1, 492, 53, 14), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdString(FormatRegisterCount(problem->m_pRegister->GetItemCount())));
  }
}

void BoardView::PaintSettingFrame(QPainter& painter, const QRect& frame) {
  // Blue and light dashes of about 16 pixels, the length fitted to the perimeter.
  const int perimeter = 2 * (frame.width() + frame.height());
  int dashes = std::max(2, perimeter / 16);
  if (dashes % 2 != 0) ++dashes;
  const qreal length = static_cast<qreal>(perimeter) / dashes / 2.0;  // in pen widths
  QPen pen(kBluePen, 2);
  pen.setDashPattern({length, length});
  pen.setCapStyle(Qt::FlatCap);
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(kLightPen, 2));
  painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
  painter.setPen(pen);
  painter.drawRect(QRectF(frame).adjusted(1, 1, -1, -1));
  painter.restore();
}

void BoardView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (event->button() == Qt::LeftButton) {
    if (PreviousButtonRect().contains(point)) emit previousProblemClicked();
    if (NextButtonRect().contains(point)) emit nextProblemClicked();
  }
  QWidget::mouseReleaseEvent(event);
}
