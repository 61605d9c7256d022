#include "app/gui/board_view.h"

#include <QCursor>
#include <QFont>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QTimer>
#include <QToolTip>
#include <QHelpEvent>
#include <algorithm>
#include <cmath>

#include "app/core/move_outcomes.h"
#include "app/core/problem_helpers.h"
#include "app/core/progress_receiver.h"
#include "app/core/ui_language.h"
#include "app/core/variant_play.h"
#include "app/core/view_state.h"
#include "app/core/window_utilities.h"
#include "app/gui/clipboard_commands.h"
#include "app/gui/main_window.h"
#include "app/gui/progress_panel.h"
#include "app/gui/window_utilities_gui.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "engine/position/chessboard.h"
#include "engine/position/evasions.h"
#include "engine/position/perft.h"
#include "engine/position/board_moves.h"
#include "engine/position/language.h"
#include "engine/position/notation.h"
#include "platform/machine.h"
#include "problems/board_document.h"
#include "problems/links.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"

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
const QColor kRedoPly(186, 186, 186);
const QColor kDragHighlight(34, 204, 34);
const QColor kDragTarget(34, 102, 221);
const QColor kDragIllegal(221, 34, 34);

enum class TMainVariantMarkState { Start, MainVariant, Other };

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

// Black to move, not in check, without a legal move.
bool IsBlackStalemated(TChessboard* position) {
  if (position->IsWhiteToMove() || position->IsBlackInCheck()) return false;
  TMoveList moves;
  return ListLegalMoves(position, &moves) == 0;
}

// Whether the precalculated data cover the shown position (the details tab).
bool HasPrecalculatedData(TChessboard* board) {
  if (board == nullptr) return false;
  TGlobalRegister* reg = GetGlobalRegisterIfLoaded(board);
  ReleaseGlobalRegister(GlobalRegisterSet(), reg);
  return reg != nullptr;
}

// A branch mark: a line forking into two, with a dot at each end.
void DrawBranchMark(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QColor colour(70, 140, 220);
  painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap));
  const double cy = rect.top() + rect.height() / 2.0;
  const QPointF fork(rect.left() + 5.0, cy);
  const QPointF upper(rect.right() - 1.5, rect.top() + 2.0), lower(rect.right() - 1.5, rect.bottom() - 1.0);
  painter.drawLine(QPointF(rect.left() + 0.5, cy), fork);
  painter.drawLine(fork, upper);
  painter.drawLine(fork, lower);
  painter.setPen(Qt::NoPen);
  painter.setBrush(colour);
  painter.drawEllipse(upper, 1.8, 1.8);
  painter.drawEllipse(lower, 1.8, 1.8);
  painter.restore();
}

// A comment mark: a small speech bubble.
void DrawCommentMark(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  painter.setPen(QPen(QColor(200, 150, 40), 1));
  painter.setBrush(QColor(255, 236, 160));
  const QRectF bubble = QRectF(rect).adjusted(1.5, 1.5, -2.5, -5.5);
  painter.drawRoundedRect(bubble, 3, 3);
  painter.drawPolygon(QPolygonF({QPointF(bubble.left() + 4, bubble.bottom()), QPointF(bubble.left() + 9, bubble.bottom()),
                                 QPointF(bubble.left() + 3, rect.bottom() - 0.5)}));
  painter.restore();
}

// The main-variant mark: a star, hollow at the start position, filled in
// gold while the moves made follow the main variant, else in blue.
void DrawMainVariantMark(QPainter& painter, const QRect& rect, TMainVariantMarkState state) {
  QPolygonF star;
  const QPointF centre = QRectF(rect).center();
  for (int i = 0; i < 10; ++i) {
    const double radius = (i % 2 == 0) ? 7.5 : 3.2;
    const double angle = -M_PI / 2 + i * M_PI / 5;
    star << centre + QPointF(radius * std::cos(angle), radius * std::sin(angle));
  }
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  switch (state) {
    case TMainVariantMarkState::Start:
      painter.setPen(QPen(QColor(150, 150, 150), 1.2));
      painter.setBrush(Qt::NoBrush);
      break;
    case TMainVariantMarkState::MainVariant:
      painter.setPen(QPen(QColor(200, 150, 0), 1));
      painter.setBrush(QColor(240, 190, 30));
      break;
    case TMainVariantMarkState::Other:
      painter.setPen(QPen(QColor(90, 130, 210), 1.2));
      painter.setBrush(QColor(200, 215, 245));
      break;
  }
  painter.drawPolygon(star);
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
  setFixedSize(kClientWidth, WantedClientHeight());
  setAttribute(Qt::WA_OpaquePaintEvent, true);
  setFocusPolicy(Qt::StrongFocus);
  setMouseTracking(true);  // the link cursor and the drag target follow the mouse
  m_ownMouseHost = std::make_unique<BoardMouseHost>(this);
}

void BoardView::SetMouseInputHost(TMouseInputHost* host) { m_mouseHost = host; }

int BoardView::WantedClientHeight() {
  return ProgressAreaClientHeight(ViewState().progressAreaLarge, CurrentProblemLinePlies());
}

QRect BoardView::ProgressAreaRect() {
  return QRect(55, 470, 555, 32 + WantedClientHeight() - kProgressAreaSmallHeight);
}

