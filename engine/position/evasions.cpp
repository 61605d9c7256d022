#include "engine/position/evasions.h"

#include <cstdlib>

#include "engine/heuristics/heuristic_flags.h"
#include "engine/position/attacks.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"
#include "engine/position/search_context.h"
#include "engine/predicates/en_passant_lines_standin.h"
#include "engine/position/mate_quality.h"

namespace {

constexpr int Sign(int v) { return (v > 0) - (v < 0); }

// A check from `checker` can be blocked: a diagonal, or a file or rank with a
// square between.
bool IsBlockableCheck(Square king, Square checker) {
  const int df = std::abs(FileOf(checker) - FileOf(king)), dr = std::abs(RankOf(checker) - RankOf(king));
  if (df == dr) return df > 1;
  return (df == 0 || dr == 0) && df + dr > 1;
}

// Squares strictly between the king and the checker, nearest the king first.
template <typename Visit>
bool ForEachSquareFromKingToChecker(Square king, Square checker, Visit visit) {
  const int df = Sign(FileOf(checker) - FileOf(king)), dr = Sign(RankOf(checker) - RankOf(king));
  for (int f = FileOf(king) + df, r = RankOf(king) + dr; MakeSquare(f, r) != checker; f += df, r += dr)
    if (visit(MakeSquare(f, r))) return true;
  return false;
}

void AppendMoveOrPromotions(TMoveList& moves, Square from, Square to, bool promotes) {
  if (promotes)
    AppendPromotions(moves, from, to);
  else
    AppendGeneratedMove(moves, from, to);
}

// The evasions after the king steps, for one colour.
struct EvasionSide {
  int lastRank;       // promotion rank of this side's pawns
  int epCheckerRank;  // rank of an enemy pawn that can be taken en passant
  FigureCode enemyPawn;
  uint8_t (*listAttackers)(const TChessboard*, Square, TAttackerList*);
  uint8_t (*listMovers)(const TChessboard*, int8_t, int8_t, TMoverList&);
  bool (*wasDoubleStep)(const TChessboard*, int);
  bool (*isOwnPawn)(FigureCode);
};

bool IsWhitePawnCode(FigureCode c) { return c == WHITE_PAWN; }

void AppendCheckAnswers(TChessboard* p, const EvasionSide& side, Square king, Square checker, TMoveList& moves) {
  TAttackerList attackers;
  side.listAttackers(p, checker, &attackers);
  for (int i = 0; i < attackers.Size(); ++i) {
    const bool promotes = side.isOwnPawn(p->m_aBoard[attackers[i]]) && RankOf(checker) == side.lastRank;
    AppendMoveOrPromotions(moves, attackers[i], checker, promotes);
  }
  if (IsBlockableCheck(king, checker)) {
    ForEachSquareFromKingToChecker(king, checker, [&](Square sq) {
      TMoverList movers;
      side.listMovers(p, static_cast<int8_t>(FileOf(sq)), static_cast<int8_t>(RankOf(sq)), movers);
      for (int i = 0; i < movers.m_nCount; ++i) {
        const Square from = movers.SquareAt(i);
        AppendMoveOrPromotions(moves, from, sq, side.isOwnPawn(p->m_aBoard[from]) && RankOf(sq) == side.lastRank);
      }
      return false;
    });
  }
  const int cf = FileOf(checker);
  if (p->m_aBoard[checker] != side.enemyPawn || RankOf(checker) != side.epCheckerRank || !side.wasDoubleStep(p, cf))
    return;
  const Square behind = side.lastRank == 7 ? static_cast<Square>(checker + 8) : static_cast<Square>(checker - 8);
  if (cf > 0 && side.isOwnPawn(p->m_aBoard[checker - 1])) AppendGeneratedMove(moves, static_cast<Square>(checker - 1), behind);
  if (cf < 7 && side.isOwnPawn(p->m_aBoard[checker + 1])) AppendGeneratedMove(moves, static_cast<Square>(checker + 1), behind);
}

const EvasionSide kWhiteSide{7, 4, BLACK_PAWN, ListWhiteFiguresAttackingSquare, ListWhiteMenMovingToSquare,
                             WasLastMoveBlackDoubleStepOnFile, IsWhitePawnCode};
const EvasionSide kBlackSide{0, 3, WHITE_PAWN, ListBlackFiguresAttackingSquare, ListBlackMenMovingToSquare,
                             WasLastMoveWhiteDoubleStepOnFile, IsBlackPawn};

// ---- legality filters ----

struct FilterSide {
  bool white;
  Square king;
  uint8_t checker;
  int homeRank;
  FigureCode enemyPawn;
  int epCheckerRank;
};

FilterSide WhiteFilterSide(const TChessboard* p) {
  return FilterSide{true, p->WhiteKingSquare(), p->m_cWhiteKingChecker, 0, BLACK_PAWN, 4};
}

FilterSide BlackFilterSide(const TChessboard* p) {
  return FilterSide{false, p->BlackKingSquare(), p->m_cBlackKingChecker, 7, WHITE_PAWN, 3};
}

bool IsAttackedByEnemy(const TChessboard* p, const FilterSide& side, Square sq) {
  return side.white ? IsSquareAttackedByBlack(p, sq) : IsSquareAttackedByWhite(p, sq);
}

// In check: the target of a king move with the king lifted.
bool IsKingTargetAttackedWithKingLifted(TChessboard* p, const FilterSide& side, Square to) {
  const FigureCode king = p->m_aBoard[side.king];
  p->m_aBoard[side.king] = 0;
  const bool attacked = side.white ? IsSquareAttackedByBlack(p, to)
                                   : IsSquareAttackedByWhiteScan(p, FileOf(to), RankOf(to));
  p->m_aBoard[side.king] = king;
  return attacked;
}

bool IsForbiddenByPin(const TChessboard* p, const FilterSide& side, const TChessMove& m) {
  return side.white ? IsWhiteMoveForbiddenByPin(p, m.From, m.To) : IsBlackMoveForbiddenByPin(p, m.From, m.To);
}

bool OpensEnPassantLine(TChessboard* p, const FilterSide& side, const TChessMove& m) {
  return side.white ? IsWhiteMoveOpeningFifthRankLine(p, m) != 0 : IsBlackMoveOpeningThirdRankLine(p, m) != 0;
}

bool IsOwnPawn(const FilterSide& side, FigureCode code) { return side.white ? code == WHITE_PAWN : IsBlackPawn(code); }

// A pawn moving diagonally onto an empty square.
bool IsEnPassantShape(const TChessboard* p, const FilterSide& side, const TChessMove& m) {
  return IsOwnPawn(side, p->m_aBoard[m.From]) && FileOf(m.From) != FileOf(m.To) && p->m_aBoard[m.To] == 0;
}

bool IsCastlingLegal(const TChessboard* p, const FilterSide& side, const TChessMove& m) {
  const int step = m.To > m.From ? 1 : -1;
  for (Square sq = static_cast<Square>(m.From + step);; sq = static_cast<Square>(sq + step)) {
    if (IsAttackedByEnemy(p, side, sq)) return false;
    if (sq == m.To) break;
  }
  const TChessboard* root = CastlingRootPosition(p);
  if (root->m_aBoard[m.From] != p->m_aBoard[m.From] || DidLineMoveEndOn(p, m.From)) return false;
  const Square corner = MakeSquare(FileOf(m.To) == 6 ? 7 : 0, side.homeRank);
  return root->m_aBoard[corner] == p->m_aBoard[corner] && !DidLineMoveEndOn(p, corner);
}

bool IsOnForbiddenKingSquare(const TChessboard* p) {
  if ((p->Heur & SH_SINGLEQUEENMATE) == 0 || p->m_pSearchContext == nullptr) return false;
  return p->m_pSearchContext->m_State.p.m_ForbiddenWhiteKingSquares.Contains(p->WhiteKingSquare());
}

bool IsLegalOutOfCheck(TChessboard* p, const FilterSide& side, const TChessMove& m) {
  if (m.From == side.king) {
    const int fileChange = std::abs(FileOf(m.To) - FileOf(m.From));
    if (fileChange == 2) return IsCastlingLegal(p, side, m);
    if (IsAttackedByEnemy(p, side, m.To)) return false;
    return !(side.white && IsOnForbiddenKingSquare(p));
  }
  if (IsForbiddenByPin(p, side, m)) return false;
  return !(IsEnPassantShape(p, side, m) && OpensEnPassantLine(p, side, m));
}

// The move takes the checking pawn en passant.
bool IsEnPassantOfChecker(TChessboard* p, const FilterSide& side, const TChessMove& m) {
  const Square checker = side.checker;
  if (p->m_aBoard[checker] != side.enemyPawn || RankOf(checker) != side.epCheckerRank) return false;
  const Square behind = side.white ? static_cast<Square>(checker + 8) : static_cast<Square>(checker - 8);
  if (m.To != behind || !IsEnPassantShape(p, side, m)) return false;
  const bool doubleStep = side.white ? WasLastMoveBlackDoubleStepOnFile(p, FileOf(checker))
                                     : WasLastMoveWhiteDoubleStepOnFile(p, FileOf(checker));
  return doubleStep && !OpensEnPassantLine(p, side, m);
}

bool IsLegalInCheck(TChessboard* p, const FilterSide& side, const TChessMove& m) {
  if (m.From == side.king) {
    // Castling out of check is never legal.
    if (std::abs(FileOf(m.To) - FileOf(m.From)) > 1) return false;
    return !IsKingTargetAttackedWithKingLifted(p, side, m.To);
  }
  if (side.checker == MULTIPLE_CHECKERS) return false;
  if (IsForbiddenByPin(p, side, m)) return false;
  if (m.To == side.checker || IsSquareBetween(m.To, side.checker, side.king)) return true;
  return IsEnPassantOfChecker(p, side, m);
}

int FilterLegalMoves(TChessboard* p, const FilterSide& side, TMoveList& moves) {
  const bool inCheck = side.checker != NO_CHECKER;
  int kept = 0;
  for (int i = 0; i < moves.Size(); ++i) {
    const TChessMove m = moves[i];
    if (inCheck ? IsLegalInCheck(p, side, m) : IsLegalOutOfCheck(p, side, m)) moves[kept++] = m;
  }
  moves.m_nCount = static_cast<uint16_t>(kept);
  return kept;
}

// ---- HasBlackLegalMove ----

bool HasSafeKingStep(TChessboard* p, bool liftKing) {
  const int kf = p->m_cBlackKingFile, kr = p->m_cBlackKingRank;
  const Square king = MakeSquare(kf, kr);
  for (const auto& step : kKingStepOrder) {
    const int f = kf + step[0], r = kr + step[1];
    if (!IsOnBoard(f, r) || IsBlack(p->m_aBoard[MakeSquare(f, r)])) continue;
    if (liftKing) p->m_aBoard[king] = 0;
    const bool attacked = IsSquareAttackedByWhite(p, f, r);
    if (liftKing) p->m_aBoard[king] = BLACK_KING;
    if (!attacked) return true;
  }
  return false;
}

bool CanBlackTakeCheckerLegally(const TChessboard* p, Square checker) {
  TAttackerList attackers;
  ListBlackFiguresAttackingSquare(p, checker, &attackers);
  for (int i = 0; i < attackers.Size(); ++i)
    if (!IsBlackMoveForbiddenByPin(p, attackers[i], checker)) return true;
  return false;
}

bool CanBlackBlock(TChessboard* p, Square king, Square checker) {
  if (!IsBlockableCheck(king, checker)) return false;
  return ForEachSquareFromKingToChecker(king, checker, [&](Square sq) {
    int8_t file = 0, rank = 0;
    return FindLegalBlackMoveToEmptySquare(p, static_cast<int8_t>(FileOf(sq)), static_cast<int8_t>(RankOf(sq)),
                                           &file, &rank) != 0;
  });
}

bool CanBlackTakeCheckerEnPassant(TChessboard* p, Square checker) {
  if (p->m_aBoard[checker] != WHITE_PAWN || !WasLastMoveWhiteDoubleStepOnFile(p, FileOf(checker))) return false;
  const Square behind = static_cast<Square>(checker - 8);
  const int cf = FileOf(checker);
  for (int side = -1; side <= 1; side += 2) {
    if (cf + side < 0 || cf + side > 7) continue;
    const Square from = static_cast<Square>(checker + side);
    if (IsBlackPawn(p->m_aBoard[from]) && !IsBlackMoveForbiddenByPin(p, from, behind)) return true;
  }
  return false;
}

}  // namespace

