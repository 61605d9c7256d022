// Move makers of the register code: the rules of chess and the derived data
// of the record, without the heuristics of the search's own makers, and a
// material verdict after each move.
#include <cstdlib>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/board_moves.h"
#include "engine/position/endgame_tests.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/piece_lists.h"
#include "engine/position/search_context.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/short_searches.h"

namespace {

constexpr Square A1 = 0, D1 = 3, F1 = 5, H1 = 7, A8 = 56, D8 = 59, F8 = 61, H8 = 63;
constexpr uint16_t HS_MINOR_ENDING_MARK = 0x0400;

TSearchState::Plain* ContextState(TChessboard* position) {
  return position->m_pSearchContext ? &position->m_pSearchContext->m_State.p : nullptr;
}

bool IsCastling(FigureCode mover, Square from, Square to) {
  return (mover & KIND_MASK) == KING && FileOf(from) == 4 && std::abs(FileOf(to) - FileOf(from)) >= 2;
}

// The rook's corner has kept its castling right along the line.
bool IsCornerUntouched(const TChessboard* position, Square corner) {
  const TChessboard* parent = position->m_pParent;
  if (parent == nullptr) return false;
  const TChessboard* root = CastlingRootPosition(parent);
  if (root == nullptr || parent->m_aBoard[corner] != root->m_aBoard[corner]) return false;
  return !DidLineMoveEndOn(parent, corner);
}

void ReplaceSlot(Square list[2], Square oldSquare, Square newSquare) {
  if (list[0] == oldSquare)
    list[0] = newSquare;
  else
    list[1] = newSquare;
}

void MoveWhitePieceSlot(TChessboard* p, FigureCode mover, Square from, Square to) {
  switch (mover & KIND_MASK) {
    case BISHOP: ReplaceSlot(p->m_aWhiteBishopSquares, from, to); break;
    case ROOK: ReplaceSlot(p->m_aWhiteRookSquares, from, to); break;
    case KNIGHT: ReplaceSlot(p->m_aWhiteKnightSquares, from, to); break;
    case QUEEN: p->m_cWhiteQueenSquare = to; break;
    default: break;
  }
}

uint8_t* CountOfKind(TChessboard* p, FigureCode code) {
  const bool white = IsWhite(code);
  switch (code & KIND_MASK) {
    case PAWN: return white ? &p->m_nWhitePawns : &p->m_nBlackPawns;
    case BISHOP: return white ? &p->m_nWhiteBishops : &p->m_nBlackBishops;
    case ROOK: return white ? &p->m_nWhiteRooks : &p->m_nBlackRooks;
    case QUEEN: return white ? &p->m_nWhiteQueens : &p->m_nBlackQueens;
    case KNIGHT: return white ? &p->m_nWhiteKnights : &p->m_nBlackKnights;
    default: return nullptr;
  }
}

void LowerCount(TChessboard* p, FigureCode code) {
  uint8_t* count = CountOfKind(p, code);
  if (count != nullptr && *count > 0) --*count;
}

// Records a capture in the context at the line-state counter (mask/shift) and raises it.
void RecordCapture(TChessboard* p, FigureCode code, Square sq, bool byWhite) {
  const uint8_t mask = byWhite ? LS_BLACK_CAPTURED_MASK : LS_WHITE_CAPTURED_MASK;
  const int shift = byWhite ? LS_BLACK_CAPTURED_SHIFT : LS_WHITE_CAPTURED_SHIFT;
  const int index = (p->m_cLineState & mask) >> shift;
  if (index >= 3) return;
  if (TSearchState::Plain* state = ContextState(p)) {
    if (byWhite) {
      state->m_aBlackCapturedCodes[index] = code;
      state->m_aBlackCapturedSquares[index] = sq;
    } else {
      state->m_aWhiteCapturedCodes[index] = code;
      state->m_aWhiteCapturedSquares[index] = sq;
    }
  }
  p->m_cLineState = static_cast<uint8_t>((p->m_cLineState & ~mask) | ((index + 1) << shift));
}

bool IsCorner(int file, int rank) { return (file == 0 || file == 7) && (rank == 0 || rank == 7); }
bool IsBlackKingInCorner(const TChessboard* p) { return IsCorner(p->m_cBlackKingFile, p->m_cBlackKingRank); }
bool IsBlackKingOnEdge(const TChessboard* p) { return p->BlackKingEdgeDistance() == 0; }

int BlackMenNextToBlackKing(const TChessboard* p) {
  int count = 0;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = p->m_cBlackKingFile + df, r = p->m_cBlackKingRank + dr;
      if ((df || dr) && IsOnBoard(f, r) && IsBlack(p->m_aBoard[MakeSquare(f, r)])) ++count;
    }
  return count;
}

// ---- White's verdict: knights-only endings after a capture ----

