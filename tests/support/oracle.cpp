#include "tests/support/oracle.h"

#include <cctype>
#include <stdexcept>

namespace oracle {
namespace {

int FileOf(int sq) { return sq % 8; }
int RankOf(int sq) { return sq / 8; }
bool OnBoard(int file, int rank) { return file >= 0 && file < 8 && rank >= 0 && rank < 8; }
int SquareAt(int file, int rank) { return file + 8 * rank; }

bool IsWhitePiece(char p) { return p >= 'A' && p <= 'Z'; }
bool IsBlackPiece(char p) { return p >= 'a' && p <= 'z'; }
bool IsEmpty(char p) { return p == '.'; }
bool IsOwn(char p, bool white) { return white ? IsWhitePiece(p) : IsBlackPiece(p); }
bool IsEnemy(char p, bool white) { return white ? IsBlackPiece(p) : IsWhitePiece(p); }
char Colored(char lower, bool white) { return white ? char(std::toupper(lower)) : lower; }

struct Step {
  int df, dr;
};
constexpr Step kKnightSteps[8] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
constexpr Step kKingSteps[8] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
constexpr Step kRookSteps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
constexpr Step kBishopSteps[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};

// --- FEN parsing -----------------------------------------------------------

[[noreturn]] void Malformed(const std::string& why) { throw std::invalid_argument("bad FEN: " + why); }

std::vector<std::string_view> SplitFields(std::string_view text) {
  std::vector<std::string_view> fields;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && text[i] == ' ') ++i;
    size_t start = i;
    while (i < text.size() && text[i] != ' ') ++i;
    if (i > start) fields.push_back(text.substr(start, i - start));
  }
  return fields;
}

void ParseBoard(std::string_view field, Position& pos) {
  int rank = 7, file = 0;
  for (char c : field) {
    if (c == '/') {
      if (file != 8 || rank == 0) Malformed("rank length");
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) Malformed("rank length");
    } else if (std::string_view("KQRBNPkqrbnp").find(c) != std::string_view::npos) {
      if (file >= 8) Malformed("rank length");
      pos.board[SquareAt(file++, rank)] = c;
    } else {
      Malformed("board character");
    }
  }
  if (rank != 0 || file != 8) Malformed("board size");
}

void ParseCastling(std::string_view field, Position& pos) {
  if (field == "-") return;
  for (char c : field) {
    bool* flag = c == 'K' ? &pos.whiteKingside : c == 'Q' ? &pos.whiteQueenside
               : c == 'k' ? &pos.blackKingside : c == 'q' ? &pos.blackQueenside : nullptr;
    if (flag == nullptr || *flag) Malformed("castling field");
    *flag = true;
  }
}

void ParseEnPassant(std::string_view field, Position& pos) {
  if (field == "-") return;
  if (field.size() != 2 || field[0] < 'a' || field[0] > 'h') Malformed("en passant field");
  int rank = field[1] - '1';
  if (rank != (pos.whiteToMove ? 5 : 2)) Malformed("en passant rank");
  pos.epSquare = SquareAt(field[0] - 'a', rank);
}

void ParseCounter(std::string_view field) {
  if (field.empty() || field.size() > 6) Malformed("move counter");
  for (char c : field)
    if (c < '0' || c > '9') Malformed("move counter");
}

int KingSquare(const Position& pos, bool white);

void CheckMaterial(const Position& pos) {
  int whiteKings = 0, blackKings = 0;
  for (int sq = 0; sq < 64; ++sq) {
    char p = pos.board[sq];
    whiteKings += p == 'K';
    blackKings += p == 'k';
    if ((p == 'P' || p == 'p') && (RankOf(sq) == 0 || RankOf(sq) == 7)) Malformed("pawn on back rank");
  }
  if (whiteKings != 1 || blackKings != 1) Malformed("need one king per side");
  int idleKing = KingSquare(pos, !pos.whiteToMove);
  if (IsAttacked(pos, idleKing, pos.whiteToMove)) Malformed("side not to move is in check");
}

// --- Attacks -----------------------------------------------------------------

bool StepAttacks(const Position& pos, int sq, const Step (&steps)[8], char attacker) {
  for (const Step& s : steps) {
    int f = FileOf(sq) + s.df, r = RankOf(sq) + s.dr;
    if (OnBoard(f, r) && pos.board[SquareAt(f, r)] == attacker) return true;
  }
  return false;
}

bool SlideAttacks(const Position& pos, int sq, const Step (&steps)[4], char slider, char queen) {
  for (const Step& s : steps) {
    int f = FileOf(sq) + s.df, r = RankOf(sq) + s.dr;
    while (OnBoard(f, r)) {
      char p = pos.board[SquareAt(f, r)];
      if (p == slider || p == queen) return true;
      if (!IsEmpty(p)) break;
      f += s.df;
      r += s.dr;
    }
  }
  return false;
}