// ---- evasions ----

int GenerateWhiteKingMovesAndCheckEvasions(TChessboard* p, TMoveList& moves) {
  const int start = moves.Size();
  GenerateWhiteKingMoves(p, p->m_cWhiteKingFile, p->m_cWhiteKingRank, moves);
  const uint8_t checker = p->m_cWhiteKingChecker;
  if (checker != MULTIPLE_CHECKERS && checker != NO_CHECKER)
    AppendCheckAnswers(p, kWhiteSide, p->WhiteKingSquare(), checker, moves);
  return moves.Size() - start;
}

int GenerateBlackKingMovesAndCheckEvasions(TChessboard* p, TMoveList& moves) {
  const int start = moves.Size();
  GenerateBlackKingMoves(p, p->m_cBlackKingFile, p->m_cBlackKingRank, moves);
  const uint8_t checker = p->m_cBlackKingChecker;
  if (checker != MULTIPLE_CHECKERS && checker != NO_CHECKER)
    AppendCheckAnswers(p, kBlackSide, p->BlackKingSquare(), checker, moves);
  return moves.Size() - start;
}

// ---- whole-side lists ----

uint8_t GenerateNextWhiteFigureMoves(TChessboard* p, TMoveList& moves, int& cursor) {
  if (p->m_cWhiteKingChecker != NO_CHECKER) {
    GenerateWhiteKingMovesAndCheckEvasions(p, moves);
    return 0;
  }
  TMoveList manMoves;
  for (int sq = cursor < 0 ? 0 : cursor; sq < 64; ++sq) {
    if (!IsWhite(p->m_aBoard[sq])) continue;
    manMoves.Clear();
    if (GenerateWhiteFigureMoves(p, static_cast<Square>(sq), manMoves) == 0) continue;
    moves.Clear();
    for (const TChessMove& m : manMoves) AppendGeneratedMove(moves, m.From, m.To, m.Promotion);
    cursor = sq + 1;
    return 1;
  }
  return 0;
}

