// Reference chess rules and mate search used by the tests to check the engine.
// Deliberately plain and self-contained: it shares no code with the engine.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace oracle {

// Squares: a1 = 0, b1 = 1, ..., h1 = 7, a2 = 8, ..., h8 = 63 (file + 8 * rank).
constexpr int kNoSquare = -1;

struct Position {
  char board[64];           // FEN letters, '.' for an empty square
  bool whiteToMove = true;
  bool whiteKingside = false;   // K
  bool whiteQueenside = false;  // Q
  bool blackKingside = false;   // k
  bool blackQueenside = false;  // q
  int epSquare = kNoSquare;     // en passant target square as written in FEN

  Position();  // empty board, White to move, no rights
  bool operator==(const Position&) const = default;
};

// Accepts the full six-field FEN or just the first two to four fields.
// Throws std::invalid_argument on malformed text, on a side without exactly
// one king, on pawns standing on the first or last rank and when the side
// not to move is in check.
Position FromFen(std::string_view fen);
// Four fields: board, side, castling, en passant (move counters are not kept).
std::string ToFen(const Position& pos);

struct Move {
  int from = 0;
  int to = 0;
  char promo = 0;  // 0 or 'q', 'r', 'b', 'n'
  bool operator==(const Move&) const = default;
};

std::string SquareName(int square);  // "e4"
std::string MoveText(Move move);     // "e2e4", "e7e8q", castling as "e1g1"

// True when a piece of the given colour attacks the square.
bool IsAttacked(const Position& pos, int square, bool byWhite);
bool InCheck(const Position& pos);  // side to move is in check
// How many White men check the black king, each tested on its own with every
// other White man replaced by a Black pawn (which still blocks lines but gives
// White no attack): 2 for a double check.
int CountWhiteCheckers(const Position& pos);
std::vector<Move> LegalMoves(const Position& pos);
// Plays a move assumed to come from LegalMoves. Sets the en passant square
// after every double pawn step, as FEN does.
Position Play(const Position& pos, const Move& move);
bool IsCheckmate(const Position& pos);
bool IsStalemate(const Position& pos);

uint64_t Perft(const Position& pos, int depth);

// Direct mate: the side to move forces mate in at most n of its own moves
// against every defence. A stalemate of the defender is not a mate.
bool WhiteMatesIn(const Position& pos, int n);
// Every first move of the side to move that forces mate in at most n moves.
std::vector<Move> MatingKeys(const Position& pos, int n);
// Smallest n <= maxN with a forced mate in n, or 0 when there is none.
int MateDistance(const Position& pos, int maxN);

// Selfmate: the side to move forces the other side to give mate in at most n
// of the other side's moves against every defence. The defender tries not to
// mate, so it is lost only where every legal reply of it mates; an earlier
// mate it chooses to give also ends the line. A stalemate, or a mate of the
// defender, is no selfmate.
bool ForcesSelfmateIn(const Position& pos, int n);
// Every first move of the side to move that forces a selfmate in at most n.
std::vector<Move> SelfmateKeys(const Position& pos, int n);

}  // namespace oracle
