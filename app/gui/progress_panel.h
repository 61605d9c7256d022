// The progress panel below the board and the elapsed-time clock of the
// solves. Both live on the window's thread: the panel polls the repaint
// requests the engine's progress hook raises (app/core/progress_receiver.h)
// on a timer, at most every 500 ms, and paints from the shared state; the
// searching threads never touch a widget.
#pragma once

#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/search/progress.h"

class SolvingClock;

class ProgressPanel : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kRepaintIntervalMs = 500;
  // Where the panel lies in the main window's client area.
  static QRect DefaultGeometry() { return QRect(55, 470, 555, 32); }

  explicit ProgressPanel(QWidget* parent = nullptr);

  // One step of the repaint timer: takes the current problem and a changed
  // status text from the view state and repaints the panel (or the whole
  // window) when asked to.
  void PollRepaint();
  // A click at a point of the parent's coordinates: inside the panel it
  // selects a line entry or shows the heuristics one by one; outside it
  // clears both. True when the point lies inside the panel.
  bool HitTest(const QPoint& parentPoint);
  // The entry of the line of moves drawn at a point of the panel as last
  // painted; none when no entry lies there.
  std::optional<ProgressLineMove> EntryAt(const QPoint& point) const;

  // The pass item and the texts as last painted, in painting order (tests).
  QRect PassItemRect() const { return m_passRect; }
  const QStringList& PaintedTexts() const { return m_paintedTexts; }
  void SetClock(SolvingClock* clock) { m_clock = clock; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void ApplyClick(bool inside, const QPoint& point);

  QTimer m_timer;
  QRect m_passRect;
  QStringList m_paintedTexts;
  SolvingClock* m_clock = nullptr;
  std::string m_shownViewStatus;  // the view state's status text last taken
};

class SolvingClock : public QWidget {
  Q_OBJECT

 public:
  static QRect DefaultGeometry() { return QRect(430, 95, 63, 28); }

  explicit SolvingClock(QWidget* parent = nullptr);

  // Starts (a one-second timer) or stops the clock of a solve.
  void SetClockTimer(int32_t solveId, bool on);
  bool IsRunning() const { return !m_timers.empty(); }
  bool IsRunning(int32_t solveId) const { return m_timers.count(solveId) != 0; }
  // One second of a solve; repaints when it is the current problem's.
  void OnClockTimer(int32_t solveId);
  // Shown while the current problem's clock runs.
  void Refresh();
  // The text the clock shows for the current problem ("" for none).
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::map<int32_t, std::unique_ptr<QTimer>> m_timers;
};

struct TFirstMoveList;
class QPainter;

// Draws the candidate moves of a chosen ply with their cells at (x, y) of the
// painter (the main window puts them at (435, 130)), over the panel's ground.
void PaintFirstMoveList(QPainter& painter, int x, int y, const TFirstMoveList& list);

struct TProgressWidgets {
  ProgressPanel* panel = nullptr;
  SolvingClock* clock = nullptr;
};

// Makes the panel and the clock children of the window's client widget at
// their places and installs the engine's progress hooks.
TProgressWidgets InstallProgressPanel(QWidget* client);
