#include "app/gui/solve_presenter.h"

#include <QCoreApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QThread>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "app/core/gui_log.h"
#include "app/core/mouse_input.h"
#include "app/core/problem_helpers.h"
#include "app/core/progress_receiver.h"
#include "app/core/result_texts.h"
#include "app/core/variant_play.h"
#include "app/core/view_state.h"
#include "app/gui/board_view.h"
#include "app/gui/busy_indicator.h"
#include "engine/position/board_moves.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/user_prompt.h"
#include "problems/collection.h"
#include "problems/problem.h"

namespace {

// The frame drawn around the highlighted square of the animation.
class SquareFrame : public QWidget {
 public:
  explicit SquareFrame(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName("solveHighlight");
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(QColor(0xE0, 0x10, 0x10), 4));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect().adjusted(2, 2, -2, -2));
  }
};

// One move presentation in the count of MovePresentationCount: counted off
// when it ends, or when its queued steps are dropped (the presenter went).
struct TMovePresentationToken {
  TMovePresentationToken() { MovePresentationCount().fetch_add(1); }
  ~TMovePresentationToken() { End(); }
  void End() {
    if (!ended.exchange(true)) MovePresentationCount().fetch_sub(1);
  }
  std::atomic<bool> ended{false};
};

uint32_t PackMove(const TChessMove& move) {
  return static_cast<uint32_t>(move.From) | (static_cast<uint32_t>(move.To) << 8) |
         (static_cast<uint32_t>(move.PromotionKind()) << 16);
}

// The position after White's move on `board`, or null when it is not legal.
TChessboard* PlayWhiteMove(TChessboard* board, const TChessMove& move) {
  if (board == nullptr || board->m_pSearchContext == nullptr || board->m_shPliesLeft == 0) return nullptr;
  if (!board->RecountFigures(false)) return nullptr;
  if (MakeMoveIfLegal(board, PackMove(move)) == 0) return nullptr;
  return NextPlyRecord(board);
}

}  // namespace

SolvePresenter::SolvePresenter(BoardView* board, QObject* parent) : QObject(parent), m_board(board) {
  if (board != nullptr) m_highlightFrame = new SquareFrame(board);
  SetSolvingHost(this);
}

SolvePresenter::~SolvePresenter() {
  SetSolvingHost(nullptr);
  StopAllSolving();
  JoinSolvingThreads();
}

void SolvePresenter::Post(std::function<void()> work) {
  QPointer<SolvePresenter> self(this);
  auto guarded = [self, work = std::move(work)] {
    if (self.isNull()) return;
    try {
      work();
    } catch (...) {
      LogCaughtError("Solve presentation");
    }
  };
  if (QThread::currentThread() == thread()) {
    guarded();
  } else {
    QMetaObject::invokeMethod(this, std::move(guarded), Qt::QueuedConnection);
  }
}

void SolvePresenter::SetBusyIndicator(int mode) {
  if (m_busy != nullptr) m_busy->SetBusyIndicator(mode);
}

void SolvePresenter::StartClock(int32_t problemId) {
  Post([this, problemId] {
    QTimer*& timer = m_clocks[problemId];
    if (timer == nullptr) {
      timer = new QTimer(this);
      timer->setInterval(kClockIntervalMs);
      connect(timer, &QTimer::timeout, this, [this, problemId] {
        TickSolvingClock(problemId);
        if (m_board != nullptr) m_board->update();
      });
    }
    ResetSolvingClock(problemId);
    timer->start();
  });
}

void SolvePresenter::StopClock(int32_t problemId) {
  Post([this, problemId] {
    const auto it = m_clocks.find(problemId);
    if (it != m_clocks.end()) it->second->stop();
  });
}

bool SolvePresenter::IsClockRunning(int32_t problemId) const {
  const auto it = m_clocks.find(problemId);
  return it != m_clocks.end() && it->second->isActive();
}

void SolvePresenter::SetStatusText(const std::string& text) {
  Post([this, text] { ShowStatus(text); });
}

void SolvePresenter::FoundSoFarChanged(int32_t problemId) {
  Post([this, problemId] {
    if (ViewState().currentId == problemId && m_board != nullptr) m_board->update();
  });
}

void SolvePresenter::SolveFinished(const TSolveOutcome& outcome) {
  Post([this, outcome] { Present(outcome); });
}

