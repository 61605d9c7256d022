// Basic chess vocabulary: men, squares, moves, move and square lists.
#pragma once

#include <array>
#include <cstdint>
#include <exception>
#include <stdexcept>
#include <string>

#include "platform/solver_error.h"

using FigureCode = uint8_t;
using Square = uint8_t;

// Colour bits and kinds of a FigureCode.
constexpr FigureCode WHITE = 0x40;
constexpr FigureCode BLACK = 0x80;
constexpr FigureCode KIND_MASK = 0x1F;
constexpr FigureCode KING = 1;
constexpr FigureCode PAWN = 2;
constexpr FigureCode BISHOP = 4;
constexpr FigureCode ROOK = 8;
constexpr FigureCode QUEEN = 12;  // rook bit and bishop bit
constexpr FigureCode KNIGHT = 16;
constexpr FigureCode PAWN_BLOCK_MARK = 0x20;  // black pawn that may capture but not advance

constexpr FigureCode WHITE_KING = 0x41, WHITE_PAWN = 0x42, WHITE_BISHOP = 0x44, WHITE_ROOK = 0x48,
                     WHITE_QUEEN = 0x4C, WHITE_KNIGHT = 0x50;
constexpr FigureCode BLACK_KING = 0x81, BLACK_PAWN = 0x82, BLACK_BISHOP = 0x84, BLACK_ROOK = 0x88,
                     BLACK_QUEEN = 0x8C, BLACK_KNIGHT = 0x90, BLACK_PAWN_BLOCKED = 0xA2;

constexpr Square NO_SQUARE = 0xFF;
constexpr uint8_t NO_CHECKER = 0xFF;
constexpr uint8_t MULTIPLE_CHECKERS = 64;

constexpr bool IsWhite(FigureCode c) { return (c & WHITE) != 0; }
constexpr bool IsBlack(FigureCode c) { return (c & BLACK) != 0; }
constexpr bool IsWhiteBishopOrQueen(FigureCode c) { return (c & 0x44) == 0x44; }
constexpr bool IsWhiteRookOrQueen(FigureCode c) { return (c & 0x48) == 0x48; }
constexpr bool IsBlackBishopOrQueen(FigureCode c) { return (c & 0x84) == 0x84; }
constexpr bool IsBlackRookOrQueen(FigureCode c) { return (c & 0x88) == 0x88; }
// Also true for the marked pawn 0xA2.
constexpr bool IsBlackPawn(FigureCode c) { return (c & 0x82) == 0x82; }

constexpr int FileOf(Square s) { return s & 7; }
constexpr int RankOf(Square s) { return s >> 3; }
constexpr Square MakeSquare(int file, int rank) { return static_cast<Square>(file + 8 * rank); }
constexpr bool IsOnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
// Colour of a square: parity of file + rank (a1, parity 0, is dark).
constexpr int SquareColour(Square s) { return (FileOf(s) + RankOf(s)) & 1; }
constexpr int Chebyshev(Square a, Square b) {
  int df = FileOf(a) - FileOf(b), dr = RankOf(a) - RankOf(b);
  df = df < 0 ? -df : df;
  dr = dr < 0 ? -dr : dr;
  return df > dr ? df : dr;
}

// A move: from, to, promotion byte (kind in the low five bits, marks 0x20 and
// 0x80 above), and a fourth byte: 1 after an en passant capture, a signed
// score inside candidate lists. From == To is a pass.
struct TChessMove {
  uint8_t From = 0;
  uint8_t To = 0;
  uint8_t Promotion = 0;
  uint8_t Flag = 0;

  constexpr uint8_t PromotionKind() const { return Promotion & KIND_MASK; }
  constexpr int8_t Score() const { return static_cast<int8_t>(Flag); }
  constexpr void SetScore(int8_t s) { Flag = static_cast<uint8_t>(s); }
  constexpr bool IsPass() const { return From == To; }
};
static_assert(sizeof(TChessMove) == 4);

constexpr uint8_t PROMOTION_MARK_LOW = 0x20;
constexpr uint8_t PROMOTION_MARK_HIGH = 0x80;

// The one capacity of every move list.
constexpr int kMaxMoves = 256;

class MoveListFull : public SolverError {
 public:
  MoveListFull() : SolverError("Move list full") {}
};

// A list of moves with a checked append.
struct TMoveList {
  uint16_t m_nCount = 0;
  TChessMove m_aMoves[kMaxMoves];

  void Clear() { m_nCount = 0; }
  int Size() const { return m_nCount; }
  bool Empty() const { return m_nCount == 0; }
  void Append(TChessMove m) {
    if (m_nCount >= kMaxMoves) throw MoveListFull();
    m_aMoves[m_nCount++] = m;
  }
  void Append(uint8_t from, uint8_t to, uint8_t promotion = 0) { Append(TChessMove{from, to, promotion, 0}); }
  TChessMove& operator[](int i) { return m_aMoves[i]; }
  const TChessMove& operator[](int i) const { return m_aMoves[i]; }
  TChessMove* begin() { return m_aMoves; }
  TChessMove* end() { return m_aMoves + m_nCount; }
  const TChessMove* begin() const { return m_aMoves; }
  const TChessMove* end() const { return m_aMoves + m_nCount; }
};

// Move list whose fourth byte is a signed score (lower first, 127 = drop).
using TScoredMoveList = TMoveList;

// Up to N squares with the count in the byte after them.
template <int N>
struct TSquareListN {
  Square m_aSquares[N];
  uint8_t m_nCount = 0;
  void Clear() { m_nCount = 0; }
  bool Append(Square s) {
    if (m_nCount >= N) return false;
    m_aSquares[m_nCount++] = s;
    return true;
  }
  bool Contains(Square s) const {
    for (int i = 0; i < m_nCount; ++i)
      if (m_aSquares[i] == s) return true;
    return false;
  }
};
using TSquareList = TSquareListN<23>;
using TSquareList64 = TSquareListN<64>;
static_assert(sizeof(TSquareList) == 24);
static_assert(sizeof(TSquareList64) == 65);

// Results of the search nodes.
using TSearchResult = uint8_t;
constexpr TSearchResult RESULT_NO_MATE = 0;
constexpr TSearchResult RESULT_MATE = 1;
constexpr TSearchResult RESULT_END_OF_DEPTH = 252;
constexpr TSearchResult RESULT_REPETITION = 253;
constexpr TSearchResult RESULT_NO_ENTRY = 254;
constexpr TSearchResult RESULT_DOUBTFUL = 255;

// FEN letter tables, built once.
extern const std::array<uint8_t, 256> FenLetterToFigureCode;
extern const std::array<char, 256> FigureCodeToFenLetter;
