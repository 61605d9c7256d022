// White's move maker, White's pass, and the procedures both makers share.
#include <cstdlib>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/heuristics_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/flights.h"
#include "engine/position/history.h"
#include "engine/position/make_move.h"
#include "engine/position/make_move_internal.h"
#include "engine/position/piece_lists.h"
#include "engine/position/reach.h"
#include "engine/predicates/make_move_predicates_standin.h"
#include "storage/precalc/precalc_flag_standin.h"

using namespace make_move_detail;

// ---------------------------------------------------------------------------
// Shared procedures
// ---------------------------------------------------------------------------

bool IsKingExposedThroughSquare(const TChessboard* position, Square kingSquare, Square vacated,
                                FigureCode attackerColour) {
  const TLineDirection dir = LineDirection(kingSquare, vacated);
  if (!dir.valid) return false;
  const bool white = attackerColour == WHITE;
  const int queens = white ? position->m_nWhiteQueens : position->m_nBlackQueens;
  const FigureCode sliderBit = dir.IsDiagonal() ? BISHOP : ROOK;
  const int sliders = dir.IsDiagonal() ? (white ? position->m_nWhiteBishops : position->m_nBlackBishops)
                                       : (white ? position->m_nWhiteRooks : position->m_nBlackRooks);
  if (queens + sliders == 0) return false;
  const Square first = FirstManFrom(position, kingSquare, dir);
  if (first == NO_SQUARE) return false;
  const FigureCode pattern = static_cast<FigureCode>(attackerColour | sliderBit);
  return (position->m_aBoard[first] & pattern) == pattern;
}

namespace {

// Direct check of the man on `sq` against the king on `king` (no colour test).
bool DoesManCheckDirectly(const TChessboard* position, Square sq, Square king, bool whiteMan) {
  const FigureCode code = position->m_aBoard[sq];
  const int df = FileOf(king) - FileOf(sq), dr = RankOf(king) - RankOf(sq);
  switch (code & KIND_MASK) {
    case PAWN: return (df == 1 || df == -1) && dr == (whiteMan ? 1 : -1);
    case KNIGHT: return std::abs(df * dr) == 2;
    case BISHOP: return df != 0 && (df == dr || df == -dr) && IsLineClear(position, sq, king);
    case ROOK: return (df == 0 || dr == 0) && IsLineClear(position, sq, king);
    case QUEEN: return IsLineClear(position, sq, king);
    default: return false;
  }
}

// The first man beyond `through` on the line from the king; NO_SQUARE when a
// man stands between the king and `through` or the line ends first.
Square FirstManBeyond(const TChessboard* position, Square king, Square through) {
  const TLineDirection dir = LineDirection(king, through);
  if (!dir.valid) return NO_SQUARE;
  const Square first = FirstManFrom(position, king, dir);
  if (first == NO_SQUARE || Chebyshev(king, first) <= Chebyshev(king, through)) return NO_SQUARE;
  return first;
}

void AddChecker(uint8_t& checker, Square sq) {
  if (checker == NO_CHECKER)
    checker = sq;
  else if (checker != sq)
    checker = MULTIPLE_CHECKERS;
}

bool IsCastlingMove(const TChessMove& move, FigureCode moved) {
  return (moved & KIND_MASK) == KING && FileOf(move.From) == 4 && RankOf(move.From) == RankOf(move.To) &&
         std::abs(FileOf(move.To) - FileOf(move.From)) == 2;
}

// Discovered check through the vacated `from` by a slider of `colour`.
// `kingOnEdge` and the edge rule decide lines along the board's edge.
void AddDiscoveredChecker(const TChessboard* position, const TChessMove& move, Square king, FigureCode colour,
                          bool kingOnEdge, uint8_t& checker) {
  const Square from = move.From, to = move.To;
  const TLineDirection dir = LineDirection(king, from);
  if (!dir.valid) return;
  const bool white = colour == WHITE;
  const int signsMatch = Sign(FileOf(from) - FileOf(to)) == Sign(FileOf(from) - FileOf(king)) &&
                         Sign(RankOf(from) - RankOf(to)) == Sign(RankOf(from) - RankOf(king));
  const bool fromOnEdge = IsEdge(FileOf(from), RankOf(from));
  FigureCode pattern;
  if (!dir.IsDiagonal()) {
    if ((white ? position->m_nWhiteRooks + position->m_nWhiteQueens : position->m_nBlackRooks + position->m_nBlackQueens) ==
        0)
      return;
    if (fromOnEdge) {
      if (!kingOnEdge) return;
      const bool edgeFile = (FileOf(from) == 0 || FileOf(from) == 7) && FileOf(king) == FileOf(from);
      const bool edgeRank = (RankOf(from) == 0 || RankOf(from) == 7) && RankOf(king) == RankOf(from);
      if (!edgeFile && !edgeRank) return;
      if (edgeFile && FileOf(to) == FileOf(from)) return;
      if (edgeRank && RankOf(to) == RankOf(from)) return;
    }
    if (signsMatch) return;
    pattern = static_cast<FigureCode>(colour | ROOK);
  } else {
    if ((white ? position->m_nWhiteBishops + position->m_nWhiteQueens
               : position->m_nBlackBishops + position->m_nBlackQueens) == 0)
      return;
    if (fromOnEdge) return;
    if (signsMatch && (position->m_aBoard[to] & KIND_MASK) != KNIGHT) return;
    pattern = static_cast<FigureCode>(colour | BISHOP);
  }
  const Square first = FirstManFrom(position, king, dir);
  if (first == NO_SQUARE || first == to) return;
  if ((position->m_aBoard[first] & pattern) == pattern) AddChecker(checker, first);
}

// Checker of the king on `king` after a move of `colour` (the move is on the board).
uint8_t ComputeCheckerAfterMove(const TChessboard* position, const TChessMove& move, Square king, FigureCode colour,
                                bool kingOnEdge) {
  uint8_t checker = NO_CHECKER;
  const bool white = colour == WHITE;
  const FigureCode man = position->m_aBoard[move.To];
  if ((man & KIND_MASK) == KING) {
    if (std::abs(FileOf(move.To) - FileOf(move.From)) == 2 && FileOf(move.From) == 4) {
      const Square rook = static_cast<Square>(FileOf(move.To) == 6 ? move.To - 1 : move.To + 1);
      if (DoesManCheckDirectly(position, rook, king, white)) checker = rook;
    }
  } else if (DoesManCheckDirectly(position, move.To, king, white)) {
    checker = move.To;
  }
  if ((man & KIND_MASK) == PAWN && move.Flag == 1 && checker == NO_CHECKER) {
    const Square captured = MakeSquare(FileOf(move.To), RankOf(move.From));
    const Square beyond = FirstManBeyond(position, king, captured);
    if (beyond != NO_SQUARE && beyond != move.To) {
      const FigureCode pattern =
          static_cast<FigureCode>(colour | (LineDirection(king, captured).IsDiagonal() ? BISHOP : ROOK));
      if ((position->m_aBoard[beyond] & pattern) == pattern) return beyond;
    }
  }
  AddDiscoveredChecker(position, move, king, colour, kingOnEdge, checker);
  return checker;
}

}  // namespace

