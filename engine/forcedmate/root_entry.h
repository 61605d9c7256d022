// The steps of the forced-mate root entries that do not depend on the
// template arguments: the poll of the solve state before the fixed first
// move, the restore after each child search, the repetition test, Black's
// replies, the probe of an unmated reply, the confirmation with its register
// store, and the moves-log lines of the root.
#pragma once

#include <cstdint>

#include "engine/position/chessboard.h"

inline bool IsSameRootMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && (a.Promotion & 0x1F) == (b.Promotion & 0x1F);
}

// ---- which root entry ran last on this thread (diagnostics and tests) ----
struct TRootEntryTrace {
  uint8_t stage = 0xFF;  // 0xFF: none since the last reset
  uint8_t verifyHeuristics = 0;
  uint8_t logMoves = 0;
  int16_t depth = 0;
};
void NoteRootEntry(uint8_t stage, uint8_t verifyHeuristics, uint8_t logMoves, int16_t depth);
TRootEntryTrace LastRootEntryOfThread();
void ResetRootEntryTrace();

// ---- entry ----
// Groups B and C: takes the list handed to the context (the hand-over flag
// is cleared in any case). False when none was handed. A list longer than
// the first-move capacity is cut to it.
bool TakeHandedFirstMoves(TChessboard* root, TMoveList& list);

// ---- pause, skip and stop ----
enum class TRootPoll : uint8_t { Play, ReturnFalse, ReturnTrue };
// Before the fixed first move at `index` is played: waits on a pause or hold
// (10 ms sleeps), ends on a stop, answers or serves a skip request; serving
// may reorder the list and lower `index` by one.
TRootPoll PollRootBeforeFirstMove(TChessboard* root, TMoveList& list, int& index);
// After each child search: ends a skip request aimed below the root.
void RestoreSolveStateAfterReply(TChessboard* root);

// Clears, when the entry returns, the per-ply list entries at the root's
// plies and the first-move plies that still point at the entry's own lists,
// so that no reader follows a pointer into a finished entry's frame.
class TRootListsPublication {
 public:
  TRootListsPublication(TChessboard* root, const TMoveList* firstMoves, const TMoveList* replies)
      : m_pRoot(root), m_pFirstMoves(firstMoves), m_pReplies(replies) {}
  ~TRootListsPublication();
  TRootListsPublication(const TRootListsPublication&) = delete;
  TRootListsPublication& operator=(const TRootListsPublication&) = delete;

 private:
  TChessboard* m_pRoot;
  const TMoveList* m_pFirstMoves;
  const TMoveList* m_pReplies;
};

// ---- repetition ----
// The position just made repeats an earlier one of its line (4, 6, ... plies
// back across reversible moves, Black's castling rights equal) whose plies
// left are nonzero, of the same parity and within the problem's limit.
bool IsPositionRepeatedInLine(const TChessboard* position);

// ---- Black's replies ----
// Black to move, not in check: every Black man's moves in square order, then
// the pass in one-colour modes. In check: the king's steps and check evasions.
void GenerateRootReplies(TChessboard* firstMove, TMoveList& replies);

enum class TRootReplies : uint8_t { Mated, Refuted, Play };
// Check test, generation, filter (group A: the verification filters; B, C:
// the plain ones; skipped for one reply or a root below 4 plies) and the
// per-ply entries at the first-move position's plies.
template <bool kLog>
TRootReplies PrepareRootReplies(TChessboard* root, TChessboard* firstMove, TMoveList& replies, bool groupA);

enum class TRootReply : uint8_t { Illegal, Refutes, Repeats, Made };
// Makes reply i on the reply record (returned in *record), writes its index,
// logs it (logged entries) and tests the repetition.
template <bool kLog>
TRootReply MakeRootReply(TChessboard* firstMove, TMoveList& replies, int i, TChessboard** record);

// ---- probe, confirmation, log ----
// The reply the stage's search left unmated, after White's first move took
// Black's last free piece: the plain mate search under adjusted heuristics.
template <bool kLog>
bool ProbeUnmatedReply(TChessboard* root, TChessboard* firstMove, TChessboard* reply);
// Stores the solved root position unless a guard forbids it (also when a
// one-colour position finds no empty square for its register mark).
void StoreSolvedRootPosition(TChessboard* root);
// The "mate" line under the confirmed first move.
void LogRootMate(TChessboard* firstMove);
// Store, the "mate" line of the logged entries, and RESULT_MATE.
template <bool kLog>
TSearchResult ConfirmRootMate(TChessboard* root, TChessboard* firstMove) {
  StoreSolvedRootPosition(root);
  if constexpr (kLog) LogRootMate(firstMove);
  return RESULT_MATE;
}
// The doubtful line of the root; with bEmptyBuiltList the doubtful reason
// becomes SH_FINDFORCEDMATE first.
void LogRootDoubtful(TChessboard* root, bool bEmptyBuiltList);
// Logs a first move the loop has just made.
void LogRootFirstMove(TChessboard* firstMove);
