// Move texts into moves: one move, a line of moves, and the screen of a
// stored variant move.
#include "app/core/move_list_replay.h"

#include <cstdlib>
#include <exception>

#include "app/core/problem_helpers.h"
#include "engine/position/attacks.h"
#include "engine/position/board_moves.h"
#include "engine/position/movegen.h"
#include "engine/position/search_context.h"
#include "platform/solver_error.h"
#include "problems/fen.h"

namespace {

const char kFindPosFromError[] = "Error in FindPosFrom()";
const char kInvalidMovePrefix[] = "Invalid move in MakeMove() : ";
constexpr size_t kMaxMoveWordChars = 15;  // a word this long fails the whole line

bool IsFileLetter(char c) { return c >= 'a' && c <= 'h'; }
bool IsRankDigit(char c) { return c >= '1' && c <= '8'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsSpaceOrTab(char c) { return c == ' ' || c == '\t'; }
int Sign(int v) { return (v > 0) - (v < 0); }

std::string SquareText(Square sq) {
  return std::string{static_cast<char>('a' + FileOf(sq)), static_cast<char>('1' + RankOf(sq))};
}

// A square written as a file letter (either case) and a rank digit.
bool ReadSquare(const std::string& text, size_t at, Square* out) {
  if (at + 1 >= text.size()) return false;
  char file = text[at];
  if (file >= 'A' && file <= 'H') file = static_cast<char>(file - 'A' + 'a');
  if (!IsFileLetter(file) || !IsRankDigit(text[at + 1])) return false;
  *out = MakeSquare(file - 'a', text[at + 1] - '1');
  return true;
}

FigureCode At(const TChessboard* p, int file, int rank) {
  return IsOnBoard(file, rank) ? p->m_aBoard[MakeSquare(file, rank)] : FigureCode{0};
}

bool IsPawnOf(FigureCode man, FigureCode colour) { return (man & colour) != 0 && (man & KIND_MASK) == PAWN; }

// Squares strictly between two squares on one file, rank or diagonal are
// empty; true for squares on no common line.
bool IsPathClear(const TChessboard* p, Square from, Square to) {
  const int df = FileOf(to) - FileOf(from), dr = RankOf(to) - RankOf(from);
  if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return true;
  const int sf = Sign(df), sr = Sign(dr);
  for (int f = FileOf(from) + sf, r = RankOf(from) + sr; MakeSquare(f, r) != to; f += sf, r += sr)
    if (p->m_aBoard[MakeSquare(f, r)] != 0) return false;
  return true;
}

uint32_t PackMove(const TChessMove& move) {
  return move.From | (static_cast<uint32_t>(move.To) << 8) | (static_cast<uint32_t>(move.Promotion) << 16);
}

// The candidates that FindPosFrom chooses among.
struct TCandidates {
  Square squares[16];
  int count = 0;
  void Add(Square sq) {
    if (count < 16) squares[count++] = sq;
  }
};

void AddPawnCandidates(const TChessboard* p, FigureCode colour, Square target, TCandidates& out) {
  const int f = FileOf(target), r = RankOf(target);
  const int back = colour == WHITE ? -1 : 1;  // towards the pawn's own side
  const FigureCode enemy = colour == WHITE ? BLACK : WHITE;
  if (p->m_aBoard[target] != 0) {
    for (int df : {-1, 1})
      if (IsPawnOf(At(p, f + df, r + back), colour)) out.Add(MakeSquare(f + df, r + back));
    return;
  }
  if (IsPawnOf(At(p, f, r + back), colour)) {
    out.Add(MakeSquare(f, r + back));
    return;
  }
  const int doubleStepTarget = colour == WHITE ? 3 : 4;
  if (r == doubleStepTarget) {
    if (At(p, f, r + back) != 0 || !IsPawnOf(At(p, f, r + 2 * back), colour)) throw SolverError(kFindPosFromError);
    out.Add(MakeSquare(f, r + 2 * back));
    return;
  }
  const int enPassantTarget = colour == WHITE ? 5 : 2;
  const bool justDoubleStepped =
      colour == WHITE ? WasLastMoveBlackDoubleStepOnFile(p, f) : WasLastMoveWhiteDoubleStepOnFile(p, f);
  if (r == enPassantTarget && IsPawnOf(At(p, f, r + back), enemy) && justDoubleStepped)
    for (int df : {-1, 1})
      if (IsPawnOf(At(p, f + df, r + back), colour)) out.Add(MakeSquare(f + df, r + back));
}

void AddLinePieceCandidates(const TChessboard* p, FigureCode man, Square target, TCandidates& out) {
  static const int kSteps[8][2] = {{1, 1}, {-1, 1}, {1, -1}, {-1, -1}, {0, 1}, {0, -1}, {1, 0}, {-1, 0}};
  const FigureCode kind = man & KIND_MASK;
  for (const auto& step : kSteps) {
    const bool diagonal = step[0] != 0 && step[1] != 0;
    if ((kind & (diagonal ? BISHOP : ROOK)) == 0) continue;
    for (int f = FileOf(target) + step[0], r = RankOf(target) + step[1]; IsOnBoard(f, r); f += step[0], r += step[1]) {
      const FigureCode there = p->m_aBoard[MakeSquare(f, r)];
      if (there == 0) continue;
      if (there == man) out.Add(MakeSquare(f, r));
      break;
    }
  }
}

// The long form of a two-letter White pawn capture ("ed"): the first pawn of
// the source file, from rank 2 up, that can take a Black pawn on the target
// file, en passant included.
std::optional<std::string> ConvertPawnFileCapture(const TChessboard* p, char fromFile, char toFile) {
  if (!p->IsWhiteToMove() || std::abs(fromFile - toFile) != 1) return std::nullopt;
  const int sf = fromFile - 'a', tf = toFile - 'a';
  for (int r = 1; r <= 5; ++r) {
    if (!IsPawnOf(At(p, sf, r), WHITE)) continue;
    Square target = NO_SQUARE;
    if (IsPawnOf(At(p, tf, r + 1), BLACK))
      target = MakeSquare(tf, r + 1);
    else if (r == 4 && IsPawnOf(At(p, tf, r), BLACK) && At(p, tf, r + 1) == 0 && WasLastMoveBlackDoubleStepOnFile(p, tf))
      target = MakeSquare(tf, r + 1);
    if (target == NO_SQUARE) continue;
    const Square from = FindPosFrom(p, PAWN, target, fromFile);
    if (FileOf(from) != sf) throw SolverError(kFindPosFromError);
    return SquareText(from) + "-" + SquareText(target);
  }
  return std::nullopt;
}

}  // namespace

Square FindPosFrom(const TChessboard* position, uint8_t pieceCode, Square target, char disambiguation) {
  if (position == nullptr || target > 63) throw SolverError(kFindPosFromError);
  FigureCode colour = pieceCode & (WHITE | BLACK);
  if (colour == 0) colour = position->IsWhiteToMove() ? WHITE : BLACK;
  const FigureCode kind = pieceCode & KIND_MASK;
  if (kind < 1 || kind > 16) throw SolverError(kFindPosFromError);
  const FigureCode man = static_cast<FigureCode>(colour | kind);
  TCandidates candidates;
  switch (kind) {
    case KING:
      if (colour == WHITE ? !position->HasWhiteKing() : !position->HasBlackKing()) throw SolverError(kFindPosFromError);
      return colour == WHITE ? position->WhiteKingSquare() : position->BlackKingSquare();
    case PAWN:
      AddPawnCandidates(position, colour, target, candidates);
      break;
    case BISHOP:
    case ROOK:
    case QUEEN:
      AddLinePieceCandidates(position, man, target, candidates);
      break;
    case KNIGHT: {
      static const int kJumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
      for (const auto& jump : kJumps)
        if (At(position, FileOf(target) + jump[0], RankOf(target) + jump[1]) == man)
          candidates.Add(MakeSquare(FileOf(target) + jump[0], RankOf(target) + jump[1]));
      break;
    }
    default:
      throw SolverError(kFindPosFromError);
  }
  if (candidates.count == 1) return candidates.squares[0];
  if (candidates.count > 1 && (IsFileLetter(disambiguation) || IsRankDigit(disambiguation))) {
    Square kept = NO_SQUARE;
    int left = 0;
    for (int i = 0; i < candidates.count; ++i) {
      const Square sq = candidates.squares[i];
      const bool fits = IsFileLetter(disambiguation) ? FileOf(sq) == disambiguation - 'a'
                                                     : RankOf(sq) == disambiguation - '1';
      if (fits) {
        kept = sq;
        ++left;
      }
    }
    if (left == 1) return kept;
  }
  throw SolverError(kFindPosFromError);
}

std::optional<std::string> ConvertShortMoveText(const TChessboard* position, const std::string& text) {
  if (position == nullptr || text.find('-') != std::string::npos) return std::nullopt;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == ':' && i != 1) return std::nullopt;
  const size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::nullopt;
  size_t end = text.size();
  while (end > begin && (text[end - 1] == ' ' || text[end - 1] == '#' || text[end - 1] == '+' || text[end - 1] == 'x'))
    --end;
  const std::string body = text.substr(begin, end - begin);
  if (body.empty()) return std::nullopt;
  // A run of promotion letters at the end; the leftmost counts.
  size_t targetEnd = body.size();
  while (targetEnd > 0 && std::string("BNQR").find(body[targetEnd - 1]) != std::string::npos) --targetEnd;
  const std::string promotion = targetEnd < body.size() ? std::string(1, body[targetEnd]) : std::string();
  const bool pawn = body.size() == 2 || IsFileLetter(body[0]);