void ComputeBlackKingChecker(TChessboard* position, const TChessMove& move) {
  const Square king = position->BlackKingSquare();
  const bool onEdge = IsEdge(position->m_cBlackKingFile, position->m_cBlackKingRank);
  position->m_cBlackKingChecker = ComputeCheckerAfterMove(position, move, king, WHITE, onEdge);
}

void ComputeWhiteKingChecker(TChessboard* position, const TChessMove& move) {
  const Square king = position->WhiteKingSquare();
  const bool onEdge = IsEdge(position->m_cWhiteKingFile, position->m_cWhiteKingRank);
  position->m_cWhiteKingChecker = ComputeCheckerAfterMove(position, move, king, BLACK, onEdge);
}

bool CanBlackTakeChecker(const TChessboard* position, Square checkerSquare) {
  if (checkerSquare >= 64) return false;
  auto* board = const_cast<TChessboard*>(position);
  const int file = FileOf(checkerSquare), rank = RankOf(checkerSquare);
  if (Chebyshev(checkerSquare, position->BlackKingSquare()) == 1 && !IsSquareAttackedByWhite(position, file, rank))
    return true;
  Square taker = NO_SQUARE;
  if (FindLegalBlackMoveToSquare(board, static_cast<int8_t>(file), static_cast<int8_t>(rank), &taker)) return true;
  const TChessMove& last = position->m_LastMove;
  const bool doubleStep = rank == 3 && position->m_aBoard[checkerSquare] == WHITE_PAWN && last.To == checkerSquare &&
                          last.From + 16 == checkerSquare && !position->IsWhiteToMove();
  if (!doubleStep) return false;
  for (int df = -1; df <= 1; df += 2) {
    if (file + df < 0 || file + df > 7) continue;
    const Square pawn = MakeSquare(file + df, rank);
    if (!IsBlackPawn(position->m_aBoard[pawn])) continue;
    const TChessMove capture{pawn, static_cast<uint8_t>(checkerSquare - 8), 0, 1};
    if (!DoesBlackEnPassantExposeKing(board, capture)) return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Global-register flag
// ---------------------------------------------------------------------------

namespace {

enum class TRegisterRelease : uint8_t { CountAndStamp, StampOnly };

int MenBesideKings(const TChessboard* p) {
  return p->m_nWhiteQueens + p->m_nWhiteRooks + p->m_nWhiteBishops + p->m_nWhiteKnights + p->m_nWhitePawns +
         p->m_nBlackQueens + p->m_nBlackRooks + p->m_nBlackBishops + p->m_nBlackKnights + p->m_nBlackPawns;
}

void SetGlobalRegisterBit(TChessboard* position, bool on) {
  if (on)
    position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags | HF_GLOBAL_REGISTER);
  else
    position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags & ~HF_GLOBAL_REGISTER);
}

void ReleaseRegister(TGlobalRegister* reg, TRegisterRelease release) {
  if (release == TRegisterRelease::CountAndStamp)
    ReleaseGlobalRegister(GlobalRegisterSet(), reg);
  else
    MarkSubregisterUsed(GlobalRegisterSet(), reg, 0);
}

void ApplyMaterialTest(TChessboard* position) {
  const uint16_t plies = position->m_shPliesLeft;
  if (plies < 3 || (plies < 5 && position->m_nWhiteQueens == 0)) return SetGlobalRegisterBit(position, false);
  SetGlobalRegisterBit(position, IsMaterialHeldInMemory(GlobalRegisterSet(), GetMaterialCode(position)));
}

bool DidMoveCaptureOnTarget(const TChessboard* position) {
  const TChessMove& move = position->m_LastMove;
  if (move.From == move.To || !position->m_pParent) return false;
  return position->m_pParent->m_aBoard[move.To] != 0;
}

bool DidMovePromote(const TChessboard* position) {
  const TChessMove& move = position->m_LastMove;
  if (move.From == move.To || !position->m_pParent) return false;
  return (move.Promotion & KIND_MASK) != 0 && (position->m_pParent->m_aBoard[move.From] & KIND_MASK) == PAWN;
}

// The rule for six or more men: true when the material test has decided.
bool DecideManyMenByMaterial(TChessboard* position) {
  if (position->Heur & SH_SINGLEQUEENMATE) return false;
  if (position->m_shPliesLeft != position->m_shLinePlies && !DidMoveCaptureOnTarget(position) &&
      !DidMovePromote(position)) {
    ApplyMaterialTest(position);
    return true;
  }
  if (AreBlackFiguresLockedWithoutWhiteQueen(position, 0) || AreBlackFiguresLockedWithoutWhiteQueen(position, 1))
    return false;
  ApplyMaterialTest(position);
  return true;
}

// True when the flag was cleared without asking a register.
bool ClearBeforeRegisterLookup(TChessboard* position) {
  if (position->m_shPliesLeft == position->m_shLinePlies) return false;
  if (position->m_nWhiteQueens == 0) return true;
  if (!DidMoveCaptureOnTarget(position)) return false;
  const TSearchState::Plain& p = position->m_pSearchContext->m_State.p;
  const Square to = position->m_LastMove.To;
  return p.m_ForbiddenWhiteKingSquares.Contains(to) && !p.m_BlackMakerSquares.Contains(to);
}

void UseSearchRegister(TChessboard* position, TRegisterRelease release) {
  TGlobalRegister* reg = GetGlobalRegisterForSearch(GlobalRegisterSet(), position);
  if (!reg) return ApplyMaterialTest(position);
  if (IsGlobalRegisterReadFromDisk(reg) && position->m_shPliesLeft < 13) {
    ReleaseRegister(reg, release);
    return SetGlobalRegisterBit(position, false);
  }
  SetGlobalRegisterBit(position, true);
  ReleaseRegister(reg, release);
}

void UseProbeRegister(TChessboard* position, TRegisterRelease release) {
  TGlobalRegister* reg = GetGlobalRegister(position);
  if (!reg) return ApplyMaterialTest(position);
  SetGlobalRegisterBit(position, true);
  ReleaseRegister(reg, release);
}

void UpdateGlobalRegisterFlagWith(TChessboard* position, TRegisterRelease release) {
  const TSearchContext* context = position->m_pSearchContext;
  const bool inProbe = context && context->m_State.p.m_nQuickerMateLevel != 0;
  const int men = MenBesideKings(position);
  if (!context) return ApplyMaterialTest(position);
  if (inProbe) {
    if (MaxMemRatioForPrecalculatedData == 0) return ApplyMaterialTest(position);
    if (men == 0) return SetGlobalRegisterBit(position, false);
    if (men <= 5) return UseProbeRegister(position, release);
    if (DecideManyMenByMaterial(position)) return;
    if (ClearBeforeRegisterLookup(position)) return SetGlobalRegisterBit(position, false);
    return UseProbeRegister(position, release);
  }
  if (position->m_shPliesLeft < 11 || MaxMemRatioForPrecalculatedData == 0) return ApplyMaterialTest(position);
  if (men == 0) return SetGlobalRegisterBit(position, false);
  if (men <= 5) return UseSearchRegister(position, release);
  if (DecideManyMenByMaterial(position)) return;
  if (ClearBeforeRegisterLookup(position)) return SetGlobalRegisterBit(position, false);
  UseSearchRegister(position, release);
}

}  // namespace