bool PawnAttacks(const Position& pos, int sq, bool byWhite) {
  int r = RankOf(sq) + (byWhite ? -1 : 1);  // rank the attacking pawn stands on
  char pawn = byWhite ? 'P' : 'p';
  for (int df : {-1, 1}) {
    int f = FileOf(sq) + df;
    if (OnBoard(f, r) && pos.board[SquareAt(f, r)] == pawn) return true;
  }
  return false;
}

int KingSquare(const Position& pos, bool white) {
  char king = white ? 'K' : 'k';
  for (int sq = 0; sq < 64; ++sq)
    if (pos.board[sq] == king) return sq;
  return kNoSquare;
}

// --- Pseudo-legal moves ------------------------------------------------------

void AddPawnMove(std::vector<Move>& moves, int from, int to) {
  if (RankOf(to) == 0 || RankOf(to) == 7) {
    for (char promo : {'q', 'r', 'b', 'n'}) moves.push_back({from, to, promo});
  } else {
    moves.push_back({from, to, 0});
  }
}

void PawnMoves(const Position& pos, int from, std::vector<Move>& moves) {
  bool white = pos.whiteToMove;
  int dir = white ? 1 : -1;
  int f = FileOf(from), r = RankOf(from) + dir;
  if (!OnBoard(f, r)) return;
  int one = SquareAt(f, r);
  if (IsEmpty(pos.board[one])) {
    AddPawnMove(moves, from, one);
    int startRank = white ? 1 : 6;
    int two = SquareAt(f, r + dir);
    if (RankOf(from) == startRank && IsEmpty(pos.board[two])) moves.push_back({from, two, 0});
  }
  for (int df : {-1, 1}) {
    if (!OnBoard(f + df, r)) continue;
    int to = SquareAt(f + df, r);
    if (IsEnemy(pos.board[to], white)) AddPawnMove(moves, from, to);
    // The captured pawn must really stand behind the en passant square.
    int victim = SquareAt(f + df, RankOf(from));
    if (to == pos.epSquare && IsEmpty(pos.board[to]) && pos.board[victim] == Colored('p', !white))
      moves.push_back({from, to, 0});
  }
}

void StepMoves(const Position& pos, int from, const Step (&steps)[8], std::vector<Move>& moves) {
  for (const Step& s : steps) {
    int f = FileOf(from) + s.df, r = RankOf(from) + s.dr;
    if (OnBoard(f, r) && !IsOwn(pos.board[SquareAt(f, r)], pos.whiteToMove))
      moves.push_back({from, SquareAt(f, r), 0});
  }
}

void SlideMoves(const Position& pos, int from, const Step (&steps)[4], std::vector<Move>& moves) {
  for (const Step& s : steps) {
    int f = FileOf(from) + s.df, r = RankOf(from) + s.dr;
    while (OnBoard(f, r)) {
      char p = pos.board[SquareAt(f, r)];
      if (IsOwn(p, pos.whiteToMove)) break;
      moves.push_back({from, SquareAt(f, r), 0});
      if (!IsEmpty(p)) break;
      f += s.df;
      r += s.dr;
    }
  }
}

// Castling: king and rook on their home squares, the squares between empty,
// and the king neither in check nor passing over or landing on an attacked square.
void CastlingMoves(const Position& pos, std::vector<Move>& moves) {
  bool white = pos.whiteToMove;
  int base = white ? 0 : 56;
  int king = base + 4;
  if (pos.board[king] != Colored('k', white) || IsAttacked(pos, king, !white)) return;
  char rook = Colored('r', white);
  bool kingside = white ? pos.whiteKingside : pos.blackKingside;
  bool queenside = white ? pos.whiteQueenside : pos.blackQueenside;
  auto empty = [&](int sq) { return IsEmpty(pos.board[base + sq]); };
  auto safe = [&](int sq) { return !IsAttacked(pos, base + sq, !white); };
  if (kingside && pos.board[base + 7] == rook && empty(5) && empty(6) && safe(5) && safe(6))
    moves.push_back({king, base + 6, 0});
  if (queenside && pos.board[base] == rook && empty(1) && empty(2) && empty(3) && safe(3) && safe(2))
    moves.push_back({king, base + 2, 0});
}

std::vector<Move> PseudoLegalMoves(const Position& pos) {
  std::vector<Move> moves;
  for (int from = 0; from < 64; ++from) {
    char p = pos.board[from];
    if (!IsOwn(p, pos.whiteToMove)) continue;
    switch (std::tolower(p)) {
      case 'p': PawnMoves(pos, from, moves); break;
      case 'n': StepMoves(pos, from, kKnightSteps, moves); break;
      case 'k': StepMoves(pos, from, kKingSteps, moves); break;
      case 'b': SlideMoves(pos, from, kBishopSteps, moves); break;
      case 'r': SlideMoves(pos, from, kRookSteps, moves); break;
      case 'q':
        SlideMoves(pos, from, kBishopSteps, moves);
        SlideMoves(pos, from, kRookSteps, moves);
        break;
    }
  }
  CastlingMoves(pos, moves);
  return moves;
}

