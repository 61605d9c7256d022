// The drawn client area of the main window: the title strip with the
// problem's number, stipulation and description links, the board with its
// men, the file letters and rank numbers, the buttons around the board (with
// the rotate and progress-size buttons below the progress panel), the piece
// palette or the moves/details tabs, the setting-mode help, the moves list
// with its branch marks and the main-variant mark, the details list from the
// precalculated data, the status strip, the register count and the frame of
// the enlarged progress area. The view is 640 pixels wide and as tall as the
// progress area asks (557 small, 639, 709 or 959 enlarged).
// It paints from the view state (app/core/view_state.h) and keeps nothing of
// its own but the hit rectangles of its last paint, which it hands to the
// mouse handler (app/core/mouse_input.h) together with its presses and
// releases.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "app/core/mouse_input.h"

class QPainter;
class BoardView;
struct TChessboard;

// The window side of the mouse handler's services: repaints, the drag
// cursor, the modifier keys of the last mouse event, links through the
// desktop, and the previous and next problem through the view's signals.
// The main window derives from it to give the services of its other modules
// (solving, the options dialog, the in-place fields) and installs the result
// with BoardView::SetMouseInputHost.
class BoardMouseHost : public TMouseInputHost {
 public:
  explicit BoardMouseHost(BoardView* view) : m_view(view) {}
  void Redraw() override;
  void InvalidateSquare(uint8_t square) override;
  void SetDragCursor(bool on) override;
  bool IsControlHeld() override { return (m_modifiers & Qt::ControlModifier) != 0; }
  bool IsShiftHeld() override { return (m_modifiers & Qt::ShiftModifier) != 0; }
  void OpenLink(const std::string& url) override;
  void GoToProblem(int direction) override;
  void SetModifiers(Qt::KeyboardModifiers modifiers) { m_modifiers = modifiers; }

 protected:
  BoardView* View() const { return m_view; }

 private:
  BoardView* m_view;
  Qt::KeyboardModifiers m_modifiers;
};