void UpdateGlobalRegisterFlag(TChessboard* position) {
  UpdateGlobalRegisterFlagWith(position, TRegisterRelease::CountAndStamp);
}

void UpdateGlobalRegisterFlagAfterBlackMove(TChessboard* position) {
  UpdateGlobalRegisterFlagWith(position, TRegisterRelease::StampOnly);
}

// ---------------------------------------------------------------------------
// MakeWhiteMove
// ---------------------------------------------------------------------------

namespace {

struct TWhiteMoveState {
  FigureCode moved = 0;
  FigureCode captured = 0;  // the man taken (the pawn taken en passant included)
  Square captureSquare = NO_SQUARE;
  uint8_t promotedKind = 0;  // 0 without promotion
  bool enPassant = false;
};


TSearchState::Plain& PlainOf(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

bool IsSquareInSquareLists(const TSearchState::Plain& p, Square sq) {
  return p.m_OneColourForbiddenA.Contains(sq) || p.m_OneColourForbiddenB.Contains(sq);
}

void RemoveFirstBlackBishop(TChessboard* position) {
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == BLACK_BISHOP) {
      position->m_aBoard[sq] = 0;
      if (position->m_nBlackBishops > 0) --position->m_nBlackBishops;
      return;
    }
}

// The one-colour modes. False refuses the move.
bool PassesOneColourMode(TChessboard* position, const TChessMove& move, TWhiteMoveRules rules) {
  const int mode = position->OneColourMode();
  if (mode == 0) return true;
  const FigureCode moved = position->m_aBoard[move.From];
  if (mode == 1 || mode == 2) {
    if (SquareColour(move.To) != (mode & 1)) return false;
    return !((moved & KIND_MASK) == PAWN && move.To == move.From + 16);
  }
  if (!position->m_pSearchContext) return true;
  if (position->m_shPliesLeft == position->m_shLinePlies && rules != TWhiteMoveRules::GuiBoard)
    RemoveFirstBlackBishop(position);
  const TSearchState::Plain& p = PlainOf(position);
  if (IsSquareInSquareLists(p, move.To)) return false;
  if (position->m_pParent && position->m_pParent->m_pParent && p.m_OneColourForbiddenA.Contains(position->m_LastMove.From))
    return false;
  const int kind = moved & KIND_MASK;
  if (kind == KING || kind == KNIGHT) return true;
  const TLineDirection dir = LineDirection(move.From, move.To);
  if (!dir.valid) return true;
  const int step = dir.dr * 8 + dir.df;
  for (int sq = move.From + step; sq != move.To; sq += step)
    if (p.m_OneColourForbiddenB.Contains(static_cast<Square>(sq))) return false;
  return true;
}

// The board, promotion counts and the single-minor flag.
void PlaceMovedMan(TChessboard* position, const TChessMove& move, TWhiteMoveState& s) {
  s.moved = position->m_aBoard[move.From];
  if (s.enPassant) {
    s.captureSquare = static_cast<Square>(move.To - 8);
    s.captured = position->m_aBoard[s.captureSquare];
  } else if (position->m_aBoard[move.To] != 0) {
    s.captureSquare = move.To;
    s.captured = position->m_aBoard[move.To];
  }
  const bool promotes = (s.moved & KIND_MASK) == PAWN && RankOf(move.To) == 7;
  if (!promotes) {
    position->m_aBoard[move.To] = s.moved;
  } else {
    s.promotedKind = move.PromotionKind() == 0 ? QUEEN : move.PromotionKind();
    position->m_aBoard[move.To] = static_cast<FigureCode>(WHITE | s.promotedKind);
    TChessMove counted = move;
    counted.Promotion = s.promotedKind;
    UpdateCountsForWhitePromotion(position, counted);
    if (s.promotedKind == QUEEN) position->m_shHeurState |= HS_WHITE_PROMOTED_QUEEN;
    const bool heavy = s.promotedKind == QUEEN || s.promotedKind == ROOK;
    if (heavy || ((position->m_shHeurFlags & HF_NO_MATE_WITH_SINGLE_MINOR) && !CannotMateWithSingleMinorPiece(position)))
      position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags & ~HF_NO_MATE_WITH_SINGLE_MINOR);
  }
  position->m_aBoard[move.From] = 0;
}

