// Black's move maker: legality, bookkeeping of White's material after
// Black's captures, and the judgement of lines White can no longer win.
#include <cstdlib>
#include <cstring>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/heuristics/heuristic_set.h"
#include "engine/heuristics/heuristics_standin.h"
#include "engine/position/attacks.h"
#include "engine/position/endgame_tests.h"
#include "engine/position/make_move.h"
#include "engine/position/make_move_internal.h"
#include "engine/position/piece_lists.h"
#include "engine/predicates/make_move_predicates_standin.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/short_searches.h"

using namespace make_move_detail;

namespace {

struct TBlackMoveState {
  FigureCode moved = 0;
  FigureCode captured = 0;  // the White man taken (the pawn taken en passant included)
  Square captureSquare = NO_SQUARE;
  uint8_t promotedKind = 0;
  bool enPassant = false;
};

TSearchState::Plain& PlainOf(TChessboard* position) { return position->m_pSearchContext->m_State.p; }

void MoveDlfuSlot(TChessboard* position, Square from, Square to) {
  for (Square& slot : position->m_aDLFUSquares)
    if (slot == from) {
      slot = to;
      return;
    }
}

// Pawn rules and en passant. False refuses the move.
bool ApplyBlackPawnRules(TChessboard* position, TChessMove& move, TBlackMoveState& s) {
  const FigureCode moved = position->m_aBoard[move.From];
  move.Flag = 0;
  if ((moved & KIND_MASK) != PAWN) return true;
  const bool straight = FileOf(move.From) == FileOf(move.To);
  if (straight && (moved & PAWN_BLOCK_MARK)) return false;
  if ((position->Heur & SH_USEBLOCKBLACKPAWNSLEVEL) && position->m_pSearchContext &&
      position->m_shPliesLeft == static_cast<uint16_t>(PlainOf(position).m_HeurParams.m_shBlockBlackPawnsPly))
    return false;
  if (straight || position->m_aBoard[move.To] != 0) return true;
  move.Flag = 1;
  s.enPassant = true;
  s.captureSquare = static_cast<Square>(move.To + 8);
  s.captured = position->m_aBoard[s.captureSquare];
  position->m_aBoard[s.captureSquare] = 0;
  if (position->Heur & SH_DONTLETFIGUREUNBLOCK)
    for (Square& slot : position->m_aDLFUSquares)
      if (slot == s.captureSquare) slot = NO_SQUARE;
  return true;
}

// The board and the promotion counts.
void PlaceBlackMan(TChessboard* position, const TChessMove& move, TBlackMoveState& s) {
  s.moved = position->m_aBoard[move.From];
  if (!s.enPassant && position->m_aBoard[move.To] != 0) {
    s.captureSquare = move.To;
    s.captured = position->m_aBoard[move.To];
  }
  const bool promotes = (s.moved & KIND_MASK) == PAWN && RankOf(move.To) == 0;
  if (!promotes) {
    position->m_aBoard[move.To] = s.moved;
  } else {
    s.promotedKind = move.PromotionKind() == 0 ? QUEEN : move.PromotionKind();
    position->m_aBoard[move.To] = static_cast<FigureCode>(BLACK | s.promotedKind);
    // A marked pawn is not among the counted pawns: count it before it leaves.
    if (s.moved == BLACK_PAWN_BLOCKED) ++position->m_nBlackPawns;
    TChessMove counted = move;
    counted.Promotion = s.promotedKind;
    UpdateCountsForBlackPromotion(position, counted);
    if (position->m_pSearchContext) PlainOf(position).m_bBlackPromotionPending = 0;
    if ((position->m_shHeurState & HS_PROMOTED_BLACK_MASK) != 3) ++position->m_shHeurState;
  }
  position->m_aBoard[move.From] = 0;
}

bool IsBlackCastling(const TChessMove& move, FigureCode moved) {
  return (moved & KIND_MASK) == KING && FileOf(move.From) == 4 && RankOf(move.From) == RankOf(move.To) &&
         std::abs(FileOf(move.To) - FileOf(move.From)) > 1;
}

// Castling. False refuses the move.
bool MoveCastlingRook(TChessboard* position, const TChessMove& move) {
  const bool shortSide = FileOf(move.To) > FileOf(move.From);
  const Square corner = shortSide ? 63 : 56, rookTarget = shortSide ? 61 : 59;
  if (!IsCornerHistoryIntact(position, corner)) return false;
  position->m_aBoard[corner] = 0;
  position->m_aBoard[rookTarget] = BLACK_ROOK;
  if (position->Heur & SH_DONTLETFIGUREUNBLOCK) MoveDlfuSlot(position, corner, rookTarget);
  return true;
}

bool FitsWhitePieceLists(const TChessboard* p) {
  return p->m_nWhiteQueens <= 1 && p->m_nWhiteRooks <= 2 && p->m_nWhiteBishops <= 2 && p->m_nWhiteKnights <= 2;
}

void RepairWhiteListAfterCapture(TChessboard* position, Square sq, FigureCode captured) {
  Square* list = nullptr;
  uint8_t remaining = 0;
  switch (captured & KIND_MASK) {
    case BISHOP: list = position->m_aWhiteBishopSquares, remaining = position->m_nWhiteBishops; break;
    case ROOK: list = position->m_aWhiteRookSquares, remaining = position->m_nWhiteRooks; break;
    case KNIGHT: list = position->m_aWhiteKnightSquares, remaining = position->m_nWhiteKnights; break;
    default: return;  // a queen needs nothing
  }
  if (remaining == 1 && list[0] == sq) list[0] = list[1];
}

// A captured White man.
void RecordBlackCapture(TChessboard* position, const TChessMove& move, const TBlackMoveState& s) {
  LowerCount(position, s.captured);
  const int index = position->WhiteMenCapturedOnLine();
  if (index < 3 && position->m_pSearchContext) {
    TSearchState::Plain& p = PlainOf(position);
    p.m_aWhiteCapturedCodes[index] = s.captured;
    p.m_aWhiteCapturedSquares[index] = s.captureSquare;
    position->m_cLineState = static_cast<uint8_t>(position->m_cLineState + (1 << LS_WHITE_CAPTURED_SHIFT));
  }
  const int kind = s.captured & KIND_MASK;
  if (kind == PAWN || kind == KING) return;
  if (position->m_bWhitePieceSquaresValid) {
    RepairWhiteListAfterCapture(position, s.captureSquare, s.captured);
  } else if (FitsWhitePieceLists(position) && !AreFirstTwoWhiteBishopsOnSameColour(position)) {
    RebuildWhitePieceSquareCache(position);
  }
  if ((s.captured & ROOK) && (move.Promotion & PROMOTION_MARK_LOW) && (position->Heur & SH_SAVEQUEENROOK) &&
      position->m_pSearchContext) {
    position->m_shHeurState |= PlainOf(position).m_shSaveQueenRookSelector ? HS_SAVED_QUEEN_ROOK_A : HS_SAVED_QUEEN_ROOK_B;
    RecomputeHeurParams(position);
  }
  if (!(position->m_shHeurFlags & HF_NO_MATE_WITH_SINGLE_MINOR) && CannotMateWithSingleMinorPiece(position))
    position->m_shHeurFlags = static_cast<int16_t>(position->m_shHeurFlags | HF_NO_MATE_WITH_SINGLE_MINOR);
}

void SetBlackKingSquare(TChessboard* position, Square to) {
  position->m_cBlackKingFile = static_cast<int8_t>(FileOf(to));
  position->m_cBlackKingRank = static_cast<int8_t>(RankOf(to));
  const int distance = EdgeDistance(FileOf(to), RankOf(to));
  position->m_shHeurState = static_cast<uint16_t>((position->m_shHeurState & ~HS_EDGE_DISTANCE_MASK) |
                                                  (distance << HS_EDGE_DISTANCE_SHIFT));
}

// The key-white-figure test on the rest of the move, simulated in place.
void TestKeyWhiteFigure(TChessboard* position, const TChessMove& move) {
  TSearchState::Plain& c = PlainOf(position);
  const Square key = c.m_HeurParams.m_sqKeyWhiteFigure;
  c.m_bKeyWhiteFigureGuard = 1;
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  const int df = kf - FileOf(key), dr = kr - RankOf(key);
  const bool applies = c.m_bKeyWhiteFigureLineMode ? (df != 0 && dr != 0) : (df != dr && df != -dr);
  if (applies) {
    position->m_LastMove = move;
    ComputeWhiteKingChecker(position, move);
    --position->m_shPliesLeft;
    position->m_cBlackKingChecker = NO_CHECKER;
    if (position->m_shPliesLeft <= 2 || !TryWhiteChecksAgainstRepliesForBoard(position)) {
      position->Heur &= ~SH_KEYWHITEFIGURE;
      RecomputeHeurParams(position);
    }
    ++position->m_shPliesLeft;
  }
  c.m_bKeyWhiteFigureGuard = 0;
}

void MarkEdgeBreak(TChessboard* position, const TChessMove& move) {
  TSearchState::Plain& c = PlainOf(position);
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  bool breaks = false;
  if (position->Heur & SH_KEEPKINGONTHEEDGE) breaks = c.m_bEdgeRelaxed ? !IsCorner(kf, kr) : !IsEdge(kf, kr);
  if ((position->Heur & SH_KEEPKINGWITHINEXTEDGE) && EdgeDistance(kf, kr) >= 2) breaks = true;
  if (breaks) position->m_shHeurState |= HS_KING_LEFT_EDGE_ZONE;
  // A break earlier on the line counts too: the depth follows the latest marked king move.
  if (!(position->m_shHeurState & HS_KING_LEFT_EDGE_ZONE)) return;
  RecomputeHeurParams(position);
  const int depth = position->m_shPliesLeft - 2 * c.m_shEdgeBreakBase;
  c.m_shEdgeBreakDepth = static_cast<int16_t>(depth > 1 ? depth : 1);
}

enum class TKingStep : uint8_t { Refused, Made, RefutesLine };

// King moves.
TKingStep MakeBlackKingMove(TChessboard* position, const TChessMove& move, bool trusted, TBlackMoveRules rules) {
  SetBlackKingSquare(position, move.To);
  if (!trusted && IsSquareAttackedByWhite(position, FileOf(move.To), RankOf(move.To))) return TKingStep::Refused;
  if (!position->m_pSearchContext) return TKingStep::Made;
  if ((position->Heur & SH_KEYWHITEFIGURE) && !PlainOf(position).m_bKeyWhiteFigureGuard)
    TestKeyWhiteFigure(position, move);
  if (move.Promotion & PROMOTION_MARK_LOW) MarkEdgeBreak(position, move);
  if (rules != TBlackMoveRules::Search) return TKingStep::Made;
  const TChessboard* p = position;
  if ((p->m_shHeurFlags & HF_BLACK_KING_ALONE) && p->m_nWhitePawns == 1 &&
      p->m_nWhiteKnights + p->m_nWhiteRooks + p->m_nWhiteQueens == 0) {
    if (p->m_nWhiteBishops == 0 && IsLonePawnStoppedByBlackKing(position)) return TKingStep::RefutesLine;
    if (p->m_nWhiteBishops == 1 && IsRookPawnWithWrongBishopDrawn(position)) return TKingStep::RefutesLine;
  }
  return TKingStep::Made;
}

// Legality of a man other than the king.
bool IsBlackManMoveLegal(TChessboard* position, const TChessMove& move, const TBlackMoveState& s) {
  if (position->m_cBlackKingChecker != NO_CHECKER)
    return !IsSquareAttackedByWhite(position, position->m_cBlackKingFile, position->m_cBlackKingRank);
  if (position->m_nWhiteQueens + position->m_nWhiteRooks + position->m_nWhiteBishops == 0) return true;
  const Square king = position->BlackKingSquare();
  if (s.enPassant && IsKingExposedThroughSquare(position, king, s.captureSquare, WHITE)) return false;
  return !IsKingExposedThroughSquare(position, king, move.From, WHITE);
}

// The DLFU list follows a listed black man.
void FollowDlfuSquare(TChessboard* position, const TChessMove& move) {
  if (!(position->Heur & SH_DONTLETFIGUREUNBLOCK)) return;
  bool moved = false;
  for (Square& slot : position->m_aDLFUSquares)
    if (slot == move.From) {
      slot = move.To;
      moved = true;
      break;
    }
  if (!moved || !(position->Heur & SH_KEYSQUARE) || !position->m_pSearchContext) return;
  const Square key = PlainOf(position).m_HeurParams.m_sqKeySquare;
  if (key < 64 && Chebyshev(move.From, key) == 1 && (position->m_aBoard[move.To] & ROOK)) {
    position->Heur &= ~SH_KEYSQUARE;
    position->m_shHeurState &= static_cast<uint16_t>(~HS_KEYSQUARE_MARK);
    RecomputeHeurParams(position);
  }
}

int BlackMenNextToKing(const TChessboard* position) {
  int count = 0;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = position->m_cBlackKingFile + df, r = position->m_cBlackKingRank + dr;
      if ((df || dr) && IsOnBoard(f, r) && IsBlack(position->m_aBoard[MakeSquare(f, r)])) ++count;
    }
  return count;
}

