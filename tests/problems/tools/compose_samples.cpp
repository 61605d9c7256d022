// Searches random sparse positions for sample problems: direct mates in
// exactly n with one key, and selfmates in exactly n with one key.
// A test-support program, not part of the test run. Build from the source root:
//   g++ -std=c++20 -O2 -pthread -I. tests/problems/tools/compose_samples.cpp tests/support/oracle.cpp
// Run: compose_samples <mate|self> <n> <count> <seed> [threads]
// Prints "#n|s#n <fen> <key> <quiet|check|capture>" for each find. Chosen
// finds go to sample_picks.txt; write_sample_file.py turns that list into
// the shipped sample_problems.cp, and the sample-collection tests check
// every answer again with the oracle.
#include "tests/support/oracle.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

using namespace oracle;

namespace {

// Proven bounds per position: mate in trueAt or more holds, in falseAt or fewer not.
struct Bounds {
  int trueAt = 1000;
  int falseAt = 0;
};

class FastSolver {
 public:
  bool Mates(const Position& pos, int n) {
    if (n <= 0) return false;
    std::string key = ToFen(pos);
    Bounds& b = mateTable_[key];
    if (n >= b.trueAt) return true;
    if (n <= b.falseAt) return false;
    bool result = MatesUncached(pos, n);
    Bounds& after = mateTable_[key];
    if (result) after.trueAt = std::min(after.trueAt, n);
    else after.falseAt = std::max(after.falseAt, n);
    return result;
  }

  bool DefenderLost(const Position& pos, int movesLeft) {
    std::vector<Move> defences = LegalMoves(pos);
    if (defences.empty()) return InCheck(pos);
    if (movesLeft == 0) return false;
    for (const Move& d : defences)
      if (!Mates(Play(pos, d), movesLeft)) return false;
    return true;
  }

  std::vector<Move> Keys(const Position& pos, int n) {
    std::vector<Move> keys;
    for (const Move& m : LegalMoves(pos))
      if (DefenderLost(Play(pos, m), n - 1)) keys.push_back(m);
    return keys;
  }

  // Selfmate: the side to move forces the other side to mate it.
  bool Selfmates(const Position& pos, int n) {
    if (n <= 0) return false;
    std::string key = ToFen(pos);
    Bounds& b = selfTable_[key];
    if (n >= b.trueAt) return true;
    if (n <= b.falseAt) return false;
    bool result = false;
    for (const Move& m : LegalMoves(pos))
      if (DefenderMustMate(Play(pos, m), n)) {
        result = true;
        break;
      }
    Bounds& after = selfTable_[key];
    if (result) after.trueAt = std::min(after.trueAt, n);
    else after.falseAt = std::max(after.falseAt, n);
    return result;
  }

  bool DefenderMustMate(const Position& pos, int repliesLeft) {
    std::vector<Move> replies = LegalMoves(pos);
    if (replies.empty()) return false;
    for (const Move& r : replies) {
      Position next = Play(pos, r);
      if (IsCheckmate(next)) continue;
      if (repliesLeft <= 1 || !Selfmates(next, repliesLeft - 1)) return false;
    }
    return true;
  }

  std::vector<Move> SelfKeys(const Position& pos, int n) {
    std::vector<Move> keys;
    for (const Move& m : LegalMoves(pos))
      if (DefenderMustMate(Play(pos, m), n)) keys.push_back(m);
    return keys;
  }

  void Clear() {
    mateTable_.clear();
    selfTable_.clear();
  }

 private:
  bool MatesUncached(const Position& pos, int n) {
    std::vector<Move> moves = LegalMoves(pos);
    if (n == 1) {
      for (const Move& m : moves)
        if (IsCheckmate(Play(pos, m))) return true;
      return false;
    }
    // Checks first: they find most mates soonest.
    std::vector<Position> quiet;
    for (const Move& m : moves) {
      Position next = Play(pos, m);
      if (!InCheck(next)) {
        quiet.push_back(next);
        continue;
      }
      if (DefenderLost(next, n - 1)) return true;
    }
    for (const Position& next : quiet)
      if (DefenderLost(next, n - 1)) return true;
    return false;
  }

  std::unordered_map<std::string, Bounds> mateTable_;
  std::unordered_map<std::string, Bounds> selfTable_;
};

int Sq(int file, int rank) { return file + 8 * rank; }
int Distance(int a, int b) { return std::max(std::abs(a % 8 - b % 8), std::abs(a / 8 - b / 8)); }
bool LightSquare(int sq) { return (sq % 8 + sq / 8) % 2 == 1; }

struct Generator {
  std::mt19937 rng;
  bool selfmate;
  int n;

  explicit Generator(unsigned seed, bool self, int moves) : rng(seed), selfmate(self), n(moves) {}

  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

  int FreeSquare(const Position& pos, int minRank, int maxRank) {
    for (;;) {
      int sq = Sq(Rand(0, 7), Rand(minRank, maxRank));
      if (pos.board[sq] == '.') return sq;
    }
  }

