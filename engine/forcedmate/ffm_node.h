// The steps of the forced-mate node that do not depend on its template
// arguments: the handed-over candidates, the near-leaf hand-over, the per-ply
// move-list entries of the context, the poll of the solve state and the
// release after a recursion, the repetition test, the reply list and its
// filter, the child bound, the stage-3 retry scope, the stage-2 fallback
// test, the spawner hand-off test and the second opinion. The template body
// (find_forced_mate_impl.h) only strings them together.
#pragma once

#include <cstdint>

#include "engine/forcedmate/ffm_candidates.h"
#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"

// The spawner's answer when it built no level: the node searches its list itself.
constexpr TSearchResult kFFMLevelNotBuilt = 128;

// Plies bound of a move bound n: 2n - 1 in 16 bits (n = 0 gives 65535).
constexpr uint16_t FFMPliesBound(uint16_t n) { return static_cast<uint16_t>(2u * n - 1u); }

// Reads and clears the context's hand-over byte; when it was set, fills
// `handOff` with the handed slice and returns true. Any later node on the
// context (the recursion included) collects its own candidates.
bool TakeHandedFFMMoves(TChessboard* node, TFFMHandOff* handOff);

// Near-leaf hand-over for nodes with 3 or fewer plies left or a plies bound
// `a` of 3 or less: mate in one, then the three-ply mate in two (on a copy
// with 3 plies left when the bound, not the position, is short). With `log`
// the result line is written (252 when the bound ended a line without mate).
TSearchResult HandOverNearLeaf(TChessboard* node, uint16_t a, bool log);

// Publishes a node's move list in the context's per-ply entries while the
// node's frame lives; the entries are cleared when the frame ends (also on an
// exception), so no entry ever points into a finished frame.
class TPlyMovesEntry {
 public:
  TPlyMovesEntry(TChessboard* owner, uint16_t plies, TMoveList* list);
  ~TPlyMovesEntry();
  TPlyMovesEntry(const TPlyMovesEntry&) = delete;
  TPlyMovesEntry& operator=(const TPlyMovesEntry&) = delete;
  // Writes the count and the list again (after a reorder or a new count).
  void Publish();
  // Both current-move indexes of the entry's ply.
  void SetCurrent(int index);

 private:
  TSearchState::Plain* m_pState;
  uint16_t m_shPlies;
  TMoveList* m_pList;
};

// ---- the solve state: poll at the head of White's loop, release after a recursion ----
enum class TFFMPoll : uint8_t { Go, NoMate, Mate };

// Nothing addressed to this thread and the context not held: the poll's
// quick test, plain loads only.
bool IsFFMPollQuiet(const TChessboard* node);
// The full poll before candidate j: waits in 10 ms sleeps during a pause or a
// hold, ends the node on a stop, and serves a manual request (depth cut,
// reorder of `list` with j moved back, consume under the spin flag).
TFFMPoll PollFFMLoopHead(TChessboard* node, TMoveList& list, TPlyMovesEntry& entry, int& j);
// After each recursion: a request addressed to this node (or to a worker
// below it) whose depth lies below the node's plies gets the saved state and
// target back, tested again under the spin flag so a stop is never replaced.
void ReleaseFFMRequestAfterRecursion(const TChessboard* node);

// ---- repetitions ----
// The tested position repeats an earlier one of its line (4, 6, ... plies
// back across reversible moves, same Black castling rights) whose remaining
// plies have its parity, are not 0 and lie within the solve's start depth.
bool IsCountedFFMRepetition(const TChessboard* tested);

// ---- Black's side ----
// Black's replies to White's move on `child`: evasions in check, otherwise
// every move of every Black man in square order plus the pass under
// one-colour play. Returns the count.
int CollectFFMReplies(TChessboard* child, TMoveList& replies);
// The Black-reply filter of the verification group (1: the Verify family),
// logged or not; a negative answer refutes White's move, else the new count.
int FilterFFMReplies(TChessboard* child, TMoveList& replies, uint8_t verifyHeuristics, bool log);
// Move bound of the searches after a reply: n - 1, or 4 after a White queen
// move when fewer than three Black pieces stand on the inner squares outside
// the DLFU list (`limitAfterQueenMove`, counted on the node).
uint16_t FFMChildBound(const TChessboard* node, const TChessboard* child, uint16_t n, bool limitAfterQueenMove);

// The context's stage byte is 3 and the reply's HeurParams recomputed for the
// scope's length; the old stage comes back when it ends, also on an exception.
class TStage3RetryScope {
 public:
  explicit TStage3RetryScope(TChessboard* reply);
  ~TStage3RetryScope();
  TStage3RetryScope(const TStage3RetryScope&) = delete;
  TStage3RetryScope& operator=(const TStage3RetryScope&) = delete;

 private:
  THeuristicParams* m_pParams;
  uint8_t m_nSavedStage;
};

// Stages 7-9: White's last move took a Black queen that did not begin the
// line as a pawn (the pawn test only past 2 plies) and the heuristics
// fallback is enabled: the node first runs the stage-2 instance.
bool ShouldRunFFMStage2Fallback(const TChessboard* node);

// Whether the node hands its `count` candidates to its level spawner.
bool MayHandOffFFMCandidates(const TChessboard* node, uint16_t n, int count, bool handed);
// The node's answer for a spawner result other than 128: only 1 is a mate;
// for 253 the repetition reach is carried up one ply; anything else is 0.
TSearchResult MapFFMSpawnerResult(TChessboard* node, TSearchResult r);

// Second opinion on the reply position after a refuting reply: full mate
// searches (logged with `log`) when White's move won Black's last queen or
// free piece and White keeps the force. True when either search mates.
bool FFMSecondOpinionMates(const TChessboard* node, const TChessboard* child, TChessboard* reply, bool log);
