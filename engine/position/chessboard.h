// The position record copied from ply to ply, and its basic writers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "engine/position/chess_types.h"

struct TProblem;
struct TSearchContext;

// m_shHeurFlags bits.
constexpr int16_t HF_FILTER_MARK = 0x0002;
constexpr int16_t HF_NO_MATE_WITH_SINGLE_MINOR = 0x0008;
constexpr int16_t HF_BLACK_FILTER_0010 = 0x0010;
constexpr int16_t HF_SEARCH_0020 = 0x0020;
constexpr int16_t HF_ROOT_LIST_0200 = 0x0200;
constexpr int16_t HF_BLACK_KING_ALONE = 0x0400;
constexpr int16_t HF_GLOBAL_REGISTER = 0x0800;
constexpr int16_t HF_SEA_SNAKE_1000 = 0x1000;
constexpr int16_t HF_SEA_SNAKE_2000 = 0x2000;

// m_shHeurState bits.
constexpr uint16_t HS_PROMOTED_BLACK_MASK = 0x0003;
constexpr uint16_t HS_ROOT_MARK = 0x0004;
constexpr uint16_t HS_EDGE_DISTANCE_MASK = 0x0018;
constexpr int HS_EDGE_DISTANCE_SHIFT = 3;
constexpr uint16_t HS_SAVED_QUEEN_ROOK_A = 0x0020;
constexpr uint16_t HS_SAVED_QUEEN_ROOK_B = 0x0040;
constexpr uint16_t HS_WHITE_PROMOTED_QUEEN = 0x0080;
constexpr uint16_t HS_KING_LEFT_EDGE_ZONE = 0x0100;
constexpr uint16_t HS_FILTER_0200 = 0x0200;
constexpr uint16_t HS_BLACK_MAKER_0400 = 0x0400;
constexpr uint16_t HS_WRONG_ROOK_PAWN = 0x0800;
constexpr uint16_t HS_BLACK_MAKER_1000 = 0x1000;
constexpr uint16_t HS_KEYSQUARE_MARK = 0x4000;
constexpr uint16_t HS_SEA_SNAKE_8000 = 0x8000;

// m_cLineState fields.
constexpr uint8_t LS_ONE_COLOUR_MASK = 0x03;
constexpr uint8_t LS_WHITE_CAPTURED_MASK = 0x0C;  // white men taken by Black
constexpr int LS_WHITE_CAPTURED_SHIFT = 2;
constexpr uint8_t LS_BLACK_CAPTURED_MASK = 0x30;  // black men taken by White
constexpr int LS_BLACK_CAPTURED_SHIFT = 4;

// Distance of a file or rank index to the nearest edge.
constexpr uint8_t kEdgeDistance[8] = {0, 1, 2, 3, 3, 2, 1, 0};

struct TChessboard {
  FigureCode m_aBoard[64];
  TProblem* m_pProblem;
  Square m_aDLFUSquares[8];
  TChessboard* m_pParent;
  TSearchContext* m_pSearchContext;
  TChessMove m_LastMove;
  uint16_t m_shPliesLeft;  // odd: White to move
  uint16_t m_shLinePlies;
  uint32_t Heur;
  uint32_t HeurParams;
  int16_t m_shHeurFlags;
  uint16_t m_shHeurState;
  uint8_t m_cLineState;
  uint8_t m_cPass;
  int8_t m_cWhiteKingFile, m_cWhiteKingRank;
  int8_t m_cBlackKingFile, m_cBlackKingRank;
  uint8_t m_cWhiteKingChecker;
  uint8_t m_cBlackKingChecker;
  uint8_t m_nWhiteQueens, m_nBlackQueens, m_nWhiteRooks, m_nBlackRooks, m_nWhiteBishops, m_nBlackBishops,
      m_nWhiteKnights, m_nBlackKnights, m_nWhitePawns, m_nBlackPawns;
  Square m_aWhiteRookSquares[2];
  Square m_aWhiteBishopSquares[2];
  Square m_aWhiteKnightSquares[2];
  Square m_cWhiteQueenSquare;
  uint8_t m_bWhitePieceSquaresValid;