QRect BoardView::RotateButtonRect() { return QRect(4, ProgressAreaRect().bottom() + 9, 28, 26); }

QRect BoardView::ProgressSizeButtonRect() { return QRect(612, ProgressAreaRect().bottom() + 4, 24, 20); }

void BoardView::FitToProgressArea() {
  m_fitPending = false;
  const int height = WantedClientHeight();
  if (this->height() != height) setFixedSize(kClientWidth, height);
  for (ProgressPanel* panel : findChildren<ProgressPanel*>(Qt::FindDirectChildrenOnly))
    if (panel->geometry() != ProgressAreaRect()) panel->setGeometry(ProgressAreaRect());
  update();
}

TShellRect BoardView::ToShellRect(const QRect& rect) {
  if (rect.isEmpty()) return TShellRect();
  return TShellRect::InitRect(rect.left(), rect.top(), rect.left() + rect.width(), rect.bottom());
}

void BoardMouseHost::Redraw() {
  TMouseInputHost::Redraw();
  m_view->update();
}

void BoardMouseHost::InvalidateSquare(uint8_t square) {
  if (square < 64) m_view->update(BoardView::SquareRect(square, ViewState().boardViewRotated));
}

void BoardMouseHost::SetDragCursor(bool on) {
  if (on)
    m_view->setCursor(Qt::ClosedHandCursor);
  else
    m_view->unsetCursor();
}

void BoardMouseHost::OpenLink(const std::string& url) { OpenWebPage(url); }

void BoardMouseHost::GoToProblem(int direction) {
  if (direction < 0)
    emit m_view->previousProblemClicked();
  else
    emit m_view->nextProblemClicked();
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
  // The progress area changed its size since the last paint: the view takes
  // its new height once this paint is through.
  if (!m_fitPending && height() != WantedClientHeight()) {
    m_fitPending = true;
    QTimer::singleShot(0, this, [this] { FitToProgressArea(); });
  }
  QPainter painter(this);
  painter.fillRect(rect(), kBackground);
  const TViewState& view = ViewState();
  const TChessboard* board = view.shownBoard;
  const bool settingMode = view.positionSettingMode && !IsCurrentProblemSolving();
  m_mainVariantMark = QRect();
  m_branchMarks.clear();
  m_commentMarks.clear();
  m_cellToolTips.clear();
  m_detailTexts.clear();
  TMouseLayout layout;
  PaintTitle(painter, layout);
  PaintBoard(painter, board, view.boardViewRotated);
  PaintCoordinates(painter, view.boardViewRotated);
  PaintButtons(painter, board, layout);
  const bool tabs = PaintPaletteOrTabs(painter, view.positionSettingMode, HasPrecalculatedData(view.shownBoard), layout);
  PaintRightPanel(painter, settingMode, layout);
  if (tabs && MouseInputState().detailsView && !IsCurrentProblemSolving()) PaintDetailsList(painter, layout);
  PaintProgressArea(painter, layout);
  PaintStatus(painter);
  PaintPeekSelector(painter, layout);
  if (settingMode) PaintSettingFrame(painter, QRect(0, 30, 400, 400));
  SetMouseLayout(std::move(layout));
}

void BoardView::PaintProgressArea(QPainter& painter, TMouseLayout& layout) {
  const QRect area = ProgressAreaRect();
  if (ViewState().progressAreaLarge) {
    // The enlarged panel's frame, just outside the panel itself.
    painter.setPen(kButtonEdge);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(area.adjusted(-1, -1, 0, 0));
  }
  // View rotation: a circular arrow.
  const QRect rotate = RotateButtonRect();
  DrawButtonFace(painter, rotate);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  const QRectF ring = QRectF(rotate).adjusted(7, 6, -7, -6);
  painter.setPen(QPen(kButtonEdge, 2.2));
  painter.setBrush(Qt::NoBrush);
  painter.drawArc(ring, 60 * 16, 280 * 16);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kButtonEdge);
  const QPointF tip(ring.center().x() + ring.width() / 2 * 0.5, ring.top() + ring.height() * 0.067);
  painter.drawPolygon(QPolygonF({tip + QPointF(-4.5, -4), tip + QPointF(3.5, 0.5), tip + QPointF(-4, 4.5)}));
  painter.restore();
  layout.rotate = ToShellRect(rotate);
  // Progress-area size: a chevron pointing the way the area would change.
  const QRect size = ProgressSizeButtonRect();
  DrawButtonFace(painter, size);
  const int cx = size.center().x(), cy = size.center().y();
  if (ViewState().progressAreaLarge)
    DrawTriangle(painter, QPolygon({QPoint(cx - 6, cy + 4), QPoint(cx + 6, cy + 4), QPoint(cx, cy - 4)}), kButtonEdge);
  else
    DrawTriangle(painter, QPolygon({QPoint(cx - 6, cy - 4), QPoint(cx + 6, cy - 4), QPoint(cx, cy + 4)}), kButtonEdge);
  layout.progressSize = ToShellRect(size);
}