  if (pawn && targetEnd == 2 && IsFileLetter(body[0]) && IsFileLetter(body[1]) && promotion.empty())
    return ConvertPawnFileCapture(position, body[0], body[1]);
  if (targetEnd < 2) return std::nullopt;
  Square target = NO_SQUARE;
  if (!IsFileLetter(body[targetEnd - 2]) || !ReadSquare(body, targetEnd - 2, &target)) return std::nullopt;

  char disambiguation = ' ';
  if (targetEnd >= 4 && (IsFileLetter(body[targetEnd - 3]) || IsRankDigit(body[targetEnd - 3])))
    disambiguation = body[targetEnd - 3];
  // A pawn capture is named by the file of its pawn, written first.
  const bool pawnCapture = pawn && targetEnd > 2 && body[0] != body[targetEnd - 2];
  if (pawnCapture) disambiguation = body[0];

  const uint8_t kind = pawn ? PAWN : FigureLetterToPieceCode(body[0]);
  const Square from = FindPosFrom(position, kind, target, disambiguation);
  if (pawnCapture && FileOf(from) != body[0] - 'a') throw SolverError(kFindPosFromError);
  const std::string squares = SquareText(from) + "-" + SquareText(target) + promotion;
  return pawn ? squares : std::string(1, body[0]) + squares;
}

