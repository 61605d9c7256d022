// Small routines of the solving threads, the message feed and the window:
// text splitting, Black's defence records, the move map of an online
// tablebase answer, the pin test of the board view, the context reset before
// a solve from the displayed position, the regression-test starter, a
// temporary-file guard and the batch solver's result note.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "engine/position/chessboard.h"
#include "engine/position/search_context.h"
#include "net/lichess_answer_standin.h"
#include "platform/thread.h"

// Clears `tokens`; every character of `text` found in `delimiters` ends a
// token (empty tokens included); a non-empty remainder is the last token.
void SplitByAnyOf(const std::string& text, const std::string& delimiters, std::vector<std::string>& tokens);

// ---- Black's defences ----

// A move with its text, as the notation code gives it (LastMoveToText).
using TMoveWithText = std::pair<TChessMove, std::string>;

struct TDefenceKey {
  TChessMove m_Move;
  uint8_t m_bFlag = 0;
};

struct TDefenceRecord {
  TChessMove m_Move;
  std::string m_sText;
  uint8_t m_bFlag = 0;

  TDefenceRecord() = default;
  TDefenceRecord(const TMoveWithText& source, uint8_t flag);
  TDefenceKey Key() const { return TDefenceKey{m_Move, m_bFlag}; }
};

void swap(TDefenceRecord& a, TDefenceRecord& b) noexcept;

using TDefenceList = std::vector<TDefenceRecord>;

// The first record with the same from and to squares, promotion kind and
// flag as `record`; `last` when there is none.
TDefenceList::const_iterator FindDefenceRecord(TDefenceList::const_iterator first, TDefenceList::const_iterator last,
                                               const TDefenceRecord& record);
size_t CountUnflaggedDefences(TDefenceList::const_iterator first, TDefenceList::const_iterator last);

// The map's size less one for each group present: the key 1, a key in 2-3,
// a key in 4-5, a key in 6-7.
template <typename TValue>
size_t CountKeysOutsideOddGroups(const std::map<uint8_t, TValue>& map) {
  size_t count = map.size();
  if (map.count(1) != 0) --count;
  for (uint8_t low : {uint8_t{2}, uint8_t{4}, uint8_t{6}})
    if (map.count(low) != 0 || map.count(static_cast<uint8_t>(low + 1)) != 0) --count;
  return count;
}

// ---- online tablebase answers ----

// Answer moves by score, as the solving thread shows them.
using TOnlineAnswerMoveMap = std::map<uint16_t, std::vector<TDefenceRecord>>;

// The score of an answer move: distance to mate and result adjusted to the
// side to move in the position.
uint16_t ScoreOnlineAnswerMove(uint16_t distanceToMate, int8_t result, bool whiteToMove);

// Adds every move of the answer (when its count is not negative) under its
// score. Moves with a square off the board are left out.
void BuildOnlineAnswerMoveMap(const CLiChessAnswer& answer, TOnlineAnswerMoveMap& map, const TChessboard* position);

// ---- board view ----

// The square of the black man pinned against the black king by the white
// line piece on `sq`, when that man cannot move along the pin line; else 0.
Square FindPinnedBlackMan(const TChessboard* position, Square sq);

// ---- solving threads ----

// The reset of ResetSearchContext that keeps the root pointers, the worker
// number and the moves log: spare index, per-ply tables, first-move lists and
// heuristic parameters go back to their start values.
void ResetSearchContextForCurrentPosition(TSearchContext* context);

// Starts the regression test procedure with its two flags on `thread`;
// throws a SolverError with the system's text of "resource unavailable, try
// again" when no thread starts.
using TRegressionTestProc = void (*)(uint8_t flagA, uint8_t flagB);
void StartRegressionTestThread(platform::Thread& thread, TRegressionTestProc proc, uint8_t flagA, uint8_t flagB);

// Deletes its file when it goes out of scope.
class TTempFileGuard {
 public:
  explicit TTempFileGuard(std::filesystem::path path) : m_Path(std::move(path)) {}
  ~TTempFileGuard();
  TTempFileGuard(const TTempFileGuard&) = delete;
  TTempFileGuard& operator=(const TTempFileGuard&) = delete;
  const std::filesystem::path& Path() const { return m_Path; }

 private:
  std::filesystem::path m_Path;
};

// A result of the batch solver: a value and its text.
struct TResultNote {
  uint32_t m_nValue = 0;
  std::string m_sText;
  std::wstring m_wsText;

  // A null text gives an empty one.
  TResultNote(uint32_t value, const char* text) : m_nValue(value), m_sText(text ? text : "") {}
};