void MoveRookListSlot(TChessboard* position, Square from, Square to) {
  Square* list = position->m_aWhiteRookSquares;
  if (list[0] == from)
    list[0] = to;
  else
    list[1] = to;
}

// King moves. False refuses the move.
bool MakeWhiteKingMove(TChessboard* position, const TChessMove& move, TWhiteMoveRules rules) {
  if (IsCastlingMove(move, WHITE_KING)) {
    const bool shortSide = FileOf(move.To) == 6;
    const Square corner = shortSide ? 7 : 0, rookTarget = shortSide ? 5 : 3;
    if (!IsCornerHistoryIntact(position, corner)) return false;
    position->m_aBoard[rookTarget] = position->m_aBoard[corner];
    position->m_aBoard[corner] = 0;
    MoveRookListSlot(position, corner, rookTarget);
  }
  if ((position->Heur & SH_SINGLEQUEENMATE) && rules != TWhiteMoveRules::GuiBoard && position->m_pSearchContext &&
      PlainOf(position).m_ForbiddenWhiteKingSquares.Contains(move.From))
    return false;
  if (IsSquareAttackedByBlack(position, FileOf(move.To), RankOf(move.To))) return false;
  position->m_cWhiteKingFile = static_cast<int8_t>(FileOf(move.To));
  position->m_cWhiteKingRank = static_cast<int8_t>(RankOf(move.To));
  return true;
}