bool DidWhitesLastMoveCapture(const TChessboard* position) {
  return position->m_pParent && DidMoveCapture(position->m_pParent);
}

bool DidWhitesLastMovePromote(const TChessboard* position, bool minorOnly) {
  const TChessboard* parent = position->m_pParent;
  if (!parent) return false;
  const TChessMove& last = parent->m_LastMove;
  const uint8_t kind = last.PromotionKind();
  if (last.From == last.To || kind == 0 || RankOf(last.To) != 7) return false;
  if (parent->m_aBoard[last.To] != (WHITE | kind)) return false;
  return !minorOnly || kind == BISHOP || kind == KNIGHT;
}

void MarkMinorEnding(TChessboard* position) { position->m_shHeurState |= HS_BLACK_MAKER_0400; }

bool IsWhiteMateInTwoFor(TChessboard* position) {
  if (position->m_shPliesLeft <= 3) return IsWhiteMateInTwo(position) != 0;
  TChessboard* copy = NextPlyRecord(position);
  std::memcpy(static_cast<void*>(copy), position, sizeof(TChessboard));
  copy->m_pParent = position->m_pParent;
  copy->m_shPliesLeft = 3;
  return IsWhiteMateInTwo(copy) != 0;
}

// Two White knights against Black's men. True refutes the line.
bool JudgeTwoKnights(TChessboard* position, bool tookMan) {
  const TChessboard* p = position;
  if (p->m_nWhitePawns > 0) return false;
  if (p->m_nBlackPawns > 0) return MarkMinorEnding(position), false;
  const bool offEdge = !IsEdge(p->m_cBlackKingFile, p->m_cBlackKingRank);
  if (p->BlackPieceCount() == 0) {
    if (offEdge || (!tookMan && !DidWhitesLastMoveCapture(position))) return true;
  } else if (p->m_nBlackRooks + p->m_nBlackBishops + p->m_nBlackKnights == 0) {
    if (offEdge || !IsMateInOne(position)) return true;
  } else if (p->m_nBlackBishops + p->m_nBlackKnights == 0) {
    if (offEdge || !IsWhiteMateInTwoFor(position)) return true;
  }
  MarkMinorEnding(position);
  return false;
}