bool BlackKingHasFlight(TChessboard* p) {
  return HasBlackKingFlightSquare(p, p->m_cBlackKingFile, p->m_cBlackKingRank) != 0;
}

bool CanBlackParryKnightCheck(TChessboard* p) {
  const uint8_t checker = p->m_cBlackKingChecker;
  if (checker == NO_CHECKER) return true;
  if (BlackKingHasFlight(p)) return true;
  return checker < 64 && CanBlackTakeChecker(p, checker);
}

bool AcceptsWhiteKnightsEnding(TChessboard* p) {
  if (p->m_shPliesLeft < 2 || p->m_nWhitePawns || p->m_nBlackPawns) return true;
  if (p->m_nWhiteQueens || p->m_nWhiteRooks || p->m_nWhiteBishops || p->m_nWhiteKnights > 2) return true;
  const int blackPieces = p->BlackPieceCount();
  const int blackHeavy = p->m_nBlackQueens + p->m_nBlackRooks;
  if (blackPieces == 0) {
    return p->m_nWhiteKnights == 2 && IsBlackKingOnEdge(p) && p->m_cBlackKingChecker != NO_CHECKER &&
           !BlackKingHasFlight(p);
  }
  if (blackPieces != blackHeavy) return true;  // a bishop or knight, or mixed men: no rule
  if (p->m_nBlackRooks == 0) {                 // queens only
    if (IsBlackKingInCorner(p) && p->m_cBlackKingChecker != NO_CHECKER) return true;
    return !CanBlackParryKnightCheck(p);
  }
  if (IsBlackKingInCorner(p) && !BlackKingHasFlight(p)) return true;
  return !CanBlackParryKnightCheck(p);
}

// ---- Black's verdict ----

bool DidMoveCapture(const TChessboard* after) {
  const TChessboard* before = after->m_pParent;
  const TChessMove& m = after->m_LastMove;
  if (before == nullptr || m.From == m.To || m.From > 63 || m.To > 63) return false;
  return m.Flag == 1 || before->m_aBoard[m.To] != 0;
}

uint8_t Mark(TChessboard* p) {
  p->m_shHeurState |= HS_MINOR_ENDING_MARK;
  return MOVE_MADE;
}

uint8_t ShortMateTest(TChessboard* p) {
  if (p->m_shPliesLeft == 0) return 0;
  if (p->m_shPliesLeft == 1) return IsMateInOne(p) ? 1 : 0;
  if (p->m_shPliesLeft <= 3) return IsWhiteMateInTwo(p);
  TChessboard* copy = NextPlyRecord(p);
  *copy = *p;
  copy->m_pParent = p->m_pParent;
  copy->m_shPliesLeft = 3;
  return IsWhiteMateInTwo(copy);
}

uint8_t VerdictWithLoneMinor(TChessboard* p) {
  Mark(p);
  const int next = BlackMenNextToBlackKing(p);
  if (p->m_nWhiteBishops == 1) {
    if (next == 0) return MOVE_REFUTES_LINE;
    if (IsBlackKingInCorner(p) || next >= 2) return MOVE_MADE;
    const Square king = p->BlackKingSquare();
    return king == 57 || king == 62 ? MOVE_MADE : MOVE_REFUTES_LINE;  // b8, g8
  }
  const int blackMen = p->BlackPieceCount() + p->m_nBlackPawns;
  const int kingFile = p->m_cBlackKingFile;
  const bool pawnOnRookFile = (kingFile == 0 || kingFile == 7) && HasBlackPawnOnFile(p, static_cast<int8_t>(kingFile));
  if (blackMen <= 1 && !pawnOnRookFile) return MOVE_REFUTES_LINE;
  if (p->m_nBlackPawns) return MOVE_MADE;
  const int score = (IsBlackKingInCorner(p) ? 2 : 0) + (IsBlackKingOnEdge(p) ? 3 : 0) + next;
  const bool kingsApart = Chebyshev(p->WhiteKingSquare(), p->BlackKingSquare()) > 2;
  return score < (kingsApart ? 5 : 4) ? MOVE_REFUTES_LINE : MOVE_MADE;
}

uint8_t VerdictWithTwoKnights(TChessboard* p, bool capturedNow) {
  if (p->m_nWhitePawns) return MOVE_MADE;
  if (p->m_nBlackPawns) return Mark(p);
  if (p->BlackPieceCount() == 0) {
    const bool whiteTook = p->m_pParent != nullptr && DidMoveCapture(p->m_pParent);
    if (!IsBlackKingOnEdge(p) || (!capturedNow && !whiteTook)) return MOVE_REFUTES_LINE;
    return Mark(p);
  }
  if (p->m_nBlackBishops || p->m_nBlackKnights) return Mark(p);
  if (!IsBlackKingOnEdge(p)) return MOVE_REFUTES_LINE;
  if (p->m_nBlackRooks == 0) {
    const bool mate = p->m_shPliesLeft >= 1 && IsMateInOne(p);
    return mate ? Mark(p) : MOVE_REFUTES_LINE;
  }
  return ShortMateTest(p) ? Mark(p) : MOVE_REFUTES_LINE;
}

