// Speed of the legal-move generator: perft nodes per second on standard positions.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_positions.h"
#include "engine/position/chessboard.h"
#include "engine/position/perft.h"
#include "engine/position/search_context.h"

namespace {

void RunPerft(benchmark::State& state, const char* fen, int depth) {
  TContextBoard root = NewContextBoard();
  SetUpBenchRoot(root.get(), fen, 2 * depth + 1);
  uint64_t nodes = 0;
  for (auto _ : state) {
    nodes += Perft(root.get(), depth);
  }
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes), benchmark::Counter::kIsRate);
}

void BM_PerftInitial(benchmark::State& state) {
  RunPerft(state, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 4);
}
void BM_PerftKiwipete(benchmark::State& state) {
  RunPerft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 3);
}
void BM_PerftEndgame(benchmark::State& state) { RunPerft(state, "8/2p5/3p4/KP5r/1R3p1k/8/4P1P1/8 w - - 0 1", 5); }

BENCHMARK(BM_PerftInitial)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftKiwipete)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PerftEndgame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