void SolvePresenter::AnimateAndPlayMove(const TChessMove& move, int pauseMs, int32_t problemId,
                                        std::function<void(bool played)> played) {
  auto token = std::make_shared<TMovePresentationToken>();
  // Runs once the presentation is over, whichever way it ends.
  auto end = std::make_shared<std::function<void(bool)>>([this, played, move, token](bool wasPlayed) {
    m_animating = false;
    if (m_highlighted == move.To || !wasPlayed) Highlight(255);
    try {
      if (played) played(wasPlayed);
    } catch (...) {
      LogCaughtError("Move presentation");
    }
    token->End();
  });
  auto start = [this, move, pauseMs, problemId, end] {
    m_animating = true;
    Highlight(move.From);
    QTimer::singleShot(pauseMs, this, [this, move, pauseMs, problemId, end] {
      bool wasPlayed = false;
      try {
        TViewState& view = ViewState();
        TChessboard* shown = view.shownBoard;
        const auto problem = CurrentProblem();
        if (problem != nullptr && problem->m_nId == problemId && shown != nullptr && shown->m_shPliesLeft > 0 &&
            move.From < 64 && move.To < 64 && shown->RecountFigures(false) &&
            MakeMoveIfLegal(shown, PackMove(move)) != 0) {
          Highlight(move.To);
          SetAsCurrentPosition(NextPlyRecord(shown), false, false);
          SyncRedoListWithMove(move, -1);
          wasPlayed = true;
        }
        Redraw();
      } catch (...) {
        LogCaughtError("Move presentation");
      }
      if (!wasPlayed) {
        (*end)(false);
        return;
      }
      QTimer::singleShot(pauseMs, this, [end] { (*end)(true); });
    });
  };
  if (QThread::currentThread() == thread()) {
    start();
  } else {
    QMetaObject::invokeMethod(this, start, Qt::QueuedConnection);
  }
}

void SolvePresenter::ProcessEvents() { QCoreApplication::processEvents(QEventLoop::AllEvents, 20); }

void SolvePresenter::Redraw() {
  RefreshView();
  if (m_board != nullptr) m_board->update();
}

void SolvePresenter::ShowStatusNow(const std::string& text) {
  ShowStatus(text);
  if (m_board != nullptr) m_board->repaint();
}

int16_t SolvePresenter::PeekedThread() {
  const TProgressPanelState state = ProgressPanelState();
  return state.peekedThread == -1 ? int16_t{-1} : state.peekedThreadIndex;
}

uint8_t SolvePresenter::VariantPresentationState() { return ::VariantPresentationState().load(); }

void SolvePresenter::SetVariantPresentationState(uint8_t state) { ::VariantPresentationState().store(state); }

void SolvePresenter::RequestVariantPresentationStop() { VariantStopRequest().store(true); }

bool SolvePresenter::PressInKeepRegisterCorner() { return MouseInputState().startButtonCorner; }

void SolvePresenter::ShowStatus(const std::string& text) {
  ViewState().statusText = text;
  SetProgressStatusText(text);
  Redraw();
}

void SolvePresenter::Box(int kind, const std::string& caption, const std::string& text) {
  ShowUserMessage(static_cast<TPromptKind>(kind), caption, text);
}

void SolvePresenter::Highlight(int square) {
  m_highlighted = square;
  if (m_highlightFrame == nullptr || m_board == nullptr) return;
  if (square < 0 || square > 63) {
    m_highlightFrame->hide();
  } else {
    m_highlightFrame->setGeometry(BoardView::SquareRect(square, ViewState().boardViewRotated));
    m_highlightFrame->show();
    m_highlightFrame->raise();
  }
  m_board->update();
}

void SolvePresenter::Present(const TSolveOutcome& outcome) {
  try {
    // The engine is done with the start position: the window shows it again.
    ReleaseSolveDisplayBoard(outcome.problemId);
    PresentOrThrow(outcome);
  } catch (...) {
    ViewState().shownProblemSolving = false;
    Box(static_cast<int>(TPromptKind::Warning), SolveErrorCaption(), CaughtErrorText());
    Finish(outcome.problemId);
  }
}

void SolvePresenter::PresentOrThrow(const TSolveOutcome& outcome) {
  TViewState& view = ViewState();
  const int32_t id = outcome.problemId;
  if (outcome.failed) {
    ShowStatus(std::string());
    if (view.currentId == id) {
      view.shownProblemSolving = false;
      Redraw();
      Box(static_cast<int>(TPromptKind::Warning), SolveErrorCaption(), outcome.error);
    } else {
      const TReportBox box = SolveErrorReport(id, outcome.description, outcome.error);
      Redraw();
      Box(static_cast<int>(TPromptKind::Warning), box.caption, box.text);
    }
    Finish(id);
    return;
  }
  const auto problem = OpenCollection().Find(id);
  if (view.currentId != id || problem == nullptr) {
    PresentElsewhere(outcome);
    return;
  }
  TChessboard* start = problem->StartPosition();
  const std::string& threats = outcome.threatText;
  std::string text;
  if (outcome.useStoredSolution && outcome.storedInfo.m_nDate != 0) {
    text = StoredSolutionText(FormatSolutionMoves(start, outcome.solutions, nullptr), outcome.storedInfo, threats);
  } else {
    std::vector<uint8_t> qualities;
    for (const TChessMove& move : outcome.solutions) qualities.push_back(GetMateQualityOfMove(start, move));
    text = FormatSolutionMoves(start, outcome.solutions, &qualities) + SolvingTimeText(outcome.elapsedMs) + threats;
    if (outcome.stopped && outcome.solutions.empty()) text = SolveStoppedText() + text;
  }
  if (!outcome.stopped || !outcome.solutions.empty())
    LogPositionToGUILog(start, outcome.stopped ? "Engine stopped: %s" : "Engine has completed: %s", text,
                        outcome.allSolutions);
  ShowStatus(text);
  if (outcome.solutions.empty()) {
    view.shownProblemSolving = false;
    Redraw();
    if (!outcome.stopped && !outcome.regressionTest)
      Box(static_cast<int>(TPromptKind::Information), MateSearchResultCaption(),
          NoSolutionText(outcome.plies / 2 + 1, outcome.relaxationOff, outcome.passWithoutHeuristicsSkipped));
    Finish(id);
    return;
  }
  if (outcome.solutions.size() >= 2 && !outcome.regressionTest)
    Box(static_cast<int>(TPromptKind::Information), MateSearchResultCaption(),
        SeveralSolutionsText(outcome.optionFlags, outcome.solutions.size()));
  AnimateKey(outcome);
}