void MoveListSlot(Square* list, Square from, Square to) {
  if (list[0] == from)
    list[0] = to;
  else
    list[1] = to;
}

// List updates and legality of a man other than the king.
bool MakeWhiteManMove(TChessboard* position, const TChessMove& move, const TWhiteMoveState& s) {
  switch (s.moved & KIND_MASK) {
    case BISHOP: MoveListSlot(position->m_aWhiteBishopSquares, move.From, move.To); break;
    case ROOK: MoveListSlot(position->m_aWhiteRookSquares, move.From, move.To); break;
    case KNIGHT: MoveListSlot(position->m_aWhiteKnightSquares, move.From, move.To); break;
    case QUEEN: position->m_cWhiteQueenSquare = move.To; break;
    default: break;
  }
  const Square king = position->WhiteKingSquare();
  if (position->m_cWhiteKingChecker != NO_CHECKER) {
    if (s.enPassant) position->m_aBoard[s.captureSquare] = 0;
    return !IsSquareAttackedByBlack(position, position->m_cWhiteKingFile, position->m_cWhiteKingRank);
  }
  if (s.enPassant) {
    position->m_aBoard[s.captureSquare] = 0;
    if (IsKingExposedThroughSquare(position, king, s.captureSquare, BLACK)) return false;
  }
  return !IsKingExposedThroughSquare(position, king, move.From, BLACK);
}

// The captured man, the capture records and the promoted-man counter.
void RecordWhiteCapture(TChessboard* position, const TChessMove& move, const TWhiteMoveState& s) {
  LowerCount(position, s.captured);
  const int index = position->BlackMenCapturedOnLine();
  if (index < 3 && position->m_pSearchContext) {
    TSearchState::Plain& p = PlainOf(position);
    p.m_aBlackCapturedCodes[index] = s.captured;
    p.m_aBlackCapturedSquares[index] = s.captureSquare;
    position->m_cLineState = static_cast<uint8_t>(position->m_cLineState + (1 << LS_BLACK_CAPTURED_SHIFT));
  }
  const int promoted = position->m_shHeurState & HS_PROMOTED_BLACK_MASK;
  if (!IsBlackPawn(s.captured) && (promoted == 1 || promoted == 2) && position->m_pParent &&
      DidFigureStartAsBlackPawn(position->m_pParent, move.To))
    position->m_shHeurState = static_cast<uint16_t>(position->m_shHeurState - 1);
}