void BoardView::PaintTitle(QPainter& painter, TMouseLayout& layout) {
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
  layout.stipulation = ToShellRect(QRect(arrows + 2, 0, 19, 30));
  layout.problemSelector = ToShellRect(m_problemNumberRect);

  font.setBold(false);
  font.setPixelSize(12);
  painter.setFont(font);
  const int x0 = m_problemNumberRect.width() + 22 + titleWidth;
  PaintDescription(painter, QString::fromStdString(problem->m_sDescription), x0, arrows + 22, layout);
}

void BoardView::PaintDescription(QPainter& painter, const QString& description, int x0, int arrowsRight,
                                 TMouseLayout& layout) {
  m_linkRects.clear();
  layout.links.clear();
  if (description.isEmpty()) {
    layout.description = TShellRect::InitRect(120, 0, 589, 29);
    return;
  }
  const std::wstring text = description.toStdWString();
  std::vector<TLinkSegment> items;
  if (!SplitTextIntoProblemLinks(text, items)) SplitTextAtFirstUrl(text, items);
  const bool hasLinks = std::any_of(items.begin(), items.end(), [](const TLinkSegment& item) { return item.IsLink(); });
  const QFontMetrics metrics(painter.font());
  const TTextMeasure measure = TextMeasureOf(metrics);
  const std::wstring fitted = FitTextToWidth(text, measure, std::max(580 - x0, 10), hasLinks ? &items : nullptr);
  int width = 0;
  if (hasLinks) {
    for (const TLinkSegment& item : items) width += measure(item.m_sText);
  } else {
    width = measure(fitted);
  }
  // Centred in the strip from x0 / 2 to the right edge, never over the arrows.
  const int left = std::max(x0 / 2 + (kClientWidth - x0 / 2 - width) / 2, arrowsRight + 2);
  const int top = 15 - metrics.height() / 2;
  if (!hasLinks) {
    painter.setPen(Qt::black);
    painter.drawText(QRect(left, 0, width + 2, 30), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     QString::fromStdWString(fitted));
  } else {
    // The items side by side; links in blue, underlined.
    int x = left;
    for (const TLinkSegment& item : items) {
      const QString piece = QString::fromStdWString(item.m_sText);
      const int pieceWidth = measure(item.m_sText);
      painter.setPen(item.IsLink() ? QColor(0, 0, 255) : QColor(0, 0, 0));
      painter.drawText(QRect(x, 0, pieceWidth + 2, 30), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, piece);
      if (item.IsLink() && pieceWidth > 0) {
        const int underline = top + metrics.ascent() + 1;
        painter.drawLine(x, underline, x + pieceWidth - 1, underline);
      }
      x += pieceWidth;
    }
    // The links' hit rectangles end before the next-problem button.
    const auto links = LayoutDescriptionLinks(
        items, measure, TShellRect::InitRect(left, top, std::min(left + width, kClientWidth - 41), top + metrics.height() - 1));
    for (const TDescriptionLink& link : links) {
      if (link.address.empty()) continue;
      layout.links.push_back(link);
      m_linkRects.push_back(QRect(link.rect.left, link.rect.top, link.rect.right - link.rect.left,
                                  link.rect.bottom - link.rect.top + 1));
    }
  }
  // The editor's hit area: the text widened by 5 pixels, between the arrows (at least 100) and 540.
  layout.description =
      TShellRect::InitRect(std::max({left - 5, 100, arrowsRight}), 0, std::min(left + width + 5, 540), 29);
}

void BoardView::PaintBoard(QPainter& painter, const TChessboard* board, bool rotated) {
  for (int square = 0; square < 64; ++square) {
    const QRect cell = SquareRect(square, rotated);
    const bool dark = (((square & 7) + (square >> 3)) & 1) == 0;
    painter.fillRect(cell, dark ? kDarkSquare : kLightSquare);
    if (board != nullptr) DrawMan(painter, cell, DrawnCode(board->m_aBoard[square]));
  }
  // The man being dragged or chosen by a click, and the man a variant's
  // animation is about to move.
  const TMouseInputState& mouse = MouseInputState();
  const uint8_t chosen = mouse.dragSquare < 64 ? mouse.dragSquare : mouse.clickedSquare;
  if (board != nullptr && chosen < 64) PaintSquareFrame(painter, chosen, rotated, kDragHighlight);
  const int animated = AnimatedFromSquare().load();
  if (board != nullptr && animated >= 0 && animated < 64) PaintSquareFrame(painter, animated, rotated, kDragHighlight);
  // The square under a dragged man: red when the move there is illegal; a
  // legal promotion shows the queen the pawn becomes.
  if (board != nullptr && mouse.dragSquare < 64 && m_dragTarget < 64) {
    if (m_dragPromotion) {
      const QRect cell = SquareRect(m_dragTarget, rotated);
      const bool dark = (((m_dragTarget & 7) + (m_dragTarget >> 3)) & 1) == 0;
      painter.fillRect(cell, dark ? kDarkSquare : kLightSquare);
      DrawMan(painter, cell, static_cast<FigureCode>((board->m_aBoard[mouse.dragSquare] & BLACK) != 0 ? BLACK_QUEEN
                                                                                                    : WHITE_QUEEN));
    }
    PaintSquareFrame(painter, m_dragTarget, rotated, m_dragIllegal ? kDragIllegal : kDragTarget);
  }
}