bool JudgeLoneBishop(TChessboard* position) {
  MarkMinorEnding(position);
  const int near = BlackMenNextToKing(position);
  if (near == 0) return true;
  const Square king = position->BlackKingSquare();
  const bool corner = IsCorner(position->m_cBlackKingFile, position->m_cBlackKingRank);
  return !corner && near < 2 && king != 62 && king != 57;
}

bool JudgeLoneKnight(TChessboard* position) {
  MarkMinorEnding(position);
  const TChessboard* p = position;
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  const int blackMen = p->BlackPieceCount() + p->m_nBlackPawns;
  if (blackMen <= 1 && !((kf == 0 || kf == 7) && HasBlackPawnOnFile(position, static_cast<int8_t>(kf)))) return true;
  if (p->m_nBlackPawns != 0) return false;
  const int score = (IsCorner(kf, kr) ? 2 : 0) + (IsEdge(kf, kr) ? 3 : 0) + BlackMenNextToKing(position);
  const int needed = Chebyshev(p->WhiteKingSquare(), p->BlackKingSquare()) > 2 ? 5 : 4;
  return score < needed;
}

// The material judgement. True refutes the line.
bool JudgeMaterial(TChessboard* position, bool tookMan) {
  const TChessboard* p = position;
  if (p->m_shPliesLeft <= 2 || p->m_nWhiteQueens + p->m_nWhiteRooks != 0) return false;
  if (p->m_nWhiteBishops + p->m_nWhiteKnights > 2) return false;
  if (p->m_nWhiteKnights == 2) return JudgeTwoKnights(position, tookMan);
  if (p->m_nWhiteKnights + p->m_nWhiteBishops == 0)
    return p->m_nWhitePawns == 0 || AreWhitePawnsOutOfPlay(position);
  if (p->m_nWhiteBishops == 1 && p->m_nWhiteKnights == 0 && p->m_nWhitePawns == 0) return JudgeLoneBishop(position);
  if (p->m_nWhiteKnights == 1 && p->m_nWhiteBishops == 0 && p->m_nWhitePawns == 0) return JudgeLoneKnight(position);
  return false;
}