bool AreWhiteBishopsOnBothColours(const TChessboard* position) {
  if (position->m_nWhiteBishops < 2) return false;
  if (position->m_bWhitePieceSquaresValid)
    return SquareColour(position->m_aWhiteBishopSquares[0]) != SquareColour(position->m_aWhiteBishopSquares[1]);
  bool colours[2] = {false, false};
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == WHITE_BISHOP) colours[SquareColour(static_cast<Square>(sq))] = true;
  return colours[0] && colours[1];
}

// A bare black king. False refuses the move.
bool CheckBareBlackKing(TChessboard* position, TWhiteMoveRules rules) {
  if (position->BlackPieceCount() + position->m_nBlackPawns != 0) return true;
  const bool onlyBishops = position->m_nWhiteQueens + position->m_nWhiteRooks + position->m_nWhiteKnights +
                               position->m_nWhitePawns ==
                           0;
  if (onlyBishops && rules != TWhiteMoveRules::GuiBoard && !AreWhiteBishopsOnBothColours(position)) return false;
  position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags | HF_BLACK_KING_ALONE);
  return true;
}

bool HasOnlyBishopAndPawns(const TChessboard* p) {
  return p->m_nWhiteBishops == 1 && p->m_nWhiteRooks == 0 && p->m_nWhiteKnights == 0 && p->m_nWhiteQueens == 0;
}

// Colour of the promotion square of a rook file (a8 light, h8 dark).
int PromotionSquareColour(int file) { return SquareColour(MakeSquare(file, 7)); }

// The wrong-coloured bishop mark.
void UpdateWrongBishopMark(TChessboard* position, const TChessMove& move, const TWhiteMoveState& s) {
  uint16_t& state = position->m_shHeurState;
  const int bishopColour = SquareColour(position->m_aWhiteBishopSquares[0]);
  if ((s.moved & KIND_MASK) == PAWN) {
    const int file = FileOf(move.To);
    const bool rookFile = file == 0 || file == 7;
    if (state & HS_WRONG_ROOK_PAWN) {
      if (!rookFile) state &= static_cast<uint16_t>(~HS_WRONG_ROOK_PAWN);
    } else if (HasOnlyBishopAndPawns(position) && rookFile && bishopColour != PromotionSquareColour(file) &&
               AreAllWhitePawnsOnOneRookFile(position)) {
      state |= HS_WRONG_ROOK_PAWN;
    }
    return;
  }
  if (!HasOnlyBishopAndPawns(position) || position->m_nWhitePawns == 0) return;
  for (int sq = 8; sq < 56; ++sq)
    if (position->m_aBoard[sq] == WHITE_PAWN) {
      if (bishopColour != PromotionSquareColour(FileOf(static_cast<Square>(sq))) &&
          AreAllWhitePawnsOnOneRookFile(position))
        state |= HS_WRONG_ROOK_PAWN;
      return;
    }
}

// A pawn's diagonal step onto an empty square takes en passant only the black
// pawn that has just made its double step past `To`. Anything else (the target
// emptied under the move, as mode 3 does with the first black bishop) is refused
// rather than taking whatever stands behind the target.
bool IsEnPassantVictimInPlace(const TChessboard* position, const TChessMove& move) {
  const Square victim = static_cast<Square>(move.To - 8);
  const TChessMove& last = position->m_LastMove;
  return IsBlackPawn(position->m_aBoard[victim]) && last.To == victim && last.From == move.To + 8;
}

// Steps 1 to 10; false refuses the move.
bool MakeWhiteMoveCore(TChessboard* position, TChessMove& move, TWhiteMoveRules rules, TWhiteMoveState& s) {
  if (!PassesOneColourMode(position, move, rules)) return false;
  const FigureCode moved = position->m_aBoard[move.From];
  s.enPassant = (moved & KIND_MASK) == PAWN && position->m_aBoard[move.To] == 0 && FileOf(move.From) != FileOf(move.To);
  move.Flag = s.enPassant ? 1 : 0;
  if (s.enPassant && !IsEnPassantVictimInPlace(position, move)) return false;
  PlaceMovedMan(position, move, s);
  if ((s.moved & KIND_MASK) == KING) {
    if (!MakeWhiteKingMove(position, move, rules)) return false;
  } else if (!MakeWhiteManMove(position, move, s)) {
    return false;
  }
  if (s.captured != 0) RecordWhiteCapture(position, move, s);
  if (!CheckBareBlackKing(position, rules)) return false;
  UpdateWrongBishopMark(position, move, s);
  position->m_LastMove = move;
  if (position->m_shPliesLeft != 0) ComputeBlackKingChecker(position, move);
  --position->m_shPliesLeft;
  return true;
}