  // Castling stays out of the samples: no king with a rook on its home corners.
  bool CastlingLooksPossible(const Position& pos) {
    return (pos.board[4] == 'K' && (pos.board[0] == 'R' || pos.board[7] == 'R')) ||
           (pos.board[60] == 'k' && (pos.board[56] == 'r' || pos.board[63] == 'r'));
  }

  bool BishopsPlausible(const Position& pos, char bishop) {
    int light = 0, dark = 0;
    for (int sq = 0; sq < 64; ++sq)
      if (pos.board[sq] == bishop) ++(LightSquare(sq) ? light : dark);
    return light <= 1 && dark <= 1;
  }

  Position Random() {
    for (;;) {
      Position pos;
      int edgeBias = Rand(0, 3);
      int bk = edgeBias == 0 ? Sq(Rand(0, 7), Rand(0, 7)) : Sq(Rand(0, 7), Rand(4, 7));
      if (!selfmate && edgeBias >= 2) bk = Sq(Rand(0, 7), 7 - Rand(0, 1));
      pos.board[bk] = 'k';
      int wk = selfmate ? Sq(Rand(0, 1) * 7, Rand(0, 7)) : FreeSquare(pos, 0, 7);
      if (selfmate && Rand(0, 1)) wk = Sq(Rand(0, 7), Rand(0, 1) * 7);
      if (pos.board[wk] != '.') continue;
      if (Distance(wk, bk) < 2) continue;
      pos.board[wk] = 'K';
      const char* whitePool = "QRRBBNN";
      int whitePieces = selfmate ? Rand(2, 4) : Rand(1, 3);
      int blackPieces = selfmate ? Rand(0, 1) : Rand(0, 3);
      // Drawn without replacement: at most the men of a game's first array.
      std::string pool = whitePool;
      for (int i = 0; i < whitePieces; ++i) {
        size_t pick = size_t(Rand(0, int(pool.size()) - 1));
        pos.board[FreeSquare(pos, 0, 7)] = pool[pick];
        pool.erase(pick, 1);
      }
      for (int i = 0, c = Rand(0, selfmate ? 3 : 3); i < c; ++i) pos.board[FreeSquare(pos, 1, 6)] = 'P';
      std::string blackPool = "rbnnbrq";
      if (selfmate) {
        char heavy = Rand(0, 1) ? 'q' : 'r';
        pos.board[FreeSquare(pos, 0, 7)] = heavy;
        blackPool.erase(blackPool.find(heavy), 1);
      }
      for (int i = 0; i < blackPieces; ++i) {
        size_t pick = size_t(Rand(0, int(blackPool.size()) - 1));
        pos.board[FreeSquare(pos, 0, 7)] = blackPool[pick];
        blackPool.erase(pick, 1);
      }
      for (int i = 0, c = Rand(0, 4); i < c; ++i) pos.board[FreeSquare(pos, 1, 6)] = 'p';
      if (CastlingLooksPossible(pos) || !BishopsPlausible(pos, 'B') || !BishopsPlausible(pos, 'b')) continue;
      if (IsAttacked(pos, bk, true) || IsAttacked(pos, wk, false)) continue;
      return pos;
    }
  }
};

const char* KeyKind(const Position& pos, const Move& key) {
  if (InCheck(Play(pos, key))) return "check";
  if (pos.board[key.to] != '.') return "capture";
  return "quiet";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: compose_samples <mate|self> <n> <count> <seed> [threads]\n");
    return 2;
  }
  bool self = std::string(argv[1]) == "self";
  int n = std::atoi(argv[2]);
  int wanted = std::atoi(argv[3]);
  unsigned seed = unsigned(std::atoi(argv[4]));
  int threads = argc > 5 ? std::atoi(argv[5]) : 1;
  std::atomic<int> found{0};
  std::mutex out;
  auto work = [&](unsigned threadSeed) {
    Generator gen(threadSeed, self, n);
    FastSolver solver;
    while (found < wanted) {
      Position pos = gen.Random();
      solver.Clear();
      std::vector<Move> keys;
      if (self) {
        if (n > 1 && solver.Selfmates(pos, n - 1)) continue;
        keys = solver.SelfKeys(pos, n);
      } else {
        if (n > 1 && solver.Mates(pos, n - 1)) continue;
        if (!solver.Mates(pos, n)) continue;
        keys = solver.Keys(pos, n);
      }
      if (keys.size() != 1) continue;
      std::lock_guard<std::mutex> lock(out);
      if (found >= wanted) break;
      ++found;
      std::printf("%s%d %s %s %s\n", self ? "s#" : "#", n, ToFen(pos).c_str(), MoveText(keys[0]).c_str(),
                  KeyKind(pos, keys[0]));
      std::fflush(stdout);
    }
  };
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t) pool.emplace_back(work, seed * 1000 + unsigned(t));
  for (std::thread& t : pool) t.join();
  return 0;
}
