// The window's side of the solves: the host of the solving threads and of
// the solve commands (app/core/solve_control.h). What a solving thread asks
// of the window (status line, clock, busy indicator, its result) arrives
// here queued and is carried out on the window's thread: the result goes to
// the status line, the rederERE.log line and the "Mate search result" box,
// and the first solution move is highlighted and played on the board. A
// result of a problem no longer shown goes to its completion box instead.
//
// One presenter lives beside the main window; it installs itself as the
// solving host and, when it goes, stops every solve and joins the threads.
#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>
#include <map>
#include <string>

#include "app/core/solve_control.h"

class BoardView;
class BusyIndicator;
class QWidget;

class SolvePresenter : public QObject, public TSolveControlHost {
  Q_OBJECT

 public:
  static constexpr int kAnimationPauseMs = 800;
  static constexpr int kClockIntervalMs = 1000;

  explicit SolvePresenter(BoardView* board, QObject* parent = nullptr);
  ~SolvePresenter() override;

  void SetBusyIndicatorWidget(BusyIndicator* indicator) { m_busy = indicator; }
  // The pause of each step of the key's animation (800 ms; 100 ms in the
  // regression test).
  void SetAnimationPauseMs(int ms) { m_pauseMs = ms; }

  // ---- TSolvingHost: any thread, queued to the window's thread ----
  void SetBusyIndicator(int mode) override;
  void StartClock(int32_t problemId) override;
  void StopClock(int32_t problemId) override;
  void SetStatusText(const std::string& text) override;
  void FoundSoFarChanged(int32_t problemId) override;
  void SolveFinished(const TSolveOutcome& outcome) override;
  void AnimateAndPlayMove(const TChessMove& move, int pauseMs, int32_t problemId,
                          std::function<void(bool played)> played) override;

  // ---- TSolveControlHost: window's thread ----
  void ProcessEvents() override;
  void Redraw() override;
  void ShowStatusNow(const std::string& text) override;
  int16_t PeekedThread() override;
  uint8_t VariantPresentationState() override;
  void SetVariantPresentationState(uint8_t state) override;
  void RequestVariantPresentationStop() override;
  bool PressInKeepRegisterCorner() override;

  // ---- what is shown ----
  // The highlighted square of the animation (0..63), 255 none.
  int HighlightedSquare() const { return m_highlighted; }
  bool IsAnimating() const { return m_animating; }
  bool IsClockRunning(int32_t problemId) const;
  // Results presented completely (the animation included).
  int PresentedCount() const { return m_presented; }

 signals:
  // A solve's result has been presented completely.
  void solvePresented(int problemId);

 private:
  void Post(std::function<void()> work);
  void Present(const TSolveOutcome& outcome);
  void PresentOrThrow(const TSolveOutcome& outcome);
  void PresentElsewhere(const TSolveOutcome& outcome);
  void AnimateKey(const TSolveOutcome& outcome);
  void PlayKey(const TSolveOutcome& outcome);
  void EndAnimation(const TSolveOutcome& outcome);
  void Finish(int32_t problemId);
  int PauseFor(const TSolveOutcome& outcome) const;
  void ShowStatus(const std::string& text);
  void Highlight(int square);
  void Box(int kind, const std::string& caption, const std::string& text);

  QPointer<BoardView> m_board;
  QPointer<BusyIndicator> m_busy;
  QWidget* m_highlightFrame = nullptr;  // a child of the board
  std::map<int32_t, QTimer*> m_clocks;  // children of the presenter
  int m_pauseMs = kAnimationPauseMs;
  int m_highlighted = 255;
  bool m_animating = false;
  int m_presented = 0;
};
