#include "storage/registers/precalc_mate_distance.h"

#include <algorithm>
#include <string>

#include "engine/position/board_moves.h"
#include "engine/position/replies.h"
#include "engine/position/search_context.h"
#include "engine/position/white_moves.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/user_prompt.h"
#include "platform/solver_error.h"
#include "problems/fen.h"

namespace {

constexpr int kMoveFails = 0;
constexpr Square kE8 = 60, kC8 = 58, kG8 = 62;

// A register obtained here is given back when the holder ends.
class TRegisterHandle {
 public:
  TRegisterHandle() = default;
  ~TRegisterHandle() { ReleaseGlobalRegister(GlobalRegisterSet(), m_pReg); }
  TRegisterHandle(const TRegisterHandle&) = delete;
  TRegisterHandle& operator=(const TRegisterHandle&) = delete;
  TGlobalRegister* Hold(TGlobalRegister* reg) { return m_pReg = reg; }

 private:
  TGlobalRegister* m_pReg = nullptr;
};

// The register for the position after `move`: the same material keeps
// `current`; a capture, promotion or special move asks for the new one.
TGlobalRegister* RegisterAfterMove(const TChessboard* after, const TChessMove& move, bool captured,
                                   TGlobalRegister* current, TRegisterHandle& handle) {
  if (!captured && move.PromotionKind() == 0 && move.Flag == 0) return current;
  return handle.Hold(GetGlobalRegisterIfLoaded(after));
}

bool IsBlackCastling(const TChessboard* position, const TChessMove& move) {
  return move.From == kE8 && position->m_aBoard[kE8] == BLACK_KING && (move.To == kC8 || move.To == kG8);
}

// The black pawn's double step ended beside a white pawn.
bool IsDoubleStepBesideWhitePawn(const TChessboard* before, const TChessMove& move) {
  if (!IsBlackPawn(before->m_aBoard[move.From]) || move.From != move.To + 16) return false;
  const int file = FileOf(move.To);
  if (file > 0 && before->m_aBoard[move.To - 1] == WHITE_PAWN) return true;
  return file < 7 && before->m_aBoard[move.To + 1] == WHITE_PAWN;
}

[[noreturn]] void ReportMissingRegister(const TChessboard* position) {
  const std::string text = "Register not found or loaded for position " + GetFENString(position, true) + " !";
  ShowUserMessage(TPromptKind::Information, "Info", text);
  throw SolverError(text);
}

// Plies to mate after Black's reply (White to move in `after`), 0 when none is shown.
int ReplyValue(TChessboard* after, const TChessboard* before, const TChessMove& reply, TGlobalRegister* reg) {
  if (reg == nullptr) {
    const uint8_t material = ClassifyMaterialForRegister(after);
    if (material == 0) return kMoveFails;
    if (material == 255) ReportMissingRegister(after);
    return IsMateInOne(after) ? 3 : 5;
  }
  int value = std::max<int>(IsMateByIndex(reg, after), 0);
  if (IsDoubleStepBesideWhitePawn(before, reply)) {
    const int enPassant = ComputeMateDistanceAfterEnPassant(after, reg);
    if (enPassant != 0 && (value == 0 || enPassant < value)) value = enPassant;
  }
  return value == 0 ? kMoveFails : value + 2;
}

// Plies to mate after White's move (Black to move in `child`), 0 when the move fails.
int WhiteMoveValue(TChessboard* child, TGlobalRegister* reg) {
  TMoveList replies;
  BuildBlackReplies(child, &replies);
  int worst = -1;
  for (TChessMove reply : replies) {
    if (IsBlackCastling(child, reply)) continue;
    const bool captured = child->m_aBoard[reply.To] != 0 && !reply.IsPass();
    TChessboard* after = CopyToNextPly(child);
    const uint8_t made = MakeBlackMoveOnPosition(after, reply, 0);
    if (made == 0) continue;
    if ((made & 0x80) != 0) return kMoveFails;
    TRegisterHandle handle;
    TGlobalRegister* replyReg = RegisterAfterMove(after, reply, captured, reg, handle);
    const int value = ReplyValue(after, child, reply, replyReg);
    if (value == kMoveFails) return kMoveFails;
    worst = std::max(worst, value);
  }
  if (worst == -1) return child->IsBlackInCheck() ? 1 : kMoveFails;
  return worst;
}

bool IsEnPassantCapture(const TChessboard* position, const TChessMove& move) {
  return (position->m_aBoard[move.From] & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To) &&
         position->m_aBoard[move.To] == 0;
}

uint16_t SmallestMateDistance(TChessboard* position, TGlobalRegister* reg, bool enPassantOnly) {
  if (position->m_pSearchContext == nullptr || position->m_shPliesLeft < 3) return 0;
  TMoveList moves;
  BuildWhiteMoves(position, moves);
  int best = 0;
  for (TChessMove move : moves) {
    if (enPassantOnly && !IsEnPassantCapture(position, move)) continue;
    const bool captured = position->m_aBoard[move.To] != 0;
    TChessboard* child = CopyToNextPly(position);
    if (MakeWhiteMoveOnPosition(child, move) == 0) continue;
    TRegisterHandle handle;
    TGlobalRegister* childReg = RegisterAfterMove(child, move, captured, reg, handle);
    const int value = WhiteMoveValue(child, childReg);
    if (value >= 1 && (best == 0 || value < best)) best = value;
  }
  return static_cast<uint16_t>(best);
}

}  // namespace

uint16_t ComputeMateDistanceFromPrecalc(TChessboard* position, TGlobalRegister* reg) {
  return SmallestMateDistance(position, reg, false);
}

uint16_t ComputeMateDistanceAfterEnPassant(TChessboard* position, TGlobalRegister* reg) {
  return SmallestMateDistance(position, reg, true);
}