uint8_t BlackMaterialVerdict(TChessboard* p, bool capturedNow) {
  const int minors = p->m_nWhiteBishops + p->m_nWhiteKnights;
  if (p->m_nWhiteQueens || p->m_nWhiteRooks || minors > 2 || p->m_nWhiteBishops == 2 ||
      (p->m_nWhiteBishops == 1 && p->m_nWhiteKnights == 1))
    return MOVE_MADE;
  if (minors == 0) return p->m_nWhitePawns ? MOVE_MADE : MOVE_REFUTES_LINE;
  if (minors == 1) return p->m_nWhitePawns ? MOVE_MADE : VerdictWithLoneMinor(p);
  return VerdictWithTwoKnights(p, capturedNow);
}

bool NeedsBlackVerdict(const TChessboard* p, bool capturedNow) {
  if (capturedNow || (p->m_shHeurState & (HS_MINOR_ENDING_MARK | HS_WRONG_ROOK_PAWN))) return true;
  const TChessboard* parent = p->m_pParent;
  if (parent == nullptr) return false;
  const uint8_t kind = parent->m_LastMove.PromotionKind();
  return kind == BISHOP || kind == KNIGHT;
}

void FollowDlfuSlot(TChessboard* p, Square oldSquare, Square newSquare) {
  if ((p->Heur & SH_DONTLETFIGUREUNBLOCK) == 0) return;
  for (Square& slot : p->m_aDLFUSquares)
    if (slot == oldSquare) slot = newSquare;
}

void RepairWhiteListsAfterLoss(TChessboard* p, FigureCode taken, Square sq) {
  if ((taken & KIND_MASK) == PAWN) return;
  if (p->m_bWhitePieceSquaresValid) {
    Square* list = nullptr;
    uint8_t remaining = 0;
    switch (taken & KIND_MASK) {
      case BISHOP: list = p->m_aWhiteBishopSquares, remaining = p->m_nWhiteBishops; break;
      case ROOK: list = p->m_aWhiteRookSquares, remaining = p->m_nWhiteRooks; break;
      case KNIGHT: list = p->m_aWhiteKnightSquares, remaining = p->m_nWhiteKnights; break;
      default: return;  // a queen needs nothing
    }
    if (remaining == 1 && list[0] == sq) list[0] = list[1];
    return;
  }
  if (p->m_nWhiteQueens <= 1 && p->m_nWhiteRooks <= 2 && p->m_nWhiteBishops <= 2 && p->m_nWhiteKnights <= 2 &&
      !AreFirstTwoWhiteBishopsOnSameColour(p))
    RebuildWhitePieceSquareCache(p);
}

void SetBlackKingSquare(TChessboard* p, Square to) {
  p->m_cBlackKingFile = static_cast<int8_t>(FileOf(to));
  p->m_cBlackKingRank = static_cast<int8_t>(RankOf(to));
  const uint8_t e = kEdgeDistance[FileOf(to)] < kEdgeDistance[RankOf(to)] ? kEdgeDistance[FileOf(to)]
                                                                           : kEdgeDistance[RankOf(to)];
  p->m_shHeurState = static_cast<uint16_t>((p->m_shHeurState & ~HS_EDGE_DISTANCE_MASK) | (e << HS_EDGE_DISTANCE_SHIFT));
}

}  // namespace

