// Perft nodes (leaves) per second, single thread, start position depth 6 and
// second test position depth 5: MakeUnmake runs the game's own
// generate/make/check/unmake code at every leaf, Bulk the perft generator that
// counts the last ply from move sets.
#include "perft/perft.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "board/board.h"

namespace {

using corvane::PerftMode;

void runPerft(benchmark::State& state, const char* fen, int depth, PerftMode mode) {
  auto board = std::make_unique<corvane::Board>();
  if (board->setFromFen(fen) != corvane::FenOk) {
    state.SkipWithError("bad FEN");
    return;
  }
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    nodes = corvane::perft(*board, board->sideToMove, depth, mode);
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["nodes"] = static_cast<double>(nodes);
  state.counters["nodes/s"] = benchmark::Counter(static_cast<double>(nodes) * state.iterations(),
                                                 benchmark::Counter::kIsRate);
}

constexpr const char* Kiwipete =
    "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1";

void StartPositionDepth6MakeUnmake(benchmark::State& state) {
  runPerft(state, "D", 6, PerftMode::MakeUnmake);
}
void SecondPositionDepth5MakeUnmake(benchmark::State& state) {
  runPerft(state, Kiwipete, 5, PerftMode::MakeUnmake);
}
void StartPositionDepth6Bulk(benchmark::State& state) { runPerft(state, "D", 6, PerftMode::Bulk); }
void SecondPositionDepth5Bulk(benchmark::State& state) {
  runPerft(state, Kiwipete, 5, PerftMode::Bulk);
}

}  // namespace

BENCHMARK(StartPositionDepth6MakeUnmake)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(SecondPositionDepth5MakeUnmake)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);
BENCHMARK(StartPositionDepth6Bulk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(SecondPositionDepth5Bulk)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