// True when the side that just moved left its own king attacked.
bool LeftKingInCheck(const Position& after) {
  bool mover = !after.whiteToMove;
  int king = KingSquare(after, mover);
  return king == kNoSquare || IsAttacked(after, king, after.whiteToMove);
}

bool HasLegalMove(const Position& pos) {
  for (const Move& m : PseudoLegalMoves(pos))
    if (!LeftKingInCheck(Play(pos, m))) return true;
  return false;
}

void ClearRightsTouching(Position& pos, int sq) {
  if (sq == 4 || sq == 7) pos.whiteKingside = false;
  if (sq == 4 || sq == 0) pos.whiteQueenside = false;
  if (sq == 60 || sq == 63) pos.blackKingside = false;
  if (sq == 60 || sq == 56) pos.blackQueenside = false;
}

// --- Mate search -------------------------------------------------------------

bool ForcesMate(const Position& pos, int n);

// The defender is to move; the attacker has `movesLeft` moves after this reply.
bool DefenderIsLost(const Position& pos, int movesLeft) {
  if (movesLeft == 0) return InCheck(pos) && !HasLegalMove(pos);
  std::vector<Move> defences = LegalMoves(pos);
  if (defences.empty()) return InCheck(pos);
  for (const Move& d : defences)
    if (!ForcesMate(Play(pos, d), movesLeft)) return false;  // this defence escapes
  return true;
}

bool IsMatingKey(const Position& pos, const Move& key, int n) {
  return DefenderIsLost(Play(pos, key), n - 1);
}

bool ForcesMate(const Position& pos, int n) {
  if (n <= 0) return false;
  for (const Move& m : LegalMoves(pos))
    if (IsMatingKey(pos, m, n)) return true;
  return false;
}

// --- Selfmate search ---------------------------------------------------------

bool ForcesSelfmate(const Position& pos, int n);

// The defender is to move with `repliesLeft` moves of its own to avoid mating.
// Every reply must either mate or leave the attacker a selfmate in one move less.
bool DefenderMustMate(const Position& pos, int repliesLeft) {
  std::vector<Move> replies = LegalMoves(pos);
  if (replies.empty()) return false;  // the defender is mated or stalemated
  for (const Move& r : replies) {
    Position next = Play(pos, r);
    if (IsCheckmate(next)) continue;
    if (repliesLeft <= 1 || !ForcesSelfmate(next, repliesLeft - 1)) return false;
  }
  return true;
}

bool ForcesSelfmate(const Position& pos, int n) {
  if (n <= 0) return false;
  for (const Move& m : LegalMoves(pos))
    if (DefenderMustMate(Play(pos, m), n)) return true;
  return false;
}

}  // namespace

Position::Position() {
  for (char& c : board) c = '.';
}

Position FromFen(std::string_view fen) {
  std::vector<std::string_view> fields = SplitFields(fen);
  if (fields.size() < 2 || fields.size() > 6) Malformed("field count");
  Position pos;
  ParseBoard(fields[0], pos);
  if (fields[1] != "w" && fields[1] != "b") Malformed("side to move");
  pos.whiteToMove = fields[1] == "w";
  if (fields.size() > 2) ParseCastling(fields[2], pos);
  if (fields.size() > 3) ParseEnPassant(fields[3], pos);
  for (size_t i = 4; i < fields.size(); ++i) ParseCounter(fields[i]);
  CheckMaterial(pos);
  return pos;
}

std::string ToFen(const Position& pos) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int gap = 0;
    for (int file = 0; file < 8; ++file) {
      char p = pos.board[SquareAt(file, rank)];
      if (IsEmpty(p)) {
        ++gap;
        continue;
      }
      if (gap > 0) fen += char('0' + gap);
      gap = 0;
      fen += p;
    }
    if (gap > 0) fen += char('0' + gap);
    if (rank > 0) fen += '/';
  }
  fen += pos.whiteToMove ? " w " : " b ";
  std::string rights;
  if (pos.whiteKingside) rights += 'K';
  if (pos.whiteQueenside) rights += 'Q';
  if (pos.blackKingside) rights += 'k';
  if (pos.blackQueenside) rights += 'q';
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  fen += pos.epSquare == kNoSquare ? "-" : SquareName(pos.epSquare);
  return fen;
}

std::string SquareName(int square) {
  if (square < 0 || square >= 64) return "??";
  return {char('a' + FileOf(square)), char('1' + RankOf(square))};
}