uint8_t MakeWhiteMoveOnPosition(TChessboard* p, TChessMove& move) {
  const Square from = move.From, to = move.To;
  const FigureCode mover = p->m_aBoard[from];
  FigureCode captured = p->m_aBoard[to];
  Square capturedSquare = to;
  const bool enPassant = (mover & KIND_MASK) == PAWN && captured == 0 && FileOf(from) != FileOf(to);
  move.Flag = enPassant ? 1 : 0;
  if (move.PromotionKind() != 0) {
    p->m_aBoard[to] = static_cast<FigureCode>(WHITE | move.PromotionKind());
    UpdateCountsForWhitePromotion(p, move);
  } else {
    p->m_aBoard[to] = mover;
  }
  p->m_aBoard[from] = 0;
  if ((mover & KIND_MASK) == KING) {
    if (IsCastling(mover, from, to)) {
      const bool isShort = FileOf(to) > FileOf(from);
      const Square corner = isShort ? H1 : A1, rookTarget = isShort ? F1 : D1;
      if (!IsCornerUntouched(p, corner)) return MOVE_REFUSED;
      p->m_aBoard[rookTarget] = p->m_aBoard[corner];
      p->m_aBoard[corner] = 0;
      ReplaceSlot(p->m_aWhiteRookSquares, corner, rookTarget);
    }
    if (IsSquareAttackedByBlack(p, to)) return MOVE_REFUSED;
    p->m_cWhiteKingFile = static_cast<int8_t>(FileOf(to));
    p->m_cWhiteKingRank = static_cast<int8_t>(RankOf(to));
  } else {
    MoveWhitePieceSlot(p, mover, from, to);
    if (enPassant) {
      capturedSquare = MakeSquare(FileOf(to), RankOf(from));
      captured = p->m_aBoard[capturedSquare];
      p->m_aBoard[capturedSquare] = 0;
    }
    const Square king = p->WhiteKingSquare();
    if (p->IsWhiteInCheck()) {
      if (IsSquareAttackedByBlack(p, king)) return MOVE_REFUSED;
    } else {
      if (enPassant && IsKingExposedThroughSquare(p, king, capturedSquare, BLACK)) return MOVE_REFUSED;
      if (IsKingExposedThroughSquare(p, king, from, BLACK)) return MOVE_REFUSED;
    }
  }
  if (captured != 0) {
    LowerCount(p, captured);
    RecordCapture(p, captured, capturedSquare, true);
  }
  const uint16_t pliesBefore = p->m_shPliesLeft;
  p->m_LastMove = move;
  if (pliesBefore != 0) ComputeBlackKingChecker(p, move);
  p->m_shPliesLeft = static_cast<uint16_t>(pliesBefore - 1);
  if (captured != 0 && !AcceptsWhiteKnightsEnding(p)) return MOVE_REFUSED;
  p->m_cWhiteKingChecker = NO_CHECKER;
  return MOVE_MADE;
}

uint8_t MakeBlackMoveOnPosition(TChessboard* p, TChessMove& move, uint8_t) {
  const Square from = move.From, to = move.To;
  if (from == to) {
    --p->m_shPliesLeft;
    p->m_LastMove = move;
    p->m_cWhiteKingChecker = NO_CHECKER;
    return MOVE_MADE;
  }
  const FigureCode mover = p->m_aBoard[from];
  FigureCode captured = p->m_aBoard[to];
  Square capturedSquare = to;
  const bool enPassant = IsBlackPawn(mover) && captured == 0 && FileOf(from) != FileOf(to);
  move.Flag = enPassant ? 1 : 0;
  if (enPassant) {
    capturedSquare = MakeSquare(FileOf(to), RankOf(from));
    captured = p->m_aBoard[capturedSquare];
    p->m_aBoard[capturedSquare] = 0;
    FollowDlfuSlot(p, capturedSquare, NO_SQUARE);
  }
  if (move.PromotionKind() != 0) {
    p->m_aBoard[to] = static_cast<FigureCode>(BLACK | move.PromotionKind());
    UpdateCountsForBlackPromotion(p, move);
    if (TSearchState::Plain* state = ContextState(p)) state->m_bBlackPromotionPending = 0;
  } else {
    p->m_aBoard[to] = mover;
  }
  p->m_aBoard[from] = 0;
  if (IsCastling(mover, from, to)) {
    const bool isShort = FileOf(to) > FileOf(from);
    const Square corner = isShort ? H8 : A8, rookTarget = isShort ? F8 : D8;
    if (!IsCornerUntouched(p, corner)) return MOVE_REFUSED;
    p->m_aBoard[corner] = 0;
    p->m_aBoard[rookTarget] = BLACK_ROOK;
    FollowDlfuSlot(p, corner, rookTarget);
  }
  if (captured != 0) {
    LowerCount(p, captured);
    RecordCapture(p, captured, capturedSquare, false);
    RepairWhiteListsAfterLoss(p, captured, capturedSquare);
  }
  if ((mover & KIND_MASK) == KING) {
    SetBlackKingSquare(p, to);
    if (IsSquareAttackedByWhite(p, to)) return MOVE_REFUSED;
  } else {
    const Square king = p->BlackKingSquare();
    if (p->IsBlackInCheck()) {
      if (IsSquareAttackedByWhite(p, king)) return MOVE_REFUSED;
    } else if (p->m_nWhiteQueens || p->m_nWhiteRooks || p->m_nWhiteBishops) {
      if (enPassant && IsKingExposedThroughSquare(p, king, capturedSquare, WHITE)) return MOVE_REFUSED;
      if (IsKingExposedThroughSquare(p, king, from, WHITE)) return MOVE_REFUSED;
    }
  }
  p->m_LastMove = move;
  ComputeWhiteKingChecker(p, move);
  --p->m_shPliesLeft;
  p->m_cBlackKingChecker = NO_CHECKER;
  if (!NeedsBlackVerdict(p, captured != 0)) return MOVE_MADE;
  return BlackMaterialVerdict(p, captured != 0);
}
