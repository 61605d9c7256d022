// Capture listers, capture generators and line-tracking helpers of the
// analysis and predicate groups, in plain form.
#include "engine/predicates/analysis_helpers_standin.h"

#include <cstdlib>
#include <vector>

#include "engine/position/attacks.h"
#include "engine/position/movegen.h"
#include "engine/position/reach.h"

namespace {

constexpr int kOrthogonalDownUpAH[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

bool IsAdjacent(int f1, int r1, int f2, int r2) {
  const int df = std::abs(f1 - f2), dr = std::abs(r1 - r2);
  return (df | dr) != 0 && df <= 1 && dr <= 1;
}

// Entries of the White reach list of the square, pinned men dropped; with `withKingAndBatteries`
// false also the king and the men behind others.
uint8_t CopyWhiteCapturers(TChessboard* position, int8_t file, int8_t rank, uint8_t* out, bool withKingAndBatteries) {
  TReachList reach;
  if (withKingAndBatteries)
    ListWhiteFiguresReachingSquare(position, file, rank, reach);
  else
    ListWhiteFiguresReachingSquareWithPins(position, file, rank, reach);
  uint8_t n = 0;
  for (uint8_t i = 0; i < reach.m_nCount; ++i) {
    const uint8_t entry = reach[i];
    if (entry & REACH_PINNED) continue;
    if (!withKingAndBatteries && (entry & REACH_SQUARE_MASK) == position->WhiteKingSquare()) continue;
    out[n++] = entry;
  }
  return n;
}

// A black (white) slider on one of the eight lines from the king, found with the lines
// passing through `via1` or `via2` (0xFF: any line).
bool IsKingSeenBySlider(const TChessboard* position, Square king, bool sliderIsWhite, Square via1, Square via2) {
  for (int df = -1; df <= 1; ++df)
    for (int dr = -1; dr <= 1; ++dr) {
      if (!df && !dr) continue;
      const bool diagonal = df && dr;
      bool passed = via1 == NO_SQUARE;
      for (int f = FileOf(king) + df, r = RankOf(king) + dr; IsOnBoard(f, r); f += df, r += dr) {
        const Square sq = MakeSquare(f, r);
        passed |= sq == via1 || sq == via2;
        const FigureCode code = position->m_aBoard[sq];
        if (code == 0) continue;
        if (passed && (sliderIsWhite ? (diagonal ? IsWhiteBishopOrQueen(code) : IsWhiteRookOrQueen(code))
                                     : (diagonal ? IsBlackBishopOrQueen(code) : IsBlackRookOrQueen(code))))
          return true;
        break;
      }
    }
  return false;
}

bool IsWhiteEnPassant(const TChessboard* position, const TChessMove& move) {
  return move.From < 64 && move.To < 64 && position->m_aBoard[move.From] == WHITE_PAWN &&
         FileOf(move.From) != FileOf(move.To) && position->m_aBoard[move.To] == 0 && RankOf(move.From) == 4;
}

// Plays the en passant capture on the board bytes for one test and takes it back.
class TRawEnPassant {
 public:
  TRawEnPassant(TChessboard* position, const TChessMove& move)
      : m_p(position), m_from(move.From), m_to(move.To), m_captured(MakeSquare(FileOf(move.To), RankOf(move.From))) {
    m_capturedCode = m_p->m_aBoard[m_captured];
    m_p->m_aBoard[m_from] = 0;
    m_p->m_aBoard[m_captured] = 0;
    m_p->m_aBoard[m_to] = WHITE_PAWN;
  }
  ~TRawEnPassant() {
    m_p->m_aBoard[m_to] = 0;
    m_p->m_aBoard[m_captured] = m_capturedCode;
    m_p->m_aBoard[m_from] = WHITE_PAWN;
  }
  Square Captured() const { return m_captured; }

 private:
  TChessboard* m_p;
  Square m_from, m_to, m_captured;
  FigureCode m_capturedCode;
};

void AppendCapture(TMoveList& out, Square from, Square to, uint8_t& n) {
  AppendGeneratedMove(out, from, to);
  ++n;
}

uint8_t SliderCaptures(const TChessboard* position, Square sq, const int (*rays)[2], TMoveList& out) {
  uint8_t n = 0;
  for (int i = 0; i < 4; ++i) {
    const Square hit = FirstManSquareOnLine(position, FileOf(sq), RankOf(sq), rays[i][0], rays[i][1]);
    if (hit != NO_SQUARE && IsBlack(position->m_aBoard[hit])) AppendCapture(out, sq, hit, n);
  }
  return n;
}

}  // namespace

uint8_t ListWhiteFiguresCapturingOnSquare(TChessboard* position, int8_t file, int8_t rank, uint8_t* out) {
  return CopyWhiteCapturers(position, file, rank, out, false);
}

uint8_t ListWhiteFiguresCapturingOnSquareWithKingXRay(TChessboard* position, int8_t file, int8_t rank,
                                                      uint8_t* out) {
  return CopyWhiteCapturers(position, file, rank, out, true);
}

uint8_t DoesWhiteMoveExposeKing(TChessboard* position, const TChessMove& move) {
  if (move.From >= 64 || move.To >= 64) return 0;
  if (IsWhiteMoveForbiddenByPin(position, move.From, move.To)) return 1;
  if (!IsWhiteEnPassant(position, move)) return 0;
  TRawEnPassant capture(position, move);
  return IsKingSeenBySlider(position, position->WhiteKingSquare(), false, NO_SQUARE, NO_SQUARE) ? 1 : 0;
}

uint8_t DoesWhiteMoveDiscoverCheck(TChessboard* position, const TChessMove& move) {
  if (move.From >= 64 || move.To >= 64 || !position->HasBlackKing()) return 0;
  const Square captured = MakeSquare(FileOf(move.To), RankOf(move.From));
  const FigureCode savedFrom = position->m_aBoard[move.From], savedCaptured = position->m_aBoard[captured],
                   savedTo = position->m_aBoard[move.To];
  position->m_aBoard[move.From] = 0;
  position->m_aBoard[captured] = 0;
  position->m_aBoard[move.To] = WHITE_PAWN;
  const bool seen = IsKingSeenBySlider(position, position->BlackKingSquare(), true, move.From, captured);
  position->m_aBoard[move.To] = savedTo;
  position->m_aBoard[captured] = savedCaptured;
  position->m_aBoard[move.From] = savedFrom;
  return seen ? 1 : 0;
}

uint8_t FindBlackFigureCapturingOnSquareWithKing(TChessboard* position, int8_t file, int8_t rank, Square* out) {
  if (IsAdjacent(position->m_cBlackKingFile, position->m_cBlackKingRank, file, rank)) {
    *out = position->BlackKingSquare();
    return 1;
  }
  return FindLegalBlackMoveToSquare(position, file, rank, out);
}

uint8_t FindBlackFigureCapturingOnSquareWithKingTwin(TChessboard* position, int8_t file, int8_t rank,
                                                     Square* out) {
  return FindBlackFigureCapturingOnSquareWithKing(position, file, rank, out);
}

uint8_t ListBlackFiguresCapturingOnSquareWithKingTwin(TChessboard* position, int8_t file, int8_t rank,
                                                      uint8_t* out) {
  if (!IsOnBoard(file, rank)) return 0;
  const Square target = MakeSquare(file, rank);
  uint8_t n = 0;
  auto add = [&](Square sq) {
    if (n < 64) out[n++] = static_cast<uint8_t>(sq | (IsBlackMoveForbiddenByPin(position, sq, target) ? 0x40 : 0));
  };
  if (IsAdjacent(position->m_cBlackKingFile, position->m_cBlackKingRank, file, rank))
    out[n++] = position->BlackKingSquare();
  for (int df = -1; df <= 1 && rank <= 5; df += 2)
    if (IsOnBoard(file + df, rank + 1) && IsBlackPawn(position->m_aBoard[MakeSquare(file + df, rank + 1)]))
      add(MakeSquare(file + df, rank + 1));
  Square knights[8];
  const uint8_t k = KnightSquaresInTableOrder(target, knights);
  for (uint8_t i = 0; i < k; ++i)
    if (position->m_aBoard[knights[i]] == BLACK_KNIGHT) add(knights[i]);
  for (const auto& ray : kBishopRayOrder) {
    const Square sq = FirstManSquareOnLine(position, file, rank, ray[0], ray[1]);
    if (sq != NO_SQUARE && IsBlackBishopOrQueen(position->m_aBoard[sq])) add(sq);
  }
  for (const auto& ray : kOrthogonalDownUpAH) {
    const Square sq = FirstManSquareOnLine(position, file, rank, ray[0], ray[1]);
    if (sq != NO_SQUARE && IsBlackRookOrQueen(position->m_aBoard[sq])) add(sq);
  }
  return n;
}

uint8_t GenerateKingCapturesFromSquare(TChessboard* position, int8_t file, int8_t rank, TMoveList& out) {
  uint8_t n = 0;
  for (const auto& step : kKingStepOrder) {
    const int f = file + step[0], r = rank + step[1];
    if (IsOnBoard(f, r) && IsBlack(position->m_aBoard[MakeSquare(f, r)]))
      AppendCapture(out, MakeSquare(file, rank), MakeSquare(f, r), n);
  }
  return n;
}

uint8_t GenerateWhitePawnCaptures(TChessboard* position, int8_t file, int8_t rank, TMoveList& out) {
  TMoveList moves;
  GenerateWhitePawnMoves(position, file, rank, moves);
  uint8_t n = 0;
  for (const TChessMove& move : moves)
    if (FileOf(move.From) != FileOf(move.To)) {
      AppendGeneratedMove(out, move.From, move.To, move.Promotion);
      ++n;
    }
  return n;
}

uint8_t GenerateWhiteBishopCaptures(TChessboard* position, Square sq, TMoveList& out) {
  return SliderCaptures(position, sq, kBishopRayOrder, out);
}

uint8_t GenerateWhiteRookCaptures(TChessboard* position, Square sq, TMoveList& out) {
  return SliderCaptures(position, sq, kRookRayOrder, out);
}

uint8_t GenerateWhiteKnightCaptures(TChessboard* position, int8_t file, int8_t rank, TMoveList& out) {
  uint8_t n = 0;
  for (const auto& jump : kKnightJumpOrder) {
    const int f = file + jump[0], r = rank + jump[1];
    if (IsOnBoard(f, r) && IsBlack(position->m_aBoard[MakeSquare(f, r)]))
      AppendCapture(out, MakeSquare(file, rank), MakeSquare(f, r), n);
  }
  return n;
}

bool IsBlackFigurePinnedAtSquare(const TChessboard* position, Square sq) {
  if (sq >= 64 || !position->HasBlackKing()) return false;
  const int df = FileOf(sq) - position->m_cBlackKingFile, dr = RankOf(sq) - position->m_cBlackKingRank;
  if ((df == 0 && dr == 0) || (df != 0 && dr != 0 && std::abs(df) != std::abs(dr))) return false;
  return IsBlackFigurePinned(position, FileOf(sq), RankOf(sq));
}

Square TrackFigureFromRootSquare(const TChessboard* position, Square rootSquare) {
  std::vector<const TChessboard*> line;
  for (const TChessboard* p = position; p->m_pParent; p = p->m_pParent) line.push_back(p);
  Square at = rootSquare;
  for (auto it = line.rbegin(); it != line.rend() && at < 64; ++it) {
    const TChessMove& move = (*it)->m_LastMove;
    const FigureCode* before = (*it)->m_pParent->m_aBoard;
    if (move.From == move.To || move.From >= 64 || move.To >= 64) continue;
    const FigureCode mover = before[move.From];
    if (move.From == at) {
      at = move.To;
    } else if (move.To == at) {
      at = NO_SQUARE;
    } else if ((mover & KIND_MASK) == PAWN && FileOf(move.From) != FileOf(move.To) && before[move.To] == 0 &&
               at == MakeSquare(FileOf(move.To), RankOf(move.From))) {
      at = NO_SQUARE;  // taken en passant
    } else if ((mover & KIND_MASK) == KING && std::abs(move.To - move.From) == 2) {
      const bool shortSide = move.To > move.From;
      const Square rookFrom = shortSide ? move.From + 3 : move.From - 4;
      if (at == rookFrom) at = shortSide ? move.From + 1 : move.From - 1;
    }
  }
  return at;
}
