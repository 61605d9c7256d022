// Outcomes of the moves of a position from the precalculated endgame data.
#include "app/core/move_outcomes.h"

#include <algorithm>
#include <cstdlib>

#include "engine/position/board_moves.h"
#include "engine/position/endgame_tests.h"
#include "engine/position/evasions.h"
#include "engine/position/flights.h"
#include "engine/position/make_move.h"
#include "engine/position/movegen.h"
#include "engine/position/notation.h"
#include "engine/position/search_context.h"
#include "engine/search/mate_in_one.h"
#include "engine/search/short_searches.h"

namespace {

// Gives back a register use when it goes out of scope.
class TRegisterUse {
 public:
  explicit TRegisterUse(TGlobalRegister* reg) : m_pReg(reg) {}
  ~TRegisterUse() {
    if (m_pReg != nullptr) ReleaseGlobalRegister(GlobalRegisterSet(), m_pReg);
  }
  TRegisterUse(const TRegisterUse&) = delete;
  TRegisterUse& operator=(const TRegisterUse&) = delete;
  TGlobalRegister* Get() const { return m_pReg; }

 private:
  TGlobalRegister* m_pReg;
};

uint32_t PackMove(const TChessMove& move) {
  return move.From | (static_cast<uint32_t>(move.To) << 8) | (static_cast<uint32_t>(move.PromotionKind()) << 16);
}

bool IsCaptureOn(const TChessboard* before, const TChessMove& move) {
  if (move.IsPass()) return false;
  if (before->m_aBoard[move.To] != 0) return true;
  const FigureCode mover = before->m_aBoard[move.From];
  return (mover & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To);  // en passant
}

// The pseudo-legal moves of the side to move, check evasions when in check.
void GenerateSideMoves(TChessboard* position, TMoveList& moves) {
  const bool white = position->IsWhiteToMove();
  if (white ? position->IsWhiteInCheck() : position->IsBlackInCheck()) {
    if (white)
      GenerateWhiteKingMovesAndCheckEvasions(position, moves);
    else
      GenerateBlackKingMovesAndCheckEvasions(position, moves);
    return;
  }
  for (Square sq = 0; sq < 64; ++sq) {
    const FigureCode man = position->m_aBoard[sq];
    if (white && IsWhite(man)) GenerateWhiteFigureMoves(position, sq, moves);
    if (!white && IsBlack(man)) GenerateBlackFigureMoves(position, sq, moves);
  }
  if (!white && position->OneColourMode() != 0 && position->HasBlackKing()) {
    const Square king = position->BlackKingSquare();
    moves.Append(king, king);  // Black may pass
  }
}

// Plays `move` on the next ply record: 0 illegal, 1 made, 255 a Black move
// made that ends White's line.
uint8_t PlayOnNextPly(TChessboard* position, TChessMove move, TChessboard** after) {
  TChessboard* next = CopyToNextPly(position);
  move.Flag = 0;
  const uint8_t made =
      position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move) : MakeBlackMoveOnGuiBoard(next, move, 0);
  *after = next;
  return made;
}

// The position with ranks reversed and colours swapped, so that the data,
// which speak for White, speak for the former Black. Not linked to a parent.
TChessboard Reversed(const TChessboard* position, uint16_t pliesLeft) {
  TChessboard reversed = *position;
  reversed.MirrorBoardVertically();
  reversed.m_pParent = nullptr;
  reversed.m_LastMove = TChessMove{};
  reversed.m_shPliesLeft = pliesLeft;
  reversed.RecountFigures(false);
  reversed.UpdateCheckInfo();
  return reversed;
}

bool IsOnEdge(Square sq) { return FileOf(sq) == 0 || FileOf(sq) == 7 || RankOf(sq) == 0 || RankOf(sq) == 7; }
bool IsCorner(Square sq) { return (FileOf(sq) == 0 || FileOf(sq) == 7) && (RankOf(sq) == 0 || RankOf(sq) == 7); }

int CountBlackMenAround(const TChessboard* p, Square centre) {
  int n = 0;
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      const int f = FileOf(centre) + df, r = RankOf(centre) + dr;
      if ((df != 0 || dr != 0) && IsOnBoard(f, r) && IsBlack(p->m_aBoard[MakeSquare(f, r)])) ++n;
    }
  return n;
}

// White's mate test of the material rules against Black's heavy pieces: a
// mate in one, or with rooks and more than one ply left a mate in two on a
// copy limited to three plies.
bool WhiteMatesAgainstHeavyPieces(TChessboard* position, bool queensOnly) {
  if (queensOnly || position->m_shPliesLeft <= 1) return IsMateInOne(position) != 0;
  TChessboard limited = *position;
  limited.m_shPliesLeft = std::min<uint16_t>(position->m_shPliesLeft, 3);
  return IsWhiteMateInTwo(&limited) != 0;
}

enum class TMaterialVerdict { Draw, Lookup };

