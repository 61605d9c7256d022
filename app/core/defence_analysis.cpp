#include "app/core/defence_analysis.h"

#include <algorithm>
#include <map>

#include "engine/position/black_reply_batches.h"
#include "engine/position/board_moves.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/quicker_mate.h"
#include "engine/search/repetition.h"
#include "engine/search/short_searches.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"
#include "storage/registers/one_colour_mark.h"
#include "storage/registers/register_entry.h"
#include "storage/registers/temporary_register.h"

namespace {

constexpr int kOpen = -1;           // the register knows nothing of the position
constexpr int16_t kRefutes = 0x7FFF;  // a reply that escapes the mate

int CountMen(const TChessboard* position) {
  int men = 0;
  for (FigureCode code : position->m_aBoard)
    if (code != 0) ++men;
  return men;
}

// What the main store of the temporary register knows of a White-to-move
// copy at its plies: the mate length, 0 no mate, or kOpen.
int KnownMateLength(TChessboard* copy) {
  TAggregatedTemporaryChessboardRegister* reg = ProblemTemporaryRegister(copy->m_pProblem);
  if (reg == nullptr) return kOpen;
  const uint16_t h = copy->m_shPliesLeft;
  TChessboardRegisterEntry entry{};
  bool found = false;
  {
    TOneColourMark mark(copy);
    found = reg->FindEntryCopy(copy, &entry);
  }
  if (!found) return kOpen;
  if (entry.MovesMate != 0 && entry.MovesMate <= h) return entry.MovesMate;
  if (entry.MovesNoMate != 0 && entry.MovesNoMate >= h) return 0;
  return kOpen;
}

bool HasWhiteMoveToKnownMate(TChessboard* position, uint16_t plies) {
  TChessMove move{};
  FindWhiteMoveConfirmedByRegisters(position, &move, 0, 0, plies);
  return !IsEmptyMove(move);
}

}  // namespace

bool SameMove(const TChessMove& a, const TChessMove& b) {
  return a.From == b.From && a.To == b.To && a.PromotionKind() == b.PromotionKind();
}

bool IsEmptyMove(const TChessMove& move) { return move.From == 0 && move.To == 0; }

void AddMoveText(std::vector<TMoveText>& list, const TChessMove& move, const std::string& text) {
  for (const TMoveText& entry : list)
    if (SameMove(entry.move, move)) return;
  list.push_back({move, text});
}

void GenerateDefenceReplies(TChessboard* position, TMoveList& replies) {
  replies.Clear();
  if (position->IsBlackInCheck()) {
    GenerateBlackKingMovesAndCheckEvasions(position, replies);
    return;
  }
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlack(position->m_aBoard[sq])) GenerateBlackFigureMoves(position, static_cast<Square>(sq), replies);
  AppendBlackPassWhenAllowed(position, replies);
}

void GenerateWhiteReplies(TChessboard* position, TMoveList& moves) { BuildWhiteMoves(position, moves); }

int MakeBlackMoveOnCopy(TChessboard* position, const TChessMove& move, TChessboard** copy) {
  TChessboard* next = CopyToNextPly(position);
  if (copy != nullptr) *copy = next;
  TChessMove m = move;
  const uint8_t made = MakeBlackMove(next, m, 0);
  if (made == MOVE_REFUSED) return 0;
  return made == MOVE_REFUTES_LINE ? -1 : 1;
}

int MakeWhiteMoveOnCopy(TChessboard* position, const TChessMove& move, TChessboard** copy) {
  TChessboard* next = CopyToNextPly(position);
  if (copy != nullptr) *copy = next;
  TChessMove m = move;
  return MakeWhiteMove(next, m) == MOVE_MADE ? 1 : 0;
}

bool WhiteMatesInTwo(TChessboard* position) {
  if (position->m_shPliesLeft <= 1) return IsMateInOne(position) != 0;
  if (position->m_shPliesLeft <= 3) return IsWhiteMateInTwo(position) != 0;
  TChessboard* limited = CopyToNextPly(position);
  limited->m_shPliesLeft = 3;
  return IsWhiteMateInTwo(limited) != 0;
}

