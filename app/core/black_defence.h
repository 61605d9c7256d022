// Black's best defence: the thread that finds Black's reply for a position of
// a problem's played line with Black to move, the threats White has after a
// Black pass, and the choice of the reply shown when every reply loses.
//
// BlackDefenceThreadProc (app/core/solving_threads.h) runs on a solving
// thread of the registry. It reads the problem and the position once at
// entry, runs the cheap analyses of app/core/defence_analysis.h, searches
// Black's replies with the engine on an empty temporary register (the
// problem's own register is set aside and given back on every way out of the
// thread), chooses the reply to present, and hands the status line, the
// reply and the boxes to the window's thread (PostToGuiThread and the
// solving host). No exception leaves the thread.
//
// The choice functions play their moves on copies in the position's search
// context and belong to the thread that owns that context.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "app/core/defence_analysis.h"
#include "app/core/result_texts.h"
#include "engine/position/chessboard.h"

// Running defence threads (incremented at the start, decremented as the very
// last step of every run).
std::atomic<int64_t>& BlackDefenceThreadCount();

// ---- threats ----
// White to move: White's quickest mates of at most `cap` plies (odd lengths
// 1, 3, 5, ...) that every Black reply cannot prevent; only the shortest
// length found is entered into `threats`. The number of threats recorded.
uint8_t FindQuickestThreats(TChessboard* position, uint16_t cap, TThreatsMap& threats);
// Black to move: the threats White would have if Black could pass; 0 when
// Black is in check or no plies remain. `depth` is lowered by two while it
// is not below the plies left.
uint8_t FindThreatsAfterBlackPass(TChessboard* position, int16_t depth, TThreatsMap& threats);

// ---- the presented choice when every reply loses ----
// White's first moves that mate within `plies` (White to move; `plies` not
// above the plies left), in generation order. Searched without heuristics.
std::vector<TChessMove> FindMatingFirstMoves(TChessboard* position, uint16_t plies);
// Black to move, every reply mated within `a` plies: the reply after which
// White has the fewest mating first moves (a line forced all the way counts
// as none), replies whose only mate is `threat` placed last. `ties` gets the
// equally good replies. The empty move when no sweep completed. Throws
// SolverError("Thread stopped") when the problem's solve is stopped.
TChessMove FindBestLookingDefence(TChessboard* position, uint16_t a, const TChessMove* threat,
                                  std::vector<TDefenceCandidate>& ties);
// White to move: after White's move `move` some Black reply leaves White a
// single mating move at every step down to the mate.
bool LeadsToUniqueMatingLine(TChessboard* position, const TChessMove& move);
bool HasReplyWithUniqueMatingLine(TChessboard* position);
// Black to move: eliminates the replies that lose quickest (mate in one, in
// two, deeper searches up to 13 plies, then the temporary register) and
// returns the first survivor; the empty move when Black has no legal move.
// With `warn`, an empty register on a long position is reported to the user.
TChessMove ChooseDefenceByElimination(TChessboard* position, bool warn);
// Among equally good replies: a promotion to a bishop, rook or knight gives
// way to the queen promotion of the same move when that is among them.
TChessMove PreferQueenPromotion(const TChessMove& chosen, const std::vector<TDefenceCandidate>& ties);

// ---- the status line of a finished run ----
struct TDefenceStatus {
  bool onlyReply = false;
  bool avoidsFastMate = false;
  bool onlyReplyMateKnown = false;  // the register knows White's mate after the one reply
  bool lost = false;                // every reply loses
  bool singleLegal = false;
  bool fromRegister = false;
  bool stopped = false;
  std::vector<std::string> moves;        // the presented moves' texts
  std::vector<std::string> equivalents;  // the equally good replies, the presented one first
  int separatorIndex = 255;              // equivalents from this index follow " | "
  bool fromPrecalculatedData = false;    // equivalents are separated by ", " only
};
// The status line in the interface language.
std::string DefenceStatusText(const TDefenceStatus& status);
// "Analysis stopped by user", "No valid move found", the repetition texts,
// the empty-register warning and the completion box of a problem no longer shown.
std::string DefenceAnalysisStoppedText();
std::string NoValidMoveFoundText();
std::string RepetitionBeforeDefenceText();
std::string RepetitionAfterDefenceText();
std::string PositionRepetitionStatusText();
std::string NoRegisterDataWarningText();
std::string WarningCaption();
TReportBox DefenceCompletionReport(int32_t problemId, const std::vector<std::string>& moveTexts);

// ---- test hook ----
// Replaces the engine's search of Black's replies in the thread (null: the
// engine's). The hook may throw, to test the thread's way out.
using TDefenceSearchHook = uint8_t (*)(TChessboard* position);
TDefenceSearchHook SetDefenceSearchHook(TDefenceSearchHook hook);