  // A record made without a context has a null m_pSearchContext; with one it
  // creates a context whose root pointers name this record.
  TChessboard() = default;
  explicit TChessboard(bool bWithContext);
  // Owning copy: the copy gets its own clone of the source's context.
  TChessboard(const TChessboard& other, bool bCloneContext);

  // --- derived data ---
  void PutFigure(Square sq, FigureCode code);
  void TakeOutFigure(Square sq);  // empties the square and removes the man from the derived data
  bool RecountFigures(bool bResetHeuristics);
  bool RecountFiguresAndValidate(bool bResetHeuristics);  // throws SolverError
  bool UpdateCheckInfo();
  void SetInitialGamePosition();
  void MirrorBoardVertically();
  bool MirrorBoardFiles();

  // --- small readers ---
  bool IsWhiteToMove() const { return (m_shPliesLeft & 1) != 0; }
  Square WhiteKingSquare() const { return MakeSquare(m_cWhiteKingFile, m_cWhiteKingRank); }
  Square BlackKingSquare() const { return MakeSquare(m_cBlackKingFile, m_cBlackKingRank); }
  bool HasWhiteKing() const { return m_cWhiteKingFile >= 0 && m_cWhiteKingFile < 8; }
  bool HasBlackKing() const { return m_cBlackKingFile >= 0 && m_cBlackKingFile < 8; }
  bool IsWhiteInCheck() const { return m_cWhiteKingChecker != NO_CHECKER; }
  bool IsBlackInCheck() const { return m_cBlackKingChecker != NO_CHECKER; }
  int BlackKingEdgeDistance() const { return (m_shHeurState & HS_EDGE_DISTANCE_MASK) >> HS_EDGE_DISTANCE_SHIFT; }
  int OneColourMode() const { return m_cLineState & LS_ONE_COLOUR_MASK; }
  int WhiteMenCapturedOnLine() const { return (m_cLineState & LS_WHITE_CAPTURED_MASK) >> LS_WHITE_CAPTURED_SHIFT; }
  int BlackMenCapturedOnLine() const { return (m_cLineState & LS_BLACK_CAPTURED_MASK) >> LS_BLACK_CAPTURED_SHIFT; }
  bool IsLineRoot() const { return m_shPliesLeft == m_shLinePlies; }
  int WhitePieceCount() const { return m_nWhiteQueens + m_nWhiteRooks + m_nWhiteBishops + m_nWhiteKnights; }
  int BlackPieceCount() const { return m_nBlackQueens + m_nBlackRooks + m_nBlackBishops + m_nBlackKnights; }

 private:
  void ResetFields();
  bool Recount(bool bResetHeuristics, const char** failure);
  void SetBlackKingEdgeDistance();
  uint8_t* CountOf(FigureCode code);
};

static_assert(sizeof(TChessboard) == 144, "the position record is 144 bytes");
static_assert(std::is_trivially_copyable_v<TChessboard>);
static_assert(std::is_standard_layout_v<TChessboard>);

// Scoped removal of the man on a square; the destructor puts it back.
class TFigureLift {
 public:
  TFigureLift(TChessboard* position, Square sq);
  ~TFigureLift();
  TFigureLift(const TFigureLift&) = delete;
  TFigureLift& operator=(const TFigureLift&) = delete;

 private:
  TChessboard* m_pPosition;
  Square m_sq;
  FigureCode m_code;
};

// Scoped move of a man (no castling, no en passant); the destructor undoes it.
class TFigureMoveLift {
 public:
  TFigureMoveLift(TChessboard* position, Square from, Square to, uint8_t promotionKind);
  ~TFigureMoveLift();
  TFigureMoveLift(const TFigureMoveLift&) = delete;
  TFigureMoveLift& operator=(const TFigureMoveLift&) = delete;

 private:
  TChessboard* m_pPosition;
  Square m_from, m_to;
  FigureCode m_moved, m_captured, m_placed;
};

// Follows m_pParent to the record without a parent.
TChessboard* FindRootPosition(TChessboard* position);
const TChessboard* FindRootPosition(const TChessboard* position);