TChessboard* MakeMove(TChessboard* position, const std::string& text, TMovePlayedHook hook, std::string* failure) {
  const std::string invalid = kInvalidMovePrefix + text;
  auto fail = [&](const std::string& why) -> TChessboard* {
    if (failure != nullptr) *failure = why;
    return nullptr;
  };
  if (position == nullptr) return fail(invalid);
  try {
    std::string longText = text;
    if (std::optional<std::string> converted = ConvertShortMoveText(position, text)) longText = *converted;
    if (position->m_shPliesLeft == 0) return fail(invalid);
    const size_t begin = longText.find_first_not_of(' ');
    if (begin == std::string::npos) return fail(invalid);
    const std::string t = longText.substr(begin);
    const bool white = position->IsWhiteToMove();
    const FigureCode colour = white ? WHITE : BLACK;
    TChessMove move{};
    if (t[0] == '0') {
      const Square kingFrom = white ? MakeSquare(4, 0) : MakeSquare(4, 7);
      if (t == "0-0-0")
        move = TChessMove{kingFrom, static_cast<uint8_t>(kingFrom - 2), 0, 0};
      else if (t == "0-0")
        move = TChessMove{kingFrom, static_cast<uint8_t>(kingFrom + 2), 0, 0};
      else
        return fail(invalid);
      if (position->m_aBoard[kingFrom] != (colour | KING)) return fail(invalid);
    } else {
      if (t.size() < 5) return fail(invalid);
      const bool piece = IsAsciiLetter(t[1]);
      const FigureCode kind = piece ? FigureLetterToPieceCode(t[0]) : PAWN;
      const size_t at = piece ? 1 : 0;
      Square from = NO_SQUARE, to = NO_SQUARE;
      if (t.size() < at + 5 || !ReadSquare(t, at, &from) || !ReadSquare(t, at + 3, &to)) return fail(invalid);
      const FigureCode man = position->m_aBoard[from];
      if ((man & colour) == 0 || (man & KIND_MASK) != kind) return fail(invalid);
      if ((position->m_aBoard[to] & colour) != 0 || !IsPathClear(position, from, to)) return fail(invalid);
      const char after = at + 5 < t.size() ? t[at + 5] : '\0';
      const bool promotes = kind == PAWN && RankOf(to) == (white ? 7 : 0);
      uint8_t promotionKind = 0;
      if (promotes) {
        if (!IsAsciiLetter(after)) return fail(invalid);
        promotionKind = FigureLetterToPieceCode(after);
        if (promotionKind == KING || promotionKind == PAWN) return fail(invalid);
      } else if (IsAsciiLetter(after) && after != 'x') {
        return fail(invalid);
      }
      move = TChessMove{from, to, promotionKind, 0};
    }
    if (MakeMoveIfLegal(position, PackMove(move)) == 0) return fail(invalid);
    TChessboard* next = NextPlyRecord(position);
    if (hook != nullptr) hook(move, -1);
    return next;
  } catch (const SolverError& e) {
    return fail(e.Message());
  } catch (const std::exception& e) {
    return fail(e.what());
  } catch (...) {
    return fail(invalid);
  }
}