std::string MoveTextOn(const TChessboard* position, const TChessMove& move) {
  if (move.From > 63 || move.To > 63) return std::string();
  const FigureCode mover = position->m_aBoard[move.From];
  bool capture = position->m_aBoard[move.To] != 0 && move.From != move.To;
  // A pawn that moves to another file onto an empty square takes en passant.
  if (!capture && (mover & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To)) capture = true;
  return MoveToText(move, mover, capture);
}

TAggregatedTemporaryChessboardRegister* ProblemTemporaryRegister(const TProblem* problem) {
  if (problem == nullptr) return nullptr;
  if (problem->m_pRegister != nullptr) return problem->m_pRegister;
  return problem->m_tempRegister.get();
}

bool HasBoardImpliedRights(const TChessboard* position) { return IsBoardKeyExact(position); }

bool IsMateKnownInTemporaryRegister(TChessboard* position) {
  if (!HasBoardImpliedRights(position)) return false;
  TAggregatedTemporaryChessboardRegister* reg = ProblemTemporaryRegister(position->m_pProblem);
  if (reg == nullptr) return false;
  TOneColourMark mark(position);
  return FindMateInfo(reg, position->m_shPliesLeft, position, position->Heur, position->HeurParams) == 1;
}

bool FindOnlyReplyAvoidingFastMate(TChessboard* position, TChessMove* move) {
  TMoveList replies;
  GenerateDefenceReplies(position, replies);
  int avoiding = 0;
  TChessMove found{};
  for (const TChessMove& reply : replies) {
    TChessboard* copy = nullptr;
    const int made = MakeBlackMoveOnCopy(position, reply, &copy);
    if (made == 0) continue;
    bool allowsFastMate = false;
    if (made > 0) {
      const uint16_t left = copy->m_shPliesLeft;
      allowsFastMate = IsMateInOne(copy) != 0 || (left > 3 && WhiteMatesInTwo(copy)) ||
                       (left >= 6 && FindMateInUpTo3Moves(copy) != 0) ||
                       (left >= 8 && FindMateInUpTo4Moves(copy) != 0);
    }
    if (allowsFastMate) continue;
    if (++avoiding == 2) return false;
    found = reply;
  }
  if (avoiding != 1) return false;
  if (move != nullptr) *move = found;
  return true;
}

bool IsMateKnownAfterBlackMove(TChessboard* position, const TChessMove& move) {
  TChessboard* copy = nullptr;
  if (MakeBlackMoveOnCopy(position, move, &copy) < 1) return false;
  return IsMateKnownInTemporaryRegister(copy);
}