// The corner test of the wrong-coloured bishop. True refutes the line.
bool IsWrongBishopCornerHeld(const TChessboard* position) {
  Square pawn = NO_SQUARE;
  for (int sq = 55; sq >= 8 && pawn == NO_SQUARE; --sq)
    if (position->m_aBoard[sq] == WHITE_PAWN) pawn = static_cast<Square>(sq);
  if (pawn == NO_SQUARE) return false;
  const int kf = position->m_cBlackKingFile, kr = position->m_cBlackKingRank;
  if (kr < 6 || std::abs(kf - FileOf(pawn)) > 1) return false;
  return BlackMenNextToKing(position) == 0 && !CanWhitePawnCapture(position);
}

// The wrong-coloured bishop. True refutes the line.
bool JudgeWrongBishop(TChessboard* position) {
  uint16_t& state = position->m_shHeurState;
  const TChessboard* p = position;
  if (state & HS_WRONG_ROOK_PAWN) {
    if (p->m_nWhitePawns > 0 && p->m_nWhiteBishops == 1) return IsWrongBishopCornerHeld(position);
    state &= static_cast<uint16_t>(~HS_WRONG_ROOK_PAWN);
    return false;
  }
  if (p->m_nWhiteBishops != 1 || p->m_nWhiteKnights + p->m_nWhiteRooks + p->m_nWhiteQueens != 0 ||
      p->m_nWhitePawns == 0 || !AreAllWhitePawnsOnOneRookFile(position))
    return false;
  int file = -1;
  for (int sq = 8; sq < 56 && file < 0; ++sq)
    if (p->m_aBoard[sq] == WHITE_PAWN) file = FileOf(static_cast<Square>(sq));
  const int bishopColour = SquareColour(p->m_aWhiteBishopSquares[0]);
  if (!((file == 0 && bishopColour == 0) || (file == 7 && bishopColour == 1))) return false;
  state |= HS_WRONG_ROOK_PAWN;
  return IsWrongBishopCornerHeld(position);
}

