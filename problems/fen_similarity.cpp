#include "problems/fen_similarity.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "problems/fen.h"

namespace {

bool IsManLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Board byte of a letter the decoder knows (Polish letters as their English
// kinds); 0 for any other character.
FigureCode ManCodeOf(char c) {
  switch (c) {
    case 'K': case 'P': case 'B': case 'R': case 'Q': case 'N':
    case 'G': case 'W': case 'H': case 'S':
      return static_cast<FigureCode>(WHITE | FigureLetterToPieceCode(c));
    case 'k': case 'p': case 'b': case 'r': case 'q': case 'n':
    case 'g': case 'w': case 'h': case 's':
      return static_cast<FigureCode>(BLACK | FigureLetterToPieceCode(c));
    default: return 0;
  }
}

// ---- ranks as text ----

std::vector<std::string> SplitRanks(const std::string& placement) {
  std::vector<std::string> ranks;
  size_t start = 0;
  for (;;) {
    const size_t slash = placement.find('/', start);
    ranks.push_back(placement.substr(start, slash - start));
    if (slash == std::string::npos) return ranks;
    start = slash + 1;
  }
}

std::string JoinRanks(const std::vector<std::string>& ranks) {
  std::string out;
  for (size_t i = 0; i < ranks.size(); ++i) {
    if (i > 0) out += '/';
    out += ranks[i];
  }
  return out;
}

uint8_t CountMen(const std::string& rank) {
  return static_cast<uint8_t>(std::count_if(rank.begin(), rank.end(), IsManLetter));
}

void AddPenalty(uint8_t* penalty, int men) {
  const int sum = *penalty + men;
  *penalty = static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

char NextDigit(char d, int step) { return static_cast<char>(d + step); }

// Toward h: the front gains a square, the back loses one.
std::string ShiftRankRight(const std::string& rank, uint8_t* penalty) {
  if (rank.size() < 2) return rank;  // "8": nothing to move
  std::string front;
  const char first = rank.front();
  if (first == '8') front = "8";
  else if (IsDigit(first)) front = std::string(1, NextDigit(first, 1));
  else front = std::string("1") + first;
  std::string back;
  const char last = rank.back();
  if (IsManLetter(last)) AddPenalty(penalty, 1);
  else if (last != '1') back = std::string(1, NextDigit(last, -1));
  return front + rank.substr(1, rank.size() - 2) + back;
}

// Toward a: the front loses a square, the back gains one.
std::string ShiftRankLeft(const std::string& rank, uint8_t* penalty) {
  if (rank.size() < 2) return rank;  // "8": nothing to move
  std::string front;
  const char first = rank.front();
  if (IsManLetter(first)) AddPenalty(penalty, 1);
  else if (first != '1') front = std::string(1, NextDigit(first, -1));
  std::string back;
  const char last = rank.back();
  if (IsDigit(last)) back = std::string(1, NextDigit(last, 1));
  else back = std::string(1, last) + "1";
  return front + rank.substr(1, rank.size() - 2) + back;
}

template <typename RankShift>
std::string ShiftEveryRank(const std::string& placement, uint8_t* penalty, RankShift shift) {
  *penalty = 0;
  std::vector<std::string> ranks = SplitRanks(placement);
  for (std::string& rank : ranks) rank = shift(rank, penalty);
  return JoinRanks(ranks);
}

std::string MirrorFiles(const std::string& placement) {
  std::vector<std::string> ranks = SplitRanks(placement);
  for (std::string& rank : ranks) std::reverse(rank.begin(), rank.end());
  return JoinRanks(ranks);
}

// ---- distance ----

void DecodePlacement(const std::string& placement, FigureCode board[64]) {
  size_t index = 0;
  for (int rank = 7; rank >= 0; --rank) index = DecodeFENRank(placement, index, board + 8 * rank);
}

// 0..11 for the twelve men, -1 for an empty square or an unknown code.
int ManIndex(FigureCode code) {
  int kind;
  switch (code & KIND_MASK) {
    case KING: kind = 0; break;
    case QUEEN: kind = 1; break;
    case ROOK: kind = 2; break;
    case BISHOP: kind = 3; break;
    case KNIGHT: kind = 4; break;
    case PAWN: kind = 5; break;
    default: return -1;
  }
  if (code & WHITE) return kind;
  if (code & BLACK) return 6 + kind;
  return -1;
}

uint8_t PlainDistance(const std::string& own, const std::string& typed) {
  FigureCode ownBoard[64], typedBoard[64];
  DecodePlacement(own, ownBoard);
  DecodePlacement(typed, typedBoard);
  int count = 0, missing[12] = {}, extra[12] = {};
  for (int sq = 0; sq < 64; ++sq) {
    if (ownBoard[sq] == typedBoard[sq]) continue;
    ++count;
    const int ownMan = ManIndex(ownBoard[sq]), typedMan = ManIndex(typedBoard[sq]);
    if (typedBoard[sq] == 0 && ownMan >= 0) ++missing[ownMan];
    if (ownBoard[sq] == 0 && typedMan >= 0) ++extra[typedMan];
  }
  for (int man = 0; man < 12; ++man) count -= std::min(missing[man], extra[man]);
  return static_cast<uint8_t>(count);
}

uint8_t Charged(uint8_t penalty, uint8_t distance) {
  const int sum = penalty + distance;
  return static_cast<uint8_t>(sum > 255 ? 255 : sum);
}

uint8_t TransformedDistance(const std::string& own, const std::string& typed) {
  uint8_t best = PlainDistance(own, typed);
  best = std::min(best, Charged(1, PlainDistance(own, MirrorFiles(typed))));
  using Shift = std::string (*)(const std::string&, uint8_t*);
  for (const Shift shift : {ShiftFENPlacementLeft, ShiftFENPlacementRight}) {
    uint8_t once = 0, twice = 0;
    const std::string one = shift(typed, &once);
    const std::string two = shift(one, &twice);
    best = std::min(best, Charged(once, PlainDistance(own, one)));
    best = std::min(best, Charged(Charged(once, twice), PlainDistance(own, two)));
  }
  for (const Shift shift : {ShiftFENPlacementUp, ShiftFENPlacementDown}) {
    uint8_t penalty = 0;
    const std::string shifted = shift(typed, &penalty);
    best = std::min(best, Charged(penalty, PlainDistance(own, shifted)));
  }
  return best;
}

}  // namespace

size_t DecodeFENRank(const std::string& placement, size_t index, FigureCode out[8]) {
  std::memset(out, 0, 8);
  int filled = 0;
  while (filled < 8 && index < placement.size()) {
    const char c = placement[index++];
    const FigureCode code = ManCodeOf(c);
    if (code != 0) {
      out[filled++] = code;
      continue;
    }
    if (c == '/') return index;  // a short rank ends here; its missing squares stay empty
    const int empties = c - '0';
    if (empties > 0) filled = std::min(8, filled + empties);
  }
  if (index < placement.size() && placement[index] == '/') ++index;
  return index;
}

std::string ShiftFENPlacementUp(const std::string& placement, uint8_t* penalty) {
  const size_t slash = placement.find('/');
  *penalty = CountMen(placement.substr(0, slash));
  if (slash == std::string::npos) return "8";
  return placement.substr(slash + 1) + "/8";
}

std::string ShiftFENPlacementDown(const std::string& placement, uint8_t* penalty) {
  const size_t slash = placement.rfind('/');
  if (slash == std::string::npos) {
    *penalty = CountMen(placement);
    return "8";
  }
  *penalty = CountMen(placement.substr(slash + 1));
  return "8/" + placement.substr(0, slash);
}

std::string ShiftFENPlacementRight(const std::string& placement, uint8_t* penalty) {
  return ShiftEveryRank(placement, penalty, ShiftRankRight);
}

std::string ShiftFENPlacementLeft(const std::string& placement, uint8_t* penalty) {
  return ShiftEveryRank(placement, penalty, ShiftRankLeft);
}

uint8_t GetFENDistance(const TChessboard* position, const char* placement, bool withTransforms) {
  const std::string own = GetFENString(position, true);
  std::string typed = placement ? placement : "";
  typed = typed.substr(0, typed.find(' '));
  if (typed.size() > static_cast<size_t>(kFenPlacementMaxLength)) typed.resize(kFenPlacementMaxLength);
  return withTransforms ? TransformedDistance(own, typed) : PlainDistance(own, typed);
}