// Knights-only endings after a capture. False refuses the move.
bool PassesKnightsOnlyEnding(TChessboard* position) {
  const TChessboard* p = position;
  if (p->m_shPliesLeft < 2 || p->m_nWhitePawns + p->m_nBlackPawns != 0) return true;
  if (p->m_nWhiteQueens + p->m_nWhiteRooks + p->m_nWhiteBishops != 0 || p->m_nWhiteKnights > 2) return true;
  const int blackPieces = p->BlackPieceCount();
  const bool onlyHeavy = p->m_nBlackBishops + p->m_nBlackKnights == 0;
  if (blackPieces > 1 && !onlyHeavy) return true;
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  const bool check = p->m_cBlackKingChecker != NO_CHECKER;
  const bool corner = IsCorner(kf, kr);
  if (blackPieces == 0) {
    return p->m_nWhiteKnights == 2 && IsEdge(kf, kr) && check &&
           !HasBlackKingFlightSquare(position, static_cast<int8_t>(kf), static_cast<int8_t>(kr));
  }
  if (!onlyHeavy) return true;  // one bishop or knight: no rule
  const bool onlyQueens = p->m_nBlackRooks == 0;
  if (onlyQueens && corner && check) return true;
  const bool flight = HasBlackKingFlightSquare(position, static_cast<int8_t>(kf), static_cast<int8_t>(kr)) != 0;
  if (!onlyQueens && corner && !flight) return true;
  if (!check || flight) return false;
  return !CanBlackTakeChecker(position, p->m_cBlackKingChecker);
}

Square FirstBlackPawnSquare(const TChessboard* position) {
  for (int sq = 0; sq < 64; ++sq)
    if (IsBlackPawn(position->m_aBoard[sq]) && (position->m_aBoard[sq] & KIND_MASK) == PAWN) return static_cast<Square>(sq);
  return NO_SQUARE;
}

// Edge-heuristic relaxation after White took a black piece.
void RelaxEdgeHeuristics(TChessboard* position, FigureCode captured) {
  const TSearchState::Plain& c = PlainOf(position);
  uint32_t& heur = position->Heur;
  if (!(heur & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED))) {
    if ((heur & SH_CAPTUREKNIGHT) && (captured & KIND_MASK) == KNIGHT) {
      heur &= ~SH_KEEPKINGWITHINEXTEDGE;
      heur &= ~SH_CAPTUREKNIGHT;
      RecomputeHeurParams(position);
    }
    return;
  }
  const TChessboard* p = position;
  if (p->m_shPliesLeft <= 9 || ((heur & SH_KEEPKINGONTHEEDGE) && c.m_bEdgeRelaxed)) return;
  if (p->m_nWhiteRooks + p->m_nWhiteQueens == 0 || !c.m_bEdgeRelaxGate1) return;
  const int blackPieces = p->BlackPieceCount();
  const bool oneMinorAgainstQueen = blackPieces == 1 && p->m_nBlackBishops + p->m_nBlackKnights == 1 && p->m_nWhiteQueens > 0;
  if (blackPieces != 0 && !oneMinorAgainstQueen) return;
  const bool pawnWall = p->m_nWhiteQueens == 0 &&
                        (p->m_nBlackPawns >= 5 || CountBlackPawnsWithinTwoOfBlackKing(position) >= 3);
  if ((heur & SH_ASSERTBLACKKINGSURROUNDED) || pawnWall) {
    const bool enough = p->WhitePieceCount() >= 2 ||
                        (p->m_nWhiteQueens > 0 && Chebyshev(p->WhiteKingSquare(), p->BlackKingSquare()) <= 3);
    if (!c.m_bEdgeRelaxGate2 || !enough) return;
  }
  if (CanBlackCaptureWhiteQueenOrRook(position, NO_SQUARE)) return;
  const Square pawn = FirstBlackPawnSquare(position);
  if (pawn != NO_SQUARE && RankOf(pawn) <= 1) return;
  if (heur & SH_ASSERTBLACKKINGSURROUNDED)
    heur &= ~SH_ASSERTBLACKKINGSURROUNDED;
  else
    heur = (heur & ~SH_KEEPKINGONTHEEDGE) | SH_KEEPKINGWITHINEXTEDGE;
  if (p->m_nWhiteRooks + p->m_nWhiteQueens == 1) heur |= SH_SAVEQUEENROOK;
  RecomputeHeurParams(position);
}