// Whether the black pawn on `pawn` is free to take (not pinned for that capture).
bool IsBlackPawnFreeToTake(const TChessboard* position, Square pawn, Square target) {
  const Square king = position->BlackKingSquare();
  const TLineDirection toKing = LineDirection(pawn, king);
  if (!toKing.valid) return true;
  if (IsEdge(FileOf(pawn), RankOf(pawn)) && !IsEdge(position->m_cBlackKingFile, position->m_cBlackKingRank)) return true;
  const TLineDirection capture = LineDirection(pawn, target);
  if (capture.valid && capture.df == toKing.df && capture.dr == toKing.dr) return true;
  if (capture.valid && capture.df == -toKing.df && capture.dr == -toKing.dr) return true;
  return !IsBlackFigurePinned(position, FileOf(pawn), RankOf(pawn));
}

bool CanFreeBlackPawnTake(const TChessboard* position, Square target) {
  if (target == NO_SQUARE || position->m_nBlackPawns == 0 || RankOf(target) >= 6) return false;
  for (int df = -1; df <= 1; df += 2) {
    const int f = FileOf(target) + df, r = RankOf(target) + 1;
    if (!IsOnBoard(f, r)) continue;
    const Square pawn = MakeSquare(f, r);
    if (IsBlackPawn(position->m_aBoard[pawn]) && (position->m_aBoard[pawn] & KIND_MASK) == PAWN &&
        IsBlackPawnFreeToTake(position, pawn, target))
      return true;
  }
  return false;
}

