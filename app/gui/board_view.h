// The drawn client area of the main window: the title strip with the
// problem's number, stipulation and description, the board with its men, the
// file letters and rank numbers, the buttons around the board, the piece
// palette and the setting-mode help, the status strip and the register count.
// It paints from the view state (app/core/view_state.h) and keeps nothing of
// its own but the hit rectangles of its last paint.
#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>
#include <vector>

class QPainter;
struct TChessboard;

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

 signals:
  void previousProblemClicked();
  void nextProblemClicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  void PaintTitle(QPainter& painter);
  void PaintDescription(QPainter& painter, const QString& description, int left, int available);
  void PaintBoard(QPainter& painter, const TChessboard* board, bool rotated);
  void PaintCoordinates(QPainter& painter, bool rotated);
  void PaintButtons(QPainter& painter, const TChessboard* board);
  void PaintPalette(QPainter& painter, bool settingMode);
  void PaintRightPanel(QPainter& painter, bool settingMode);
  void PaintMovesList(QPainter& painter);
  void PaintStatus(QPainter& painter);
  void PaintSettingFrame(QPainter& painter, const QRect& rect);

  QRect m_problemNumberRect;
  std::vector<QRect> m_linkRects;
  int m_movesRowHeight = 25;  // row height of the moves list as last painted
};