TChessboard* PlayMoveListText(TChessboard* position, const std::string& text, std::string* failure) {
  return PlayMoveListText(position, text, &SyncRedoListWithMove, failure);
}

TChessboard* PlayMoveListText(TChessboard* position, const std::string& text, TMovePlayedHook hook,
                              std::string* failure) {
  if (position == nullptr || text.empty()) {
    if (failure != nullptr) *failure = kInvalidMovePrefix + text;
    return nullptr;
  }
  TChessboard* current = position;
  int expected = 1;
  size_t i = 0;
  while (true) {
    while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
    if (i >= text.size()) break;
    const std::string number = std::to_string(expected) + ".";
    if (text.compare(i, number.size(), number) == 0) {
      i += number.size();
      while (i < text.size() && IsSpaceOrTab(text[i])) ++i;
      if (i >= text.size()) break;
    }
    const size_t begin = i;
    while (i < text.size() && !IsSpaceOrTab(text[i])) ++i;
    const std::string word = text.substr(begin, i - begin);
    if (word.size() >= kMaxMoveWordChars) {
      if (failure != nullptr) *failure = kInvalidMovePrefix + word;
      return nullptr;
    }
    TChessboard* next = MakeMove(current, word, hook, failure);
    if (next == nullptr) return nullptr;
    current = next;
    if (current->IsWhiteToMove()) ++expected;
  }
  return current;
}

bool IsVariantMovePlayable(const TChessboard* position, const TVariantMove& variantMove) {
  const TChessMove& move = variantMove.move;
  const std::string& text = variantMove.text;
  if (position == nullptr || move.From > 63 || move.To > 63 || text.empty()) return false;
  try {
    FigureCode kind = 0;
    if (text[0] == '0')
      kind = KING;
    else if (text.size() < 2 || (!IsAsciiLetter(text[1]) && text[1] != '-'))
      kind = PAWN;
    else
      kind = FigureLetterToPieceCode(text[0]);
    const bool white = position->IsWhiteToMove();
    const FigureCode colour = white ? WHITE : BLACK;
    const FigureCode man = position->m_aBoard[move.From];
    if ((man & colour) == 0 || (position->m_aBoard[move.To] & colour) != 0) return false;
    const FigureCode manKind = man & KIND_MASK;
    if (manKind != KING) {
      const Square king = white ? position->WhiteKingSquare() : position->BlackKingSquare();
      const int kf = FileOf(move.From) - FileOf(king), kr = RankOf(move.From) - RankOf(king);
      const bool onKingLine = (kf == 0 || kr == 0 || std::abs(kf) == std::abs(kr)) && (kf != 0 || kr != 0);
      if (onKingLine) {
        const int tf = FileOf(move.To) - FileOf(king), tr = RankOf(move.To) - RankOf(king);
        const bool staysOnLine = tf * Sign(kr) == tr * Sign(kf);
        const bool pinned = white ? IsWhiteFigurePinned(position, FileOf(move.From), RankOf(move.From))
                                  : IsBlackFigurePinned(position, FileOf(move.From), RankOf(move.From));
        if (!staysOnLine && pinned) return false;
      }
    }
    if ((manKind & kind) != kind) return false;
    return manKind == KNIGHT || IsPathClear(position, move.From, move.To);
  } catch (const std::exception&) {
    return false;
  }
}