// The material rules for the position after a Black move (White to move)
// when White has no queen, no rook and at most two minor pieces.
TMaterialVerdict JudgeMaterial(TChessboard* a, const TChessboard* beforeBlackMove, const TChessMove& blackMove) {
  if (a->m_nWhiteQueens + a->m_nWhiteRooks != 0 || a->m_nWhiteBishops + a->m_nWhiteKnights > 2)
    return TMaterialVerdict::Lookup;
  const int whiteMinors = a->m_nWhiteBishops + a->m_nWhiteKnights;
  if (whiteMinors == 0 && a->m_nWhitePawns == 0) return TMaterialVerdict::Draw;  // the king alone
  const Square king = a->BlackKingSquare();
  if (whiteMinors == 1 && a->m_nWhitePawns == 0) {
    if (a->m_nWhiteBishops == 1) {
      const int around = CountBlackMenAround(a, king);
      if (around == 0) return TMaterialVerdict::Draw;
      const bool cornered = IsCorner(king) || around >= 2 || king == MakeSquare(6, 7) || king == MakeSquare(1, 7);
      return cornered ? TMaterialVerdict::Lookup : TMaterialVerdict::Draw;
    }
    const int blackMen = a->BlackPieceCount() + a->m_nBlackPawns;
    const int kingFile = FileOf(king);
    if (blackMen <= 1 && ((kingFile != 0 && kingFile != 7) || !HasBlackPawnOnFile(a, static_cast<int8_t>(kingFile))))
      return TMaterialVerdict::Draw;
    if (a->m_nBlackPawns > 0) return TMaterialVerdict::Lookup;
    const int score = (IsCorner(king) ? 2 : 0) + (IsOnEdge(king) ? 3 : 0) + CountBlackMenAround(a, king);
    const int needed = Chebyshev(a->WhiteKingSquare(), king) > 2 ? 5 : 4;
    return score < needed ? TMaterialVerdict::Draw : TMaterialVerdict::Lookup;
  }
  if (a->m_nWhiteKnights == 2 && a->m_nWhitePawns == 0) {
    if (a->m_nBlackPawns > 0) return TMaterialVerdict::Lookup;
    const int blackPieces = a->BlackPieceCount();
    if (blackPieces == 0) {
      // Two knights mate a lone king only in a line where a capture just happened.
      bool capture = IsCaptureOn(beforeBlackMove, blackMove);
      const TChessboard* earlier = beforeBlackMove->m_pParent;
      if (!capture && earlier != nullptr) capture = IsCaptureOn(earlier, beforeBlackMove->m_LastMove);
      return IsOnEdge(king) && capture ? TMaterialVerdict::Lookup : TMaterialVerdict::Draw;
    }
    if (a->m_nBlackBishops + a->m_nBlackKnights > 0) return TMaterialVerdict::Lookup;
    if (!IsOnEdge(king)) return TMaterialVerdict::Draw;
    const bool queensOnly = a->m_nBlackRooks == 0;
    return WhiteMatesAgainstHeavyPieces(a, queensOnly) ? TMaterialVerdict::Lookup : TMaterialVerdict::Draw;
  }
  return TMaterialVerdict::Lookup;  // pawns, two bishops, bishop and knight, a minor piece with pawns
}

}  // namespace

uint16_t LookUpMateDistance(const TChessboard* position) {
  TRegisterUse use(GetGlobalRegister(position));
  if (use.Get() == nullptr) return kNoMateDistance;
  const int16_t plies = IsMateByIndex(use.Get(), position);
  return plies < 0 ? kNoMateDistance : static_cast<uint16_t>(plies);
}