void BoardView::PaintSquareFrame(QPainter& painter, int square, bool rotated, const QColor& colour) {
  // Three nested frames, each one pixel inside the previous.
  painter.save();
  painter.setPen(QPen(colour, 3));
  painter.setBrush(Qt::NoBrush);
  painter.drawRect(QRectF(SquareRect(square, rotated)).adjusted(1.5, 1.5, -1.5, -1.5));
  painter.restore();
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

void BoardView::PaintButtons(QPainter& painter, const TChessboard* board, TMouseLayout& layout) {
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
  const bool presenting = VariantPresentationState().load() != kPresentationIdle;
  if (problem != nullptr && board != nullptr && board != problem->StartPosition() && !IsCurrentProblemSolving() &&
      !presenting) {
    const QRect back(430, 95, 29, 29);
    DrawButtonFace(painter, back);
    DrawTriangle(painter, QPolygon({QPoint(450, 101), QPoint(450, 117), QPoint(437, 109)}), kButtonEdge);
    layout.moveBack = ToShellRect(back);
  }
  // Redo while taken-back moves wait in the redo list.
  if (problem != nullptr && board != nullptr && !IsCurrentProblemSolving() && !presenting &&
      !GetRedoList(problem->m_nId).empty()) {
    const QRect redo(462, 95, 29, 29);
    DrawButtonFace(painter, redo);
    DrawTriangle(painter, QPolygon({QPoint(471, 101), QPoint(471, 117), QPoint(484, 109)}), kButtonEdge);
    layout.redoMove = ToShellRect(redo);
  }
  // Add tag, options, threads and save.
  const QRect tag(498, 93, 33, 33), options(532, 95, 26, 28), threads(562, 93, 28, 33), save(590, 90, 33, 36);
  for (const QRect& r : {tag, options, threads, save}) DrawButtonFace(painter, r);
  layout.addTag = ToShellRect(tag);
  layout.options = ToShellRect(options);
  layout.threadCount = ToShellRect(threads);
  layout.save = ToShellRect(QRect(590, 90, 33, 36));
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
  layout.handTool = ToShellRect(hand);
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

bool BoardView::PaintPaletteOrTabs(QPainter& painter, bool settingMode, bool dataAvailable, TMouseLayout& layout) {
  m_movesTab = QRect();
  m_detailsTab = QRect();
  if (settingMode || !dataAvailable) {
    MouseInputState().detailsView = false;
    PaintPalette(painter, settingMode);
    return false;
  }
  // Two tabs: the active one open at its bottom, the other framed all round.
  painter.fillRect(QRect(429, 30, 194, 55), kBackground);
  const QRect moves(430, 37, 97, 41), details(527, 37, 96, 41);  // 430..526 and 527..622, 37..77
  const bool detailsActive = MouseInputState().detailsView;
  const QColor activeFrame(62, 176, 247), otherFrame(160, 174, 184);
  const QColor activeText(247, 176, 62), otherText(184, 174, 160);
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(false);
  painter.setFont(font);
  // The tab captions read the same in every interface language.
  const std::pair<QRect, QString> tabs[2] = {{moves, QStringLiteral("Moves made so far")},
                                             {details, QStringLiteral("Position details")}};
  for (int i = 0; i < 2; ++i) {
    const QRect& tab = tabs[i].first;
    const bool active = (i == 1) == detailsActive;
    if (active) {
      DrawOpenFrame(painter, TShellRect::InitRect(tab.left(), tab.top(), tab.right(), tab.bottom()), activeFrame);
    } else {
      painter.setPen(otherFrame);
      painter.setBrush(Qt::NoBrush);
      painter.drawRect(tab.adjusted(0, 0, -1, -1));
    }
    painter.setPen(active ? activeText : otherText);
    painter.drawText(tab.adjusted(2, 2, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, tabs[i].second);
  }
  m_movesTab = moves;
  m_detailsTab = details;
  layout.movesTab = TShellRect::InitRect(430, 37, 526, 77);
  layout.detailsTab = TShellRect::InitRect(527, 37, 622, 77);
  return true;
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

void BoardView::PaintRightPanel(QPainter& painter, bool settingMode, TMouseLayout& layout) {
  painter.fillRect(QRect(435, 130, 190, 337), kBackground);
  if (!settingMode) {
    if (!IsCurrentProblemSolving() && !(m_detailsTab.isValid() && MouseInputState().detailsView))
      PaintMovesList(painter, layout);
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

void BoardView::PaintMovesList(QPainter& painter, TMouseLayout& layout) {
  const auto problem = CurrentProblem();
  TChessboard* board = ViewState().shownBoard;
  if (problem == nullptr || board == nullptr) return;
  // The plies made: the positions from the start to the shown one.
  const TChessboard* start = problem->StartPosition();
  std::vector<TChessboard*> after;  // after[i]: the position ply i led to
  for (TChessboard* p = board; p != nullptr && p != start && p->m_pParent != nullptr; p = p->m_pParent) {
    after.insert(after.begin(), p);
    if (after.size() > 1000) break;
  }
  const int made = static_cast<int>(after.size());
  std::vector<QString> plies;
  for (int i = 0; i < made; ++i) {
    TChessboard* p = after[static_cast<size_t>(i)];
    QString text = QString::fromStdString(LastMoveToText(p).second);
    const bool last = i + 1 == made;
    const uint8_t checker = p->IsWhiteToMove() ? p->m_cWhiteKingChecker : p->m_cBlackKingChecker;
    if (last && checker < 128 && IsCheckmated(p, false) != 0)
      text += "x";
    else if (checker < 128)
      text += checker == MULTIPLE_CHECKERS ? "++" : "+";
    else if (last && IsBlackStalemated(p))
      text += "=";
    plies.push_back(text);
  }
  // Then the taken-back moves, the next one to redo first.
  const TRedoList redo = GetRedoList(problem->m_nId);
  std::vector<TChessMove> redoMoves;
  for (const TRedoEntry& entry : redo) redoMoves.push_back(entry.move);
  for (auto entry = redo.rbegin(); entry != redo.rend(); ++entry) plies.push_back(QString::fromStdString(entry->text));
  const int total = static_cast<int>(plies.size());

  // How far the line agrees with the main variant and with the best-matching one.
  const TVariant* mainVariant = problem->GetMainVariant();
  const int mainMatch = problem->MatchMainVariant(board, &redoMoves);
  const TVariant* best = nullptr;
  const int bestMatch = problem->FindBestMatchingVariant(board, &redoMoves, &best);
  // Variants leaving the line at a made ply, and those agreeing with every move made.
  TVariantSetsByPosition diverged;
  problem->CollectVariantBranches(board, &diverged, nullptr, nullptr);
  std::vector<std::string> agreeing;
  for (const auto& [name, variant] : problem->m_mapVariants)
    if (static_cast<int>(variant.moves.size()) > made && MatchLineWithVariant(board, nullptr, variant) >= made)
      agreeing.push_back(name);
  const bool branchAtEnd = agreeing.size() > 1;
  if (total == 0 && !branchAtEnd) return;

  const TMovesListWindow window = ComputeMovesListWindow(made, static_cast<int>(redo.size()));
  m_movesRowHeight = window.rowHeight;
  const int h = window.rowHeight;
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setBold(false);
  painter.setFont(font);
  const int startPly = start->IsWhiteToMove() ? 0 : 1;  // a list from Black's move leaves White's cell empty
  const int firstRow = (window.firstPly + startPly) / 2;
  layout.movesRowHeight = h;
  layout.firstShownRow = firstRow;
  // The cell of a ply: its row in the shown window and its column.
  const auto cellOf = [&](int ply) {
    const int cell = ply + startPly - firstRow * 2;
    return QRect(475 + 80 * (cell % 2), 130 + (cell / 2) * h, 75, h);
  };
  for (int i = 0; i < window.shownCount; ++i) {
    const int ply = window.firstPly + i;
    const QRect cell = cellOf(ply);
    if (cell.left() == 475 || i == 0) {
      painter.setPen(Qt::black);
      painter.drawText(QRect(440, cell.top(), 30, h), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                       QString::number((ply + startPly) / 2 + 1) + ".");
    }
    const bool madePly = ply < made;
    if (ply < mainMatch)
      painter.setPen(madePly ? QColor(0, 64, 0) : QColor(166, 240, 166));
    else if (ply < bestMatch)
      painter.setPen(madePly ? QColor(0, 0, 64) : QColor(166, 166, 240));
    else
      painter.setPen(madePly ? QColor(0, 0, 0) : kRedoPly);
    QString text = plies[static_cast<size_t>(ply)];
    if (window.ellipsis && i + 1 == window.shownCount) text += "...";
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    if (!madePly) {
      m_cellToolTips.emplace_back(cell, std::string());
      continue;
    }
    // The comment of the variant move the ply agrees with.
    const TVariant* commented = ply < mainMatch ? mainVariant : (ply < bestMatch ? best : nullptr);
    const bool hasComment = commented != nullptr && static_cast<size_t>(ply) < commented->moves.size() &&
                            !commented->moves[static_cast<size_t>(ply)].comment.empty();
    m_cellToolTips.emplace_back(cell, hasComment ? commented->moves[static_cast<size_t>(ply)].comment : std::string());
    if (hasComment) {
      const QRect mark(cell.left() - 18, cell.top() + std::max(0, (h - 15) / 2), 18, 15);
      DrawCommentMark(painter, mark);
      m_commentMarks.push_back(mark);
    }
    // Variants branching off here.
    const auto branch = diverged.find(ply == 0 ? start : after[static_cast<size_t>(ply - 1)]);
    if (branch != diverged.end() && layout.branchIcons.size() < 64) {
      const QRect mark(cell.left() - 14, cell.top() + 2, 13, 13);
      TBranchIcon icon{ToShellRect(mark), {}};
      for (const auto& entry : branch->second) icon.variants.push_back(entry.first);
      DrawBranchMark(painter, mark);
      m_branchMarks.push_back(mark);
      layout.branchIcons.push_back(std::move(icon));
    }
  }
  // Several variants go on from the last move made: a mark at the first redo
  // ply, or in the cell after the list.
  if (branchAtEnd && layout.branchIcons.size() < 64) {
    const int index = made - window.firstPly;
    const bool shown = made < total ? index < window.shownCount : index == window.shownCount;
    const QRect cell = cellOf(made);
    if (shown && cell.top() < 130 + 21 * h) {
      const QRect mark(cell.left() - 14, cell.top() + 2, 13, 13);
      DrawBranchMark(painter, mark);
      m_branchMarks.push_back(mark);
      layout.branchIcons.push_back(TBranchIcon{ToShellRect(mark), agreeing});
    }
  }
  // The main-variant mark, level with the last move made.
  const int markY = made > 0 ? cellOf(made - 1).top() + 1 : 131;
  const QRect mark(607, markY, 16, 16);
  TMainVariantMarkState state = TMainVariantMarkState::Other;
  if (board == start)
    state = TMainVariantMarkState::Start;
  else if (mainVariant != nullptr && problem->MatchMainVariant(board, nullptr) >= made)
    state = TMainVariantMarkState::MainVariant;
  DrawMainVariantMark(painter, mark, state);
  m_mainVariantMark = mark;
  layout.markMainVariant = ToShellRect(mark);
}

void BoardView::PaintDetailsList(QPainter& painter, TMouseLayout& layout) {
  TChessboard* board = ViewState().shownBoard;
  if (board == nullptr) return;
  TMoveOutcomeMap outcomes;
  uint8_t resultFlag = 0;
  {
    TGlobalRegister* reg = GetGlobalRegisterIfLoaded(board);
    resultFlag = EvaluateMovesByPrecalculatedData(board, reg, outcomes);
    ReleaseGlobalRegister(GlobalRegisterSet(), reg);
  }
  const bool blackHasMen = board->BlackPieceCount() + board->m_nBlackPawns > 0;
  std::vector<std::pair<int16_t, const TMoveOutcome*>> entries;
  for (const auto& [key, moves] : outcomes)
    for (const TMoveOutcome& outcome : moves) entries.emplace_back(key, &outcome);
  // Ascending values with White to move, descending with Black.
  if (!board->IsWhiteToMove()) std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
      return a.first > b.first;
    });
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(false);
  painter.setFont(font);
  const int remaining = board->m_shPliesLeft;
  for (size_t i = 0; i < entries.size() && i < 42; ++i) {
    const int16_t key = entries[i].first;
    const TMoveOutcome& outcome = *entries[i].second;
    const QRect cell(440 + 96 * static_cast<int>(i / 21), 130 + 16 * static_cast<int>(i % 21), 96, 16);
    QColor colour(0, 0, 0);
    if (key == kOutcomeUndecided)
      colour = QColor(0, 0, 0);
    else if (key == 0 || key == kOutcomeDraw)
      colour = QColor(252, 173, 3);
    else if (key < 0)
      colour = QColor(250, 5, 46);
    else
      colour = 2 * key - 1 <= remaining ? QColor(42, 171, 10) : QColor(51, 63, 138);
    const QString text =
        QString::fromStdString(outcome.text + " " + OutcomeText(key, resultFlag, blackHasMen));
    painter.setPen(colour);
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    m_detailTexts.push_back(text);
    TChessMove move{static_cast<uint8_t>(outcome.move & 0xFF), static_cast<uint8_t>((outcome.move >> 8) & 0xFF),
                    static_cast<uint8_t>((outcome.move >> 16) & 0xFF), 0};
    layout.detailCells.push_back(TDetailsCell{ToShellRect(cell), move});
  }
  if (entries.empty() && remaining < 2) {
    const QString text = QStringLiteral("Last move - details unavailable");  // the same in every language
    painter.setPen(Qt::black);
    painter.drawText(QRect(440, 130, 192, 32), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    m_detailTexts.push_back(text);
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

void BoardView::PaintPeekSelector(QPainter& painter, TMouseLayout& layout) {
  const auto problem = CurrentProblem();
  if (problem == nullptr || !IsCurrentProblemSolving()) return;
  int threads = 1;
  for (int level = 0; level < problem->m_nMultithreadingLevels.load() && threads < 32768; ++level)
    threads *= problem->m_nThreadsPerLevel.load();
  if (threads <= 1) return;
  // Upper half: the next thread, lower half: the previous one; "A" follows all threads.
  const QRect rect = PeekSelectorRect();
  DrawButtonFace(painter, rect);
  const int16_t peeked = ProgressPanelState().peekedThread;
  QFont font = painter.font();
  font.setPixelSize(peeked >= 9 ? 8 : 11);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(kButtonEdge);
  painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, peeked < 0 ? QString("A") : QString::number(peeked + 1));
  layout.peekSelector = ToShellRect(rect);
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

namespace {

// Runs a mouse handler; a failure is reported, never thrown out of the event.
template <typename Handler>
void RunMouseHandler(Handler handler) {
  try {
    handler();
  } catch (const SolverError& error) {
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::OperationFailedText(error.Message()));
  } catch (const std::exception& error) {
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::OperationFailedText(error.what()));
  } catch (...) {
    ShowUserMessage(TPromptKind::Error, MainWindow::ErrorCaptionText(), MainWindow::OperationFailedText(""));
  }
}

}  // namespace

void BoardView::mousePressEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (auto* host = dynamic_cast<BoardMouseHost*>(&MouseHost())) host->SetModifiers(event->modifiers());
  if (event->button() == Qt::LeftButton) {
    RunMouseHandler([&] { OnBoardButtonDown(PackClientPoint(point.x(), point.y()), MouseHost()); });
  } else if (event->button() == Qt::RightButton) {
    UpdateStartButtonCornerFlag(point.x(), point.y());
  }
  QWidget::mousePressEvent(event);
}

void BoardView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint point = event->position().toPoint();
  if (auto* host = dynamic_cast<BoardMouseHost*>(&MouseHost())) host->SetModifiers(event->modifiers());
  if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
    const bool middle = event->button() == Qt::MiddleButton;
    RunMouseHandler([&] { OnMainWindowClick(PackClientPoint(point.x(), point.y()), middle, MouseHost()); });
    if (MouseInputState().dragSquare == kNoSquare) {
      // The drag ended: its target frame goes.
      m_dragTarget = kNoSquare;
      m_dragIllegal = m_dragPromotion = false;
    }
    update();
  }
  QWidget::mouseReleaseEvent(event);
}

void BoardView::mouseMoveEvent(QMouseEvent* event) {
  try {
    TrackMouse(event->position().toPoint());
  } catch (...) {
    // Nothing leaves an event handler.
  }
  QWidget::mouseMoveEvent(event);
}

void BoardView::TrackMouse(const QPoint& point) {
  if (m_tracking) return;
  m_tracking = true;
  struct TReset {
    bool& flag;
    ~TReset() { flag = false; }
  } reset{m_tracking};
  // Over the progress line the panel has the mouse.
  for (const QObject* child : children()) {
    const auto* panel = qobject_cast<const ProgressPanel*>(child);
    if (panel != nullptr && panel->isVisible() && panel->geometry().contains(point)) return;
  }
  // The hand over a description link, else the arrow (a drag keeps its own cursor).
  bool overLink = false;
  for (const TDescriptionLink& link : MouseLayout().links)
    if (link.rect.Contains(point.x(), point.y())) overLink = true;
  if (overLink != m_handCursor) {
    m_handCursor = overLink;
    if (MouseInputState().dragSquare == kNoSquare) {
      if (overLink)
        setCursor(Qt::PointingHandCursor);
      else
        unsetCursor();
    }
  }
  TrackDragTarget(point);
}

void BoardView::InvalidateBoardSquare(uint8_t square) {
  if (square < 64) update(SquareRect(square, ViewState().boardViewRotated));
}

void BoardView::TrackDragTarget(const QPoint& point) {
  const uint8_t source = MouseInputState().dragSquare;
  if (source == kNoSquare) {
    // No drag runs (any more): its target goes.
    if (m_dragTarget != kNoSquare) {
      InvalidateBoardSquare(m_dragTarget);
      m_dragTarget = kNoSquare;
      m_dragIllegal = m_dragPromotion = false;
    }
    return;
  }
  if (source >= 64) return;  // a man from the palette: no target frame
  TViewState& view = ViewState();
  const uint8_t square = BoardSquareAt(point.x(), point.y(), view.boardViewRotated);
  if (square == kNoSquare) {
    if (m_dragTarget != kNoSquare) {
      InvalidateBoardSquare(m_dragTarget);
      m_dragTarget = kNoSquare;
      m_dragPromotion = false;
    }
    return;
  }
  if (square == m_dragTarget) return;
  const uint8_t previous = m_dragTarget;
  m_dragPromotion = false;
  m_dragTarget = square;
  const bool play = !view.positionSettingMode;
  TChessboard* board = view.shownBoard;
  if (play && board != nullptr && source != square) {
    const FigureCode man = board->m_aBoard[source];
    const int rank = square >> 3;
    const uint32_t promotion = (man & KIND_MASK) == PAWN && (rank == 7 || rank == 0) ? QUEEN : 0;
    const uint32_t move = source | static_cast<uint32_t>(square) << 8 | promotion << 16;
    m_dragIllegal = MakeMoveIfLegal(board, move) == 0;
    m_dragPromotion = !m_dragIllegal && promotion != 0;
  } else {
    m_dragIllegal = false;
  }
  InvalidateBoardSquare(square);
  if (previous != kNoSquare) InvalidateBoardSquare(previous);
  if (play) InvalidateBoardSquare(source);
}

QString BoardView::RegionToolTip(const QPoint& point) const {
  const int x = point.x(), y = point.y();
  const TMouseLayout layout = MouseLayout();
  const int language = LanguageId.load();
  const auto text = [language](const char* polish, const char* english, const char* ukrainian) {
    return QString::fromUtf8(SelectLanguageText(language, polish, english, ukrainian));
  };
  // The marks and cells of the moves list.
  for (const QRect& mark : m_branchMarks)
    if (mark.contains(point))
      return text("Kliknij prawym przyciskiem, aby wyświetlić menu kontekstowe z wariantami/odgałęzieniami",
                  "Right click to display context menu with variants/branches",
                  "Клацніть правою кнопкою, щоб показати контекстне меню з варіантами/розгалуженнями");
  for (const auto& [cell, comment] : m_cellToolTips) {
    if (!cell.contains(point)) continue;
    if (!comment.empty()) return QString::fromStdString(comment);
    return text("Naciśnij prawy przycisk myszy, aby dodać komentarz do ruchu (dostępne tylko, jeśli ruch jest już "
                "częścią wariantu). Naciśnij lewy przycisk myszy, aby wykonać ten ruch na szachownicy.",
                "Press the right mouse button to add a comment to the move (available only if the move is already a "
                "part of a variant). Press the left mouse button to make this move on the chessboard.",
                "Натисніть праву кнопку миші, щоб додати коментар до ходу (доступно лише, якщо хід уже є частиною "
                "варіанту). Натисніть ліву кнопку миші, щоб зробити цей хід на шахівниці.");
  }
  if (m_problemNumberRect.contains(point))
    return text("Kliknij, aby wybrać inne zadanie (prawy przycisk: lista z opisami zadań)",
                "Click to select another problem (right click: list with problem descriptions)",
                "Клацніть, щоб вибрати іншу задачу (правий клік: список з описами задач)");
  if (PreviousButtonRect().contains(point)) return text("Poprzednie zadanie", "Previous problem", "Попередня задача");
  if (NextButtonRect().contains(point)) return text("Następne zadanie", "Next problem", "Наступна задача");
  if (layout.stipulation.Contains(x, y))
    return text("Kliknij u góry/u dołu, aby zwiększyć/zmniejszyć liczbę ruchów (warunek) w trybie ustawiania pozycji",
                "Click at the top/bottom to increase/decrease number of moves (stipulation) in pos.setting mode",
                "Клацніть угорі/внизу, щоб збільшити/зменшити кількість ходів (умову) в режимі розстановки позиції");
  if (layout.addTag.Contains(x, y))
    return text("Kliknij, aby dodać tag do zadania", "Click to add a tag to the problem",
                "Клацніть, щоб додати тег до задачі");
  if (layout.description.Contains(x, y))
    return text("Zmień opis. Możesz używać odnośników do Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, np. Y123",
                "Change description. You can use links to Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, e.g. Y123",
                "Змініть опис. Можна використовувати посилання на Pdb/Yacpdb/Meson/Albrecht/Gameknot/chessStar, "
                "напр. Y123");
  if (layout.moveBack.Contains(x, y))
    return text("Cofnij ruch (prawy przycisk: cofnij kilka ruchów)", "Move back (right click: move back a few moves)",
                "Хід назад (правий клік: кілька ходів назад)");
  if (layout.redoMove.Contains(x, y))
    return text("Ponów ruch (prawy przycisk: ponów kilka ruchów)", "Redo move (right click: redo a few moves)",
                "Повторити хід (правий клік: повторити кілька ходів)");
  if (layout.save.Contains(x, y))
    return text("Zapisz zmiany do pliku", "Save changes to file", "Зберегти зміни у файл");
  if (layout.handTool.Contains(x, y))
    return text("Rozpocznij/zakończ ustawianie pozycji", "Start/stop position setting",
                "Почати/завершити розстановку позиції");
  if (layout.threadCount.Contains(x, y))
    return text("Kliknij u dołu/u góry ikony, aby zmniejszyć/zwiększyć liczbę wątków silnika (dotyczy 1. ruchu)",
                "Click at the bottom/top of icon to decrease/increase number of engine threads (applies to 1st move)",
                "Клацніть унизу/угорі значка, щоб зменшити/збільшити кількість потоків рушія (стосується 1-го ходу)");
  if (layout.options.Contains(x, y)) return text("Opcje programu", "Program options", "Параметри програми");
  if (layout.progressSize.Contains(x, y))
    return text("Kliknij, aby zmienić rozmiar obszaru informacji o postępie",
                "Click to change size of progress information area",
                "Клацніть, щоб змінити розмір області інформації про хід пошуку");
  if (layout.markMainVariant.Contains(x, y))
    return text("Oznacz jako wariant główny (prawy przycisk: menu kontekstowe)",
                "Mark as main variant (right click: display context menu)",
                "Позначити як основний варіант (правий клік: контекстне меню)");
  if (IsOnStartStopButton(x, y))
    return text("Start/stop (prawy przycisk: znajdź wszystkie rozwiązania/pauza; +Ctrl: okno wyboru heurystyk)",
                "Start/stop (right click: find all solutions/pause; +Ctrl: display heuristics selection dialog)",
                "Старт/стоп (правий клік: знайти всі розв'язки/пауза; +Ctrl: вікно вибору евристик)");
  if (layout.peekSelector.Contains(x, y))
    return text("Kliknij u dołu/u góry ikony, aby zmienić podglądany wątek (A = informacje z różnych wątków)",
                "Click at the botton/top of the icon to change thread to peek (A = info from various threads)",
                "Клацніть унизу/угорі значка, щоб змінити потік для перегляду (A = інформація з різних потоків)");
  if (QRect(1, 492, 53, 14).contains(point))
    return text("Liczba pozycji w rejestrze tymczasowym (mat lub nie, mat wątpliwy lub nie)",
                "Number of positions in temporary register (either checkmate or not, mate doubtful or not doubtful)",
                "Кількість позицій у тимчасовому реєстрі (мат чи ні, мат сумнівний чи ні)");
  return QString();
}

bool BoardView::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    try {
      const auto* help = static_cast<QHelpEvent*>(event);
      const QString text = RegionToolTip(help->pos());
      if (text.isEmpty()) {
        QToolTip::hideText();
        event->ignore();
      } else {
        QToolTip::showText(help->globalPos(), text, this);
      }
    } catch (...) {
      // Nothing leaves an event handler.
    }
    return true;
  }
  return QWidget::event(event);
}