// After a capture: the DLFU squares and the capture rules; false refuses the move.
bool AfterWhiteCapture(TChessboard* position, const TChessMove& move, const TWhiteMoveState& s, TWhiteMoveRules rules) {
  if (position->Heur & SH_DONTLETFIGUREUNBLOCK) {
    for (Square& slot : position->m_aDLFUSquares)
      if (slot == s.captureSquare) slot = NO_SQUARE;
    const Square key = PlainOf(position).m_HeurParams.m_sqKeySquare;
    if ((position->Heur & SH_KEYSQUARE) && key < 64 && Chebyshev(move.To, key) == 1 && (s.captured & ROOK)) {
      position->Heur &= ~SH_KEYSQUARE;
      position->m_shHeurState &= static_cast<uint16_t>(~HS_KEYSQUARE_MARK);
      RecomputeHeurParams(position);
    }
  }
  UpdateGlobalRegisterFlag(position);
  if (rules != TWhiteMoveRules::GuiBoard && !PassesKnightsOnlyEnding(position)) return false;
  if (!IsBlackPawn(s.captured) && PlainOf(position).m_bEdgeRelaxation) RelaxEdgeHeuristics(position, s.captured);
  return true;
}

// The queen-promotion rule.
void ApplyQueenPromotionRule(TChessboard* position, const TChessMove& move) {
  const TSearchState::Plain& c = PlainOf(position);
  const uint32_t edgeBits = SH_KEEPKINGONTHEEDGE | SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED;
  const uint32_t counted = c.m_bEdgeRelaxed ? (SH_KEEPKINGWITHINEXTEDGE | SH_ASSERTBLACKKINGSURROUNDED) : edgeBits;
  if (!(position->Heur & counted) || position->WhitePieceCount() < 2 || c.m_bQueenPromotionBlock) return;
  if (position->m_cBlackKingChecker != move.To) return;
  if (FileOf(move.To) != position->m_cBlackKingFile && RankOf(move.To) != position->m_cBlackKingRank) return;
  if (CanBlackTakeChecker(position, move.To)) return;
  position->Heur &= ~edgeBits;
  RecomputeHeurParams(position);
}

}  // namespace

uint8_t MakeWhiteMoveWithRules(TChessboard* position, TChessMove& move, TWhiteMoveRules rules) {
  TWhiteMoveState s;
  if (!MakeWhiteMoveCore(position, move, rules, s)) return MOVE_REFUSED;
  if (rules == TWhiteMoveRules::Light || !position->m_pSearchContext) {
    position->m_cWhiteKingChecker = NO_CHECKER;
    return MOVE_MADE;
  }
  if (s.captured != 0 && !AfterWhiteCapture(position, move, s, rules)) return MOVE_REFUSED;
  if (!(move.Promotion & PROMOTION_MARK_HIGH)) position->m_shHeurState &= static_cast<uint16_t>(~HS_ROOT_MARK);
  if (s.promotedKind != 0) {
    UpdateGlobalRegisterFlag(position);
    if (s.promotedKind == QUEEN) ApplyQueenPromotionRule(position, move);
    if (!(position->m_nWhiteBishops == 1 && position->m_nWhitePawns > 0))
      position->m_shHeurState &= static_cast<uint16_t>(~HS_WRONG_ROOK_PAWN);
  }
  PlainOf(position).m_aPlyValue[position->m_shPliesLeft] = 0;
  position->m_cWhiteKingChecker = NO_CHECKER;
  return MOVE_MADE;
}

uint8_t MakeWhiteMove(TChessboard* position, TChessMove& move) {
  return MakeWhiteMoveWithRules(position, move, TWhiteMoveRules::Search);
}

uint8_t MakeNullMove(TChessboard* position) {
  const Square king = position->WhiteKingSquare();
  position->m_LastMove.From = king;
  position->m_LastMove.To = king;
  position->m_LastMove.Promotion = 0;
  --position->m_shPliesLeft;
  if (position->m_pSearchContext) PlainOf(position).m_aPlyValue[position->m_shPliesLeft] = 0;
  if (position->m_pParent) position->m_cBlackKingChecker = position->m_pParent->m_cBlackKingChecker;
  return MOVE_MADE;
}