void SolvePresenter::PresentElsewhere(const TSolveOutcome& outcome) {
  const int32_t id = outcome.problemId;
  RefreshView();
  const auto problem = OpenCollection().Find(id);
  TChessboard* start = problem != nullptr ? problem->StartPosition() : nullptr;
  std::vector<std::string> texts;
  for (const TChessMove& move : outcome.solutions)
    texts.push_back(start != nullptr && move.From < 64 && move.To < 64
                        ? MoveToText(move, start->m_aBoard[move.From], start->m_aBoard[move.To] != 0)
                        : FormatMoveLongNotation(move));
  // The key is played on that problem's own board; nothing is drawn.
  if (start != nullptr && !outcome.solutions.empty() && problem->m_pCurrentPosition == start &&
      !IsSolveRunning(id, false)) {
    if (TChessboard* after = PlayWhiteMove(start, outcome.solutions[0])) {
      problem->m_pCurrentPosition = after;
      SyncRedoListWithMove(outcome.solutions[0], id);
    }
  }
  const TReportBox box = SolveCompletionReport(id, outcome.description, texts, outcome.stopped);
  if (start != nullptr) LogPositionToGUILog(start, "Engine has completed: %s\n", box.text, true);
  Box(static_cast<int>(TPromptKind::Information), box.caption, box.text);
  Finish(id);
}

void SolvePresenter::AnimateKey(const TSolveOutcome& outcome) {
  m_animating = true;
  Highlight(outcome.solutions[0].From);
  QTimer::singleShot(PauseFor(outcome), this, [this, outcome] {
    try {
      PlayKey(outcome);
    } catch (...) {
      LogCaughtError("Key animation");
      m_animating = false;
      Highlight(255);
      Finish(outcome.problemId);
    }
  });
}

void SolvePresenter::PlayKey(const TSolveOutcome& outcome) {
  TViewState& view = ViewState();
  const auto problem = CurrentProblem();
  const TChessMove& key = outcome.solutions[0];
  // The user went to another problem or position meanwhile: the board stays.
  if (problem == nullptr || problem->m_nId != outcome.problemId || view.shownBoard != problem->StartPosition() ||
      IsSolveRunning(outcome.problemId, false)) {
    m_animating = false;
    Highlight(255);
    Finish(outcome.problemId);
    return;
  }
  Highlight(key.To);
  if (TChessboard* after = PlayWhiteMove(problem->StartPosition(), key)) {
    SetAsCurrentPosition(after, false, false);
    SyncRedoListWithMove(key, -1);
  }
  view.shownProblemSolving = false;
  Redraw();
  QTimer::singleShot(PauseFor(outcome), this, [this, outcome] { EndAnimation(outcome); });
}

void SolvePresenter::EndAnimation(const TSolveOutcome& outcome) {
  m_animating = false;
  if (m_highlighted == outcome.solutions[0].To) Highlight(255);
  // "Solve and show the whole main variant" goes on with the next move.
  std::atomic<uint8_t>& whole = WholeVariantMode();
  const auto problem = CurrentProblem();
  if (outcome.wholeVariantModeAtStart == 1 && whole.load() == 1 && problem != nullptr &&
      problem->m_nId == outcome.problemId) {
    const TChessboard* shown = ViewState().shownBoard;
    if (shown != nullptr && shown->m_shPliesLeft > 0) {
      QTimer::singleShot(100, this, [this] {
        try {
          StartSolving(false, *this);
        } catch (...) {
          Box(static_cast<int>(TPromptKind::Warning), SolveErrorCaption(), CaughtErrorText());
        }
      });
    } else {
      whole = 0;
      Redraw();
    }
  }
  Finish(outcome.problemId);
}

int SolvePresenter::PauseFor(const TSolveOutcome& outcome) const {
  return outcome.regressionTest ? std::min(m_pauseMs, 100) : m_pauseMs;
}

void SolvePresenter::Finish(int32_t problemId) {
  ++m_presented;
  emit solvePresented(problemId);
}
