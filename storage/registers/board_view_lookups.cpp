#include "storage/registers/board_view_lookups.h"
#include "storage/registers/one_colour_mark.h"

#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/mate_in_one.h"
#include "problems/problem.h"
#include "storage/precalc/global_register_standin.h"

namespace {

constexpr uint8_t kUndecided = 255;

// ---- key checks ----

bool IsPawnBeside(const TChessboard* position, Square sq, FigureCode pawn) {
  const int file = FileOf(sq);
  return (file > 0 && position->m_aBoard[sq - 1] == pawn) || (file < 7 && position->m_aBoard[sq + 1] == pawn);
}

// The last move was a double step that the side to move could take en passant.
bool IsEnPassantOpen(const TChessboard* position) {
  const Square t = position->m_LastMove.To, f = position->m_LastMove.From;
  if (t > 63 || f > 63) return false;
  if (position->IsWhiteToMove()) {
    if (RankOf(t) != 4 || f != t + 16 || position->m_aBoard[t] != BLACK_PAWN) return false;
    if (position->IsWhiteInCheck() && position->m_cWhiteKingChecker != t) return false;
    return IsPawnBeside(position, t, WHITE_PAWN);
  }
  if (RankOf(t) != 3 || t != f + 16 || position->m_aBoard[t] != WHITE_PAWN) return false;
  if (position->IsBlackInCheck() && position->m_cBlackKingChecker != t) return false;
  return IsPawnBeside(position, t, BLACK_PAWN);
}

// Castling rights still intact on one side: 2 for the a-file rook, 1 for the h-file rook.
// Only a rook of the side counts: another man on a corner holds no right.
int IntactCastlingRights(const TChessboard* position, Square king, Square rookA, Square rookH, FigureCode rookCode) {
  const TChessboard* root = CastlingRootPosition(position);
  if (root->m_aBoard[king] != position->m_aBoard[king] || DidLineMoveEndOn(position, king)) return 0;
  int rights = 0;
  for (const auto& [rook, weight] : {std::pair{rookA, 2}, std::pair{rookH, 1}})
    if (position->m_aBoard[rook] == rookCode && root->m_aBoard[rook] == rookCode && !DidLineMoveEndOn(position, rook))
      rights += weight;
  return rights;
}

// The board implies castling rights that the line has lost.
bool IsCastlingStateHidden(const TChessboard* position, Square king, FigureCode kingCode, Square rookA,
                           Square rookH, FigureCode rookCode) {
  if (position->m_aBoard[king] != kingCode) return false;
  const int implied = 2 * (position->m_aBoard[rookA] == rookCode) + (position->m_aBoard[rookH] == rookCode);
  if (implied == 0) return false;
  return IntactCastlingRights(position, king, rookA, rookH, rookCode) != implied;
}


// FindMateInfo on the marked board; 254 without a register.
uint8_t LookUp(TChessboard* position, uint16_t depth) {
  TAggregatedTemporaryChessboardRegister* reg = position->m_pProblem ? position->m_pProblem->m_pRegister : nullptr;
  if (reg == nullptr) return REGISTER_NO_ENTRY;
  TOneColourMark mark(position);
  return FindMateInfo(reg, depth, position, position->Heur, position->HeurParams);
}

bool IsQuickerMateProbeActive(const TChessboard* position) {
  if (position->m_pSearchContext == nullptr) return false;
  const TSearchState::Plain& p = position->m_pSearchContext->m_State.p;
  return p.m_nQuickerMateLevel != 0 && p.m_shAdditionalMoves > 0;
}

// The line is long enough and the position deep enough for the register to hold it.
bool IsInRegisterRange(const TChessboard* position) {
  return position->m_shLinePlies > 9 && (position->m_shPliesLeft > 2 || IsQuickerMateProbeActive(position));
}

// ---- replies ----

enum class TReplyVerdict { Covered, Undecided, Refutes };

// The precalculated data's verdict on the position after a reply.
TReplyVerdict PrecalcVerdict(TChessboard* child, uint16_t depth) {
  const bool flagged = (child->m_shHeurFlags & HF_GLOBAL_REGISTER) != 0;
  // The deep-line mode of the search is not kept in this context: only the flag asks the data.
  if (!flagged) return TReplyVerdict::Undecided;
  TGlobalRegisterSet* registry = GlobalRegisterSet();
  TGlobalRegister* reg = GetGlobalRegisterForSearch(registry, child);
  if (reg == nullptr) return TReplyVerdict::Undecided;
  const int16_t plies = IsMateByIndex(reg, child);
  ReleaseGlobalRegister(registry, reg);
  if (plies < 0) return TReplyVerdict::Undecided;
  return plies == 0 || plies > depth ? TReplyVerdict::Refutes : TReplyVerdict::Covered;
}

TReplyVerdict ReplyVerdict(TChessboard* child, uint16_t depth) {
  if (IsInRegisterRange(child) && IsRegisterKeyComplete(child)) {
    const uint8_t answer = LookUp(child, depth);
    if (answer >= 1 && answer <= 127) return TReplyVerdict::Covered;
    if (answer != REGISTER_NO_ENTRY && answer != 253) return TReplyVerdict::Refutes;
  }
  if (IsMateInOne(child)) return TReplyVerdict::Covered;
  return PrecalcVerdict(child, depth);
}

}  // namespace