namespace {

// White to move: the key of White's move M, played into `a` (Black to move).
int16_t KeyOfWhiteMove(TChessboard* a, uint8_t& resultFlag) {
  bool blackHasReply = false, undecidable = false;
  uint16_t best = 1;
  TMoveList replies;
  GenerateSideMoves(a, replies);
  for (const TChessMove& reply : replies) {
    TChessboard* b = nullptr;
    const uint8_t made = PlayOnNextPly(a, reply, &b);
    if (made == 0) continue;
    blackHasReply = true;
    if (made == MOVE_REFUTES_LINE) {
      best = 0;
      break;
    }
    if (!HasNoCastlingOrEnPassantRights(b)) {
      undecidable = true;
      break;
    }
    uint16_t d = LookUpMateDistance(b);
    if (d == kNoMateDistance) {
      if (IsMateInOne(b)) {
        d = 1;
      } else if (ClassifyMaterialForRegister(b) == 0) {
        best = 0;
        break;
      } else {
        undecidable = true;
        break;
      }
    }
    if (d == 0) {
      best = 0;
      break;
    }
    best = std::max(best, d);
  }
  if (!blackHasReply) return a->IsBlackInCheck() ? int16_t{1} : kOutcomeDraw;
  if (undecidable) return kOutcomeUndecided;
  if (best != 0) return static_cast<int16_t>(best / 2 + 2);
  // Some reply escapes: does Black mate instead?
  const TChessboard reversed = Reversed(a, static_cast<uint16_t>(a->m_shPliesLeft - 1));
  TRegisterUse data(GetGlobalRegisterIfLoaded(&reversed));
  if (data.Get() == nullptr) {
    if (ClassifyMaterialForRegister(&reversed) != 0) resultFlag = 0;
    return kOutcomeDraw;
  }
  if (!HasNoCastlingOrEnPassantRights(&reversed)) {
    resultFlag = 0;
    return kOutcomeDraw;
  }
  const uint16_t d = LookUpMateDistance(&reversed);
  if (d == kNoMateDistance) {
    resultFlag = 0;
    return kOutcomeDraw;
  }
  if (d >= 1) return static_cast<int16_t>(-(d / 2 + 1));
  return kOutcomeDraw;
}

// After a Black move that leaves no White mate: Black's own chances, read
// from the reversed position (White's replies become the moves of its side
// to move).
int16_t KeyOfDrawnBlackMove(const TChessboard* a, uint8_t& resultFlag) {
  TChessboard reversed = Reversed(a, static_cast<uint16_t>(a->m_shPliesLeft + 1));
  TRegisterUse data(GetGlobalRegisterIfLoaded(&reversed));
  if (data.Get() == nullptr) {
    resultFlag = 0;
    return kOutcomeDraw;
  }
  TMoveList moves;
  GenerateSideMoves(&reversed, moves);
  bool moved = false;
  uint16_t n = 1;
  for (const TChessMove& move : moves) {
    TChessboard* after = nullptr;
    const uint8_t made = PlayOnNextPly(&reversed, move, &after);
    if (made == 0) continue;
    moved = true;
    if (made == MOVE_REFUTES_LINE) return kOutcomeDraw;
    if (!HasNoCastlingOrEnPassantRights(after)) {
      resultFlag = 0;
      return kOutcomeDraw;
    }
    const uint16_t d = LookUpMateDistance(after);
    if (d == 0) return kOutcomeDraw;
    if (d == kNoMateDistance) {
      resultFlag = 0;
      return kOutcomeDraw;
    }
    n = std::max<uint16_t>(n, static_cast<uint16_t>(d + 1));
  }
  if (!moved) n = reversed.IsBlackInCheck() ? 1 : 0;
  return n != 0 ? static_cast<int16_t>(-(n / 2 + 1)) : kOutcomeDraw;
}

// Black to move: the key of Black's move M, played into `a` (White to move).
int16_t KeyOfBlackMove(TChessboard* a, uint8_t made, const TChessboard* before, const TChessMove& move,
                       uint8_t& resultFlag) {
  if (made == MOVE_REFUTES_LINE) {
    resultFlag = 0;
    return KeyOfDrawnBlackMove(a, resultFlag);
  }
  if (JudgeMaterial(a, before, move) == TMaterialVerdict::Draw) return KeyOfDrawnBlackMove(a, resultFlag);
  if (!HasNoCastlingOrEnPassantRights(a)) return kOutcomeUndecided;
  uint16_t d = LookUpMateDistance(a);
  if (d == kNoMateDistance) {
    if (!IsMateInOne(a)) return kOutcomeUndecided;
    d = 1;
  }
  if (d == 0) return KeyOfDrawnBlackMove(a, resultFlag);
  return static_cast<int16_t>(d / 2 + 1);
}

}  // namespace

uint8_t EvaluateMovesByPrecalculatedData(TChessboard* position, TGlobalRegister* reg, TMoveOutcomeMap& outcomes) {
  if (position == nullptr || position->m_pSearchContext == nullptr || position->m_shPliesLeft < 2) return 0;
  // Holding a use keeps the data of the position's material loaded meanwhile.
  TRegisterUse held(reg == nullptr && HasNoCastlingOrEnPassantRights(position) ? GetGlobalRegister(position)
                                                                                : nullptr);
  uint8_t resultFlag = 1;
  const bool white = position->IsWhiteToMove();
  TMoveList moves;
  GenerateSideMoves(position, moves);
  for (const TChessMove& move : moves) {
    const FigureCode mover = position->m_aBoard[move.From];
    const bool capture = IsCaptureOn(position, move);
    TChessboard* a = nullptr;
    const uint8_t made = PlayOnNextPly(position, move, &a);
    if (made == 0) continue;
    TMoveOutcome entry{PackMove(move), MoveToText(move, mover, capture)};
    const int16_t key = white ? KeyOfWhiteMove(a, resultFlag) : KeyOfBlackMove(a, made, position, move, resultFlag);
    outcomes[key].insert(std::move(entry));
  }
  return resultFlag;
}

std::string OutcomeText(int16_t key, uint8_t resultFlag, bool blackHasMenBesidesKing) {
  if (key == kOutcomeUndecided) return "n.a.";
  if (key == kOutcomeDraw) return resultFlag == 0 && blackHasMenBesidesKing ? "No #" : "Draw";
  if (key < 0) return "L#" + std::to_string(-key);
  return "#" + std::to_string(key);
}