uint8_t AnalyseDefencesByRegister(TChessboard* position, std::vector<TMoveText>& list, bool exact) {
  list.clear();
  if (position->m_shPliesLeft < 3) return 254;
  TMoveList replies;
  GenerateDefenceReplies(position, replies);
  bool defence = false;
  std::map<uint16_t, std::vector<int>> byLength;  // mate length -> reply indexes
  for (int pass = 1; pass <= 2 && !defence; ++pass) {
    for (int j = 0; j < replies.Size(); ++j) {
      TChessboard* copy = nullptr;
      const int made = MakeBlackMoveOnCopy(position, replies[j], &copy);
      if (made == 0) continue;
      if (made < 0 || !HasBoardImpliedRights(copy)) {
        list.clear();
        return 254;
      }
      int n = KnownMateLength(copy);
      if (n == kOpen || n == 3 || n == 5 || n == 7) {
        if (IsMateInOne(copy) != 0) {
          n = 1;
        } else if (n == 3 || WhiteMatesInTwo(copy)) {
          n = 3;
        } else if (n == 5 || FindMateInUpTo3Moves(copy) != 0) {
          n = 5;
        } else if (n == kOpen) {
          if (!HasWhiteMoveToKnownMate(copy, copy->m_shPliesLeft)) {
            list.clear();
            return 254;
          }
          n = copy->m_shPliesLeft;
        }
      }
      if (pass == 2)
        while (n > 3 && HasWhiteMoveToKnownMate(copy, static_cast<uint16_t>(n - 2))) n -= 2;
      if (n == 0) {
        defence = true;
        AddMoveText(list, replies[j], MoveTextOn(position, replies[j]));
      } else if (pass == 2) {
        byLength[static_cast<uint16_t>(n)].push_back(j);
      }
    }
  }
  if (list.empty() && !byLength.empty()) {
    if (byLength.size() >= 2) {
      auto longest = byLength.rbegin();
      const uint16_t e = longest->first;
      const uint16_t f = std::next(longest)->first;
      const int men = CountMen(position);
      int16_t depth = 0;
      if (f < 14 && (f != 13 || men < 13))
        depth = static_cast<int16_t>(f);
      else if (!exact && e != f + 2)
        depth = men > 12 ? 11 : 13;
      else
        return 254;
      std::vector<int>& group = longest->second;
      std::vector<int> kept;
      for (int j : group) {
        TChessboard* copy = nullptr;
        if (MakeBlackMoveOnCopy(position, replies[j], &copy) > 0) {
          copy->Heur = 0;
          copy->HeurParams = 0;
          copy->m_cPass = 2;
          if (LookForQuickerMate(copy, depth)) continue;  // it loses sooner
        }
        kept.push_back(j);
      }
      group = kept;
      if (group.empty()) return 254;
    }
    for (int j : byLength.rbegin()->second) AddMoveText(list, replies[j], MoveTextOn(position, replies[j]));
  }
  if (defence) return 0;
  return list.empty() ? 254 : 1;
}

int16_t AnalyseDefencesByPrecalculatedData(TChessboard* position, std::vector<TMoveText>& list, bool exact) {
  list.clear();
  // Without a reduction of the position set up, only positions of at most
  // seven men can be in the data.
  if (CountMen(position) > 7) return -1;
  TMoveList replies;
  GenerateDefenceReplies(position, replies);
  FilterLegalBlackMoves(position, replies);
  if (replies.Empty()) return -1;
  const uint16_t left = position->m_shPliesLeft;
  int16_t best = -1;
  int bestIndex = -1;
  bool decided = true;
  std::map<int, uint8_t> entries;  // reply index -> it defends within the stipulation
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  auto refutes = [&](int i) {
    if (!exact && best != kRefutes) entries.clear();
    best = kRefutes;
    entries[i] = 1;
    bestIndex = i;
  };
  for (int i = 0; i < replies.Size(); ++i) {
    TChessboard* copy = nullptr;
    const int made = MakeBlackMoveOnCopy(position, replies[i], &copy);
    if (made == 0) continue;
    if (made < 0) {
      refutes(i);
      continue;
    }
    TGlobalRegister* data = GetGlobalRegisterForSearch(registry, copy);
    if (data == nullptr || HasNoCastlingOrEnPassantRights(copy) == 0) {
      decided = false;
      ReleaseGlobalRegister(registry, data);
      continue;
    }
    const int16_t k = IsMateByIndex(data, copy);
    ReleaseGlobalRegister(registry, data);
    if (k == 0) {
      refutes(i);
    } else if (k == best) {
      entries[i] = left < k ? 1 : 0;
    } else if (k < 0) {
      decided = false;
    } else if (k > best) {
      if (!exact) entries.clear();
      entries[i] = left < k ? 1 : 0;
      best = k;
      bestIndex = i;
    } else if (exact && left < k) {
      entries[i] = 1;
    }
  }
  if (best != kRefutes && !decided) return -1;
  if (bestIndex < 0) return -1;
  TChessboard* copy = nullptr;
  MakeBlackMoveOnCopy(position, replies[bestIndex], &copy);
  const auto [move, text] = LastMoveToText(copy);
  (void)move;
  AddMoveText(list, replies[bestIndex], text);
  if (exact)
    for (const auto& [i, defends] : entries)
      if (defends != 0 && i != bestIndex) AddMoveText(list, replies[i], MoveTextOn(position, replies[i]));
  return best == kRefutes ? 0 : best;
}