Square FindWhiteQueen(const TChessboard* position) {
  if (position->m_bWhitePieceSquaresValid) return position->m_cWhiteQueenSquare;
  for (int sq = 0; sq < 64; ++sq)
    if (position->m_aBoard[sq] == WHITE_QUEEN) return static_cast<Square>(sq);
  return NO_SQUARE;
}

// Single-queen-mate recognition.
void RecogniseSingleQueenMate(TChessboard* position, bool tookMan) {
  TSearchState::Plain& c = PlainOf(position);
  const TChessboard* p = position;
  if (p->m_shPliesLeft <= 9 || p->m_cPass != 1 || p->m_nWhiteQueens != 1 || p->m_nWhiteRooks + p->m_nWhitePawns != 0)
    return;
  if (!tookMan && !DidWhitesLastMoveCapture(position) && !DidWhitesLastMovePromote(position, false)) return;
  if (c.m_nQuickerMateLevel != 0 || c.m_bSingleQueenMateBlock != 0) return;
  if (position->Heur & SH_SINGLEQUEENMATE) return UpdateGlobalRegisterFlagAfterBlackMove(position);
  if (position->Heur & SH_FINDFORCEDMATE) return;
  const int minors = p->m_nWhiteBishops + p->m_nWhiteKnights;
  if (minors > 1) return;
  Square liftedSquare = NO_SQUARE;
  FigureCode lifted = 0;
  if (minors == 1) {
    lifted = LiftLoneWhiteMinorPiece(position, &liftedSquare);
    if (lifted == 0) return;
  }
  if (ApplySingleQueenMateHeuristic(position)) {
    if (lifted == 0) {
      CollectPieceSquareLists(position, &c.m_ForbiddenWhiteKingSquares, &c.m_BlackMakerSquares);
      UpdateGlobalRegisterFlagAfterBlackMove(position);
      RecomputeHeurParams(position);
    } else {
      position->Heur &= ~SH_SINGLEQUEENMATE;
      position->m_shHeurState |= HS_BLACK_MAKER_1000;
      if (!(CanFreeBlackPawnTake(position, FindWhiteQueen(position)) && CanFreeBlackPawnTake(position, liftedSquare))) {
        position->Heur |= SH_DONTLOSEANYFIGURES;
      }
      RecomputeHeurParams(position);
    }
  }
  if (lifted != 0) position->PutFigure(liftedSquare, lifted);
}

