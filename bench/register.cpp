// Speed of the temporary register: look-ups and insertions per second, on one
// thread and on 16 sharing the register, with positions reached by play.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "bench/bench_positions.h"
#include "engine/position/board_moves.h"
#include "engine/position/chessboard.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"
#include "storage/registers/temporary_register.h"

namespace {

// Every position of the legal move tree down to `depth` plies.
void Walk(TChessboard* position, int depth, std::vector<TChessboard>* out) {
  TChessboard copy(false);
  std::memcpy(copy.m_aBoard, position->m_aBoard, 64);
  copy.m_cPass = 1;
  out->push_back(copy);
  if (depth == 0) return;
  TMoveList moves;
  ListLegalMoves(position, &moves);
  for (TChessMove move : moves) {
    TChessboard* next = CopyToNextPly(position);
    const uint8_t made = position->IsWhiteToMove() ? MakeWhiteMoveOnGuiBoard(next, move)
                                                   : MakeBlackMoveOnGuiBoard(next, move, 0);
    if (made != 0) Walk(next, depth - 1, out);
  }
}

const std::vector<TChessboard>& PlayedPositions() {
  static std::vector<TChessboard> positions;
  static std::once_flag once;
  std::call_once(once, [] {
    const char* fens[] = {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w",
                          "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w", "r5k1/5ppp/8/8/8/8/5PPP/3R2K1 w",
                          "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w"};
    for (const char* fen : fens) {
      TContextBoard root = NewContextBoard();
      SetUpBenchRoot(root.get(), fen, 11);
      Walk(root.get(), 3, &positions);
    }
  });
  return positions;
}

uint16_t DepthOf(size_t index) { return static_cast<uint16_t>(5 + 2 * (index % 8)); }

std::unique_ptr<TAggregatedTemporaryChessboardRegister> NewRegister() {
  auto reg = std::make_unique<TAggregatedTemporaryChessboardRegister>();
  reg->SetBucketCount(524288, true);
  return reg;
}

// A register holding every played position (a mate at its depth).
TAggregatedTemporaryChessboardRegister* FilledRegister() {
  static std::unique_ptr<TAggregatedTemporaryChessboardRegister> reg;
  static std::once_flag once;
  std::call_once(once, [] {
    reg = NewRegister();
    const std::vector<TChessboard>& positions = PlayedPositions();
    for (size_t i = 0; i < positions.size(); ++i) reg->Insert(DepthOf(i), &positions[i], true);
  });
  return reg.get();
}

void BM_RegisterLookUp(benchmark::State& state) {
  const std::vector<TChessboard>& positions = PlayedPositions();
  TAggregatedTemporaryChessboardRegister* reg = FilledRegister();
  size_t i = static_cast<size_t>(state.thread_index()) * 7919 % positions.size();
  uint64_t found = 0;
  for (auto _ : state) {
    found += FindMateInfo(reg, DepthOf(i), &positions[i], 0, 0) == REGISTER_MATE;
    if (++i == positions.size()) i = 0;
  }
  benchmark::DoNotOptimize(found);
  state.counters["lookups/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Insertions into a register that starts empty: new entries first, then updates.
void BM_RegisterInsert(benchmark::State& state) {
  static std::unique_ptr<TAggregatedTemporaryChessboardRegister> reg;
  if (state.thread_index() == 0) reg = NewRegister();
  const std::vector<TChessboard>& positions = PlayedPositions();
  const size_t threads = static_cast<size_t>(state.threads());
  size_t i = static_cast<size_t>(state.thread_index());
  for (auto _ : state) {
    InsertRespectingCapacity(reg.get(), DepthOf(i), &positions[i], true);
    i += threads;
    if (i >= positions.size()) i = static_cast<size_t>(state.thread_index());
  }
  state.counters["inserts/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["positions"] = static_cast<double>(positions.size());
}

BENCHMARK(BM_RegisterLookUp)->Threads(1)->UseRealTime();
BENCHMARK(BM_RegisterLookUp)->Threads(16)->UseRealTime();
BENCHMARK(BM_RegisterInsert)->Threads(1)->UseRealTime();
BENCHMARK(BM_RegisterInsert)->Threads(16)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