bool IsRegisterKeyComplete(const TChessboard* position) {
  if (position->m_pParent == nullptr) return true;
  if (IsEnPassantOpen(position)) return false;
  return !IsCastlingStateHidden(position, 4, WHITE_KING, 0, 7, WHITE_ROOK) &&
         !IsCastlingStateHidden(position, 60, BLACK_KING, 56, 63, BLACK_ROOK);
}

uint8_t IsMateRegistered(TChessboard* position) {
  if (!IsRegisterKeyComplete(position)) return 0;
  return LookUp(position, position->m_shPliesLeft) == REGISTER_MATE ? 1 : 0;
}

uint8_t VerifyRegisteredMateAfterMove(TChessboard* position, uint16_t depth) {
  if (depth == 0) depth = static_cast<uint16_t>(position->m_shPliesLeft - 1);
  if (position->m_pSearchContext == nullptr || position->m_shPliesLeft < 2) return kUndecided;
  TMoveList replies;
  BuildBlackReplies(position, &replies);
  bool anyLegal = false, allCovered = true;
  for (TChessMove reply : replies) {
    TChessboard* child = CopyToNextPly(position);
    const uint8_t made = MakeBlackMove(child, reply, 0);
    if (made == MOVE_REFUSED) continue;
    if (made == MOVE_REFUTES_LINE) return 0;
    anyLegal = true;
    const TReplyVerdict verdict = ReplyVerdict(child, depth);
    if (verdict == TReplyVerdict::Refutes) return 0;
    allCovered = allCovered && verdict == TReplyVerdict::Covered;
  }
  if (!anyLegal) return position->IsBlackInCheck() ? 1 : 0;
  return allCovered ? 1 : kUndecided;
}

TChessMove FindRegisteredMatingMoves(TChessboard* position, TChessMove* first, TMoveList* moves) {
  TChessMove found{};
  if (moves != nullptr) moves->Clear();
  if (first != nullptr) *first = found;
  const uint16_t plies = position->m_shPliesLeft;
  if (position->m_pSearchContext == nullptr || !IsInRegisterRange(position) || plies < 3) return found;
  if (!IsRegisterKeyComplete(position) || LookUp(position, plies) != REGISTER_MATE) return found;
  TMoveList candidates;
  BuildWhiteMoves(position, candidates);
  bool any = false;
  for (TChessMove move : candidates) {
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMove(child, move) == MOVE_REFUSED) continue;
    if (VerifyRegisteredMateAfterMove(child, static_cast<uint16_t>(plies - 2)) != 1) continue;
    if (!any) found = move;
    any = true;
    if (moves == nullptr) break;
    moves->Append(move);
  }
  if (first != nullptr) *first = found;
  return found;
}