int GenerateBlackMovesAll(TChessboard* p, TMoveList& moves) {
  moves.Clear();
  if (p->m_cBlackKingChecker != NO_CHECKER) {
    GenerateBlackKingMovesAndCheckEvasions(p, moves);
  } else {
    for (int sq = 0; sq < 64; ++sq)
      if (IsBlack(p->m_aBoard[sq])) GenerateBlackFigureMoves(p, static_cast<Square>(sq), moves);
    if (p->OneColourMode() != 0) AppendGeneratedMove(moves, p->BlackKingSquare(), p->BlackKingSquare());
  }
  return FilterLegalBlackMoves(p, moves);
}

int FilterLegalWhiteMoves(TChessboard* p, TMoveList& moves) { return FilterLegalMoves(p, WhiteFilterSide(p), moves); }

int FilterLegalBlackMoves(TChessboard* p, TMoveList& moves) { return FilterLegalMoves(p, BlackFilterSide(p), moves); }

uint8_t IsSquareBetween(Square sq, Square from, Square to) {
  const int sf = FileOf(sq), sr = RankOf(sq), ff = FileOf(from), fr = RankOf(from), tf = FileOf(to),
            tr = RankOf(to);
  const auto strictlyBetween = [](int v, int a, int b) { return (a < v && v < b) || (b < v && v < a); };
  if (fr == tr) return sr == fr && strictlyBetween(sf, ff, tf);
  if (ff == tf) return sf == ff && strictlyBetween(sr, fr, tr);
  if (std::abs(ff - tf) != std::abs(fr - tr)) return 0;
  return std::abs(sf - ff) == std::abs(sr - fr) && std::abs(sf - tf) == std::abs(sr - tr) &&
         strictlyBetween(sf, ff, tf);
}