uint8_t MakeBlackPass(TChessboard* position, const TChessMove& move) {
  --position->m_shPliesLeft;
  if (position->m_pSearchContext) PlainOf(position).m_aPlyValue[position->m_shPliesLeft] = 0;
  position->m_LastMove = move;
  position->m_cWhiteKingChecker = NO_CHECKER;
  return MOVE_MADE;
}

// Steps 9 to 12 after a made move; 255 refutes the line.
uint8_t JudgeLineAfterBlackMove(TChessboard* position, const TBlackMoveState& s, TBlackMoveRules rules) {
  const bool tookMan = s.captured != 0;
  const bool judge = (position->m_shHeurState & (HS_BLACK_MAKER_0400 | HS_WRONG_ROOK_PAWN)) || tookMan ||
                     DidWhitesLastMovePromote(position, true);
  if (judge) {
    if (rules == TBlackMoveRules::Search && JudgeMaterial(position, tookMan)) return MOVE_REFUTES_LINE;
    if (rules != TBlackMoveRules::VariantReplay) {
      if (JudgeWrongBishop(position)) return MOVE_REFUTES_LINE;
      UpdateGlobalRegisterFlagAfterBlackMove(position);
    }
  } else if (s.promotedKind != 0 && rules != TBlackMoveRules::VariantReplay) {
    UpdateGlobalRegisterFlagAfterBlackMove(position);
  }
  RecogniseSingleQueenMate(position, tookMan);
  return MOVE_MADE;
}

}  // namespace

uint8_t MakeBlackMoveWithRules(TChessboard* position, TChessMove& move, uint8_t bTrusted, TBlackMoveRules rules) {
  if (move.From == move.To) return MakeBlackPass(position, move);
  const bool trusted = bTrusted != 0 && rules == TBlackMoveRules::Search;
  TBlackMoveState s;
  if (!ApplyBlackPawnRules(position, move, s)) return MOVE_REFUSED;
  PlaceBlackMan(position, move, s);
  if (IsBlackCastling(move, s.moved) && !MoveCastlingRook(position, move)) return MOVE_REFUSED;
  if (s.captured != 0) RecordBlackCapture(position, move, s);
  if ((s.moved & KIND_MASK) == KING) {
    const TKingStep step = MakeBlackKingMove(position, move, trusted, rules);
    if (step == TKingStep::Refused) return MOVE_REFUSED;
    if (step == TKingStep::RefutesLine) return MOVE_REFUTES_LINE;
  } else if (!trusted && !IsBlackManMoveLegal(position, move, s)) {
    return MOVE_REFUSED;
  }
  position->m_LastMove = move;
  ComputeWhiteKingChecker(position, move);
  --position->m_shPliesLeft;
  FollowDlfuSquare(position, move);
  position->m_cBlackKingChecker = NO_CHECKER;
  if (!position->m_pSearchContext) return MOVE_MADE;
  const uint8_t verdict = JudgeLineAfterBlackMove(position, s, rules);
  if (verdict != MOVE_MADE) return verdict;
  if (rules == TBlackMoveRules::Search) PlainOf(position).m_aPlyValue[position->m_shPliesLeft] = 0;
  return MOVE_MADE;
}

uint8_t MakeBlackMove(TChessboard* position, TChessMove& move, uint8_t bTrusted) {
  return MakeBlackMoveWithRules(position, move, bTrusted, TBlackMoveRules::Search);
}