std::string MoveText(Move move) {
  std::string text = SquareName(move.from) + SquareName(move.to);
  if (move.promo != 0) text += move.promo;
  return text;
}

bool IsAttacked(const Position& pos, int square, bool byWhite) {
  auto own = [byWhite](char lower) { return Colored(lower, byWhite); };
  return PawnAttacks(pos, square, byWhite) || StepAttacks(pos, square, kKnightSteps, own('n')) ||
         StepAttacks(pos, square, kKingSteps, own('k')) ||
         SlideAttacks(pos, square, kRookSteps, own('r'), own('q')) ||
         SlideAttacks(pos, square, kBishopSteps, own('b'), own('q'));
}

int CountWhiteCheckers(const Position& pos) {
  int king = -1;
  for (int sq = 0; sq < 64; ++sq)
    if (pos.board[sq] == 'k') king = sq;
  if (king < 0) return 0;
  int checkers = 0;
  for (int sq = 0; sq < 64; ++sq) {
    if (pos.board[sq] < 'A' || pos.board[sq] > 'Z') continue;
    Position alone = pos;
    for (int other = 0; other < 64; ++other)
      if (other != sq && alone.board[other] >= 'A' && alone.board[other] <= 'Z') alone.board[other] = 'p';
    checkers += IsAttacked(alone, king, true) ? 1 : 0;
  }
  return checkers;
}

bool InCheck(const Position& pos) {
  int king = KingSquare(pos, pos.whiteToMove);
  return king != kNoSquare && IsAttacked(pos, king, !pos.whiteToMove);
}

std::vector<Move> LegalMoves(const Position& pos) {
  std::vector<Move> legal;
  for (const Move& m : PseudoLegalMoves(pos))
    if (!LeftKingInCheck(Play(pos, m))) legal.push_back(m);
  return legal;
}

Position Play(const Position& pos, const Move& move) {
  Position next = pos;
  char piece = pos.board[move.from];
  bool white = IsWhitePiece(piece);
  char kind = char(std::tolower(piece));
  int fileStep = FileOf(move.to) - FileOf(move.from);
  next.board[move.from] = '.';
  next.board[move.to] = move.promo != 0 ? Colored(move.promo, white) : piece;
  if (kind == 'p' && move.to == pos.epSquare && fileStep != 0 && IsEmpty(pos.board[move.to]))
    next.board[SquareAt(FileOf(move.to), RankOf(move.from))] = '.';  // en passant victim
  if (kind == 'k' && (fileStep == 2 || fileStep == -2)) {
    int base = RankOf(move.from) * 8;
    int rookFrom = base + (fileStep > 0 ? 7 : 0);
    int rookTo = base + (fileStep > 0 ? 5 : 3);
    next.board[rookTo] = next.board[rookFrom];
    next.board[rookFrom] = '.';
  }
  ClearRightsTouching(next, move.from);
  ClearRightsTouching(next, move.to);
  bool doubleStep = kind == 'p' && (move.to - move.from == 16 || move.from - move.to == 16);
  next.epSquare = doubleStep ? (move.from + move.to) / 2 : kNoSquare;
  next.whiteToMove = !pos.whiteToMove;
  return next;
}

bool IsCheckmate(const Position& pos) { return InCheck(pos) && !HasLegalMove(pos); }
bool IsStalemate(const Position& pos) { return !InCheck(pos) && !HasLegalMove(pos); }

uint64_t Perft(const Position& pos, int depth) {
  if (depth <= 0) return 1;
  std::vector<Move> moves = LegalMoves(pos);
  if (depth == 1) return moves.size();
  uint64_t nodes = 0;
  for (const Move& m : moves) nodes += Perft(Play(pos, m), depth - 1);
  return nodes;
}

bool WhiteMatesIn(const Position& pos, int n) { return ForcesMate(pos, n); }

std::vector<Move> MatingKeys(const Position& pos, int n) {
  std::vector<Move> keys;
  if (n <= 0) return keys;
  for (const Move& m : LegalMoves(pos))
    if (IsMatingKey(pos, m, n)) keys.push_back(m);
  return keys;
}

int MateDistance(const Position& pos, int maxN) {
  for (int n = 1; n <= maxN; ++n)
    if (ForcesMate(pos, n)) return n;
  return 0;
}

bool ForcesSelfmateIn(const Position& pos, int n) { return ForcesSelfmate(pos, n); }

std::vector<Move> SelfmateKeys(const Position& pos, int n) {
  std::vector<Move> keys;
  if (n <= 0) return keys;
  for (const Move& m : LegalMoves(pos))
    if (DefenderMustMate(Play(pos, m), n)) keys.push_back(m);
  return keys;
}

}  // namespace oracle