uint8_t HasBlackLegalMove(TChessboard* p) {
  const uint8_t checker = p->m_cBlackKingChecker;
  if (checker == NO_CHECKER) return 1;  // not in check: nothing to parry
  if (checker == MULTIPLE_CHECKERS) return HasSafeKingStep(p, true) ? 1 : 0;
  if (HasSafeKingStep(p, (p->m_aBoard[checker] & 0x0C) != 0)) return 1;
  if (CanBlackTakeCheckerLegally(p, checker)) return 1;
  if (CanBlackBlock(p, p->BlackKingSquare(), checker)) return 1;
  if (RankOf(checker) == 3 && CanBlackTakeCheckerEnPassant(p, checker)) return 1;
  return 0;
}

uint8_t IsCheckmated(TChessboard* p, bool grade) {
  if (p->IsWhiteToMove()) {
    if (p->m_cWhiteKingChecker == NO_CHECKER) return 0;
    TMoveList evasions;
    GenerateWhiteKingMovesAndCheckEvasions(p, evasions);
    TChessboard localChild;
    for (TChessMove m : evasions) {
      TChessboard* child = p->m_pSearchContext ? NextPlyRecord(p) : &localChild;
      *child = *p;
      child->m_pParent = p;
      if (MakeWhiteMove(child, m) == MOVE_MADE) return 0;
    }
    return 1;
  }
  if (p->m_cBlackKingChecker == NO_CHECKER || HasBlackLegalMove(p)) return 0;
  return grade ? static_cast<uint8_t>(1 + ClassifyMateQuality(p)) : 1;
}