class BoardView : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kClientWidth = 640;
  static constexpr int kClientHeight = 557;
  static constexpr int kSquareSize = 50;
  static constexpr int kBoardTop = 30;
  static const QColor kLightSquare;
  static const QColor kDarkSquare;
  static const QColor kWhiteMan;
  static const QColor kBlackMan;

  explicit BoardView(QWidget* parent = nullptr);

  // The client height the progress area asks for now (557 when small).
  static int WantedClientHeight();
  // Takes that height (and gives the progress panel below the status strip
  // its rectangle); the paint asks for it too when the flag changed.
  void FitToProgressArea();
  // The progress panel's rectangle: 55, 470 .. 610, 502, its bottom lowered
  // by 82, 152 or 402 pixels with the enlarged area.
  static QRect ProgressAreaRect();
  // The buttons under the progress panel's bottom edge: the view rotation at
  // the left, the progress-area size at the right.
  static QRect RotateButtonRect();
  static QRect ProgressSizeButtonRect();
  // Marks of the moves list as last painted: the main-variant mark (empty
  // when not drawn), the branch marks and the comment marks.
  QRect MainVariantMarkRect() const { return m_mainVariantMark; }
  const std::vector<QRect>& BranchMarkRects() const { return m_branchMarks; }
  const std::vector<QRect>& CommentMarkRects() const { return m_commentMarks; }
  // The two tabs above the moves panel as last painted (empty without tabs).
  QRect MovesTabRect() const { return m_movesTab; }
  QRect DetailsTabRect() const { return m_detailsTab; }
  // The texts of the details list as last painted, in painting order.
  const std::vector<QString>& DetailTexts() const { return m_detailTexts; }

  // The rectangle of a square (0 a1 .. 63 h8), drawn from Black's side when rotated.
  static QRect SquareRect(int square, bool rotated);
  // The hit areas of the previous and next problem buttons.
  static QRect PreviousButtonRect() { return QRect(0, 0, 28, 28); }
  static QRect NextButtonRect() { return QRect(599, 0, 28, 28); }
  // The problem-number part of the title as last painted.
  QRect ProblemNumberRect() const { return m_problemNumberRect; }
  // The colour of the threads number: red when threads per level to the
  // power of the levels (1 for no levels) exceeds the physical cores plus the
  // logical processors, orange when it exceeds the physical cores, else green.
  static QColor ThreadCountColour(unsigned perLevel, unsigned levels, unsigned physicalCores,
                                  unsigned logicalProcessors);
  int MovesRowHeight() const { return m_movesRowHeight; }
  // The links of the description as last painted (at most five).
  const std::vector<QRect>& LinkRects() const { return m_linkRects; }

  // The mouse handler's services; null installs the view's own BoardMouseHost.
  // The host outlives its installation.
  void SetMouseInputHost(TMouseInputHost* host);
  TMouseInputHost& MouseHost() { return m_mouseHost != nullptr ? *m_mouseHost : *m_ownMouseHost; }
  // The hit rectangles of the last paint, in the mouse handler's terms.
  static TShellRect ToShellRect(const QRect& rect);
  // The thread-to-peek selector beside the status line (shown while the
  // current problem is solved by more than one thread).
  static QRect PeekSelectorRect() { return QRect(612, 472, 14, 26); }

  // The square under the mouse while a man is dragged (kNoSquare none),
  // whether the move there is illegal in play and whether it is a legal
  // promotion (drawn with a queen).
  uint8_t DragTargetSquare() const { return m_dragTarget; }
  bool DragMoveIllegal() const { return m_dragIllegal; }
  bool DragShowsPromotion() const { return m_dragPromotion; }
  // The hand cursor is shown because the mouse is over a description link.
  bool HandCursorShown() const { return m_handCursor; }
  // The tooltip of the region under a client point in the interface
  // language; empty when the point lies in no region with a tooltip.
  QString RegionToolTip(const QPoint& point) const;

 signals:
  void previousProblemClicked();
  void nextProblemClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void PaintTitle(QPainter& painter, TMouseLayout& layout);
  // The description line right of the stipulation arrows (x0 as measured
  // from the title); records its links and hit area.
  void PaintDescription(QPainter& painter, const QString& description, int x0, int arrowsRight,
                        TMouseLayout& layout);
  void PaintBoard(QPainter& painter, const TChessboard* board, bool rotated);
  void PaintSquareFrame(QPainter& painter, int square, bool rotated, const QColor& colour);
  // Follows the mouse: the link cursor, and the target square of a drag.
  void TrackMouse(const QPoint& point);
  void TrackDragTarget(const QPoint& point);
  void InvalidateBoardSquare(uint8_t square);
  void PaintCoordinates(QPainter& painter, bool rotated);
  void PaintButtons(QPainter& painter, const TChessboard* board, TMouseLayout& layout);
  void PaintPalette(QPainter& painter, bool settingMode);
  void PaintRightPanel(QPainter& painter, bool settingMode, TMouseLayout& layout);
  void PaintMovesList(QPainter& painter, TMouseLayout& layout);
  void PaintStatus(QPainter& painter);
  void PaintPeekSelector(QPainter& painter, TMouseLayout& layout);
  void PaintSettingFrame(QPainter& painter, const QRect& rect);
  void PaintProgressArea(QPainter& painter, TMouseLayout& layout);
  // The palette, or the two tabs when the shown position has precalculated
  // data; true when the tabs were drawn.
  bool PaintPaletteOrTabs(QPainter& painter, bool settingMode, bool dataAvailable, TMouseLayout& layout);
  void PaintDetailsList(QPainter& painter, TMouseLayout& layout);

  QRect m_problemNumberRect;
  std::vector<QRect> m_linkRects;
  QRect m_mainVariantMark, m_movesTab, m_detailsTab;
  std::vector<QRect> m_branchMarks, m_commentMarks;
  // The moves-list cells as last painted with the comment of their variant
  // move (empty: the cell's general help is its tooltip).
  std::vector<std::pair<QRect, std::string>> m_cellToolTips;
  std::vector<QString> m_detailTexts;
  bool m_fitPending = false;
  int m_movesRowHeight = 25;  // row height of the moves list as last painted
  std::unique_ptr<BoardMouseHost> m_ownMouseHost;
  TMouseInputHost* m_mouseHost = nullptr;
  uint8_t m_dragTarget = kNoSquare;
  bool m_dragIllegal = false;
  bool m_dragPromotion = false;
  bool m_handCursor = false;
  bool m_tracking = false;  // TrackMouse runs
};
