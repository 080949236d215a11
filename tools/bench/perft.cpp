// Leaf nodes per second of the game's own generate/make/check/unmake code,
// single thread: start position depth 6, second test position depth 5.
#include "board/perft.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "board/board.h"

namespace {

void runPerft(benchmark::State& state, const char* fen, int depth) {
  auto board = std::make_unique<corvane::Board>();
  if (board->setFromFen(fen) != corvane::FenOk) {
    state.SkipWithError("bad FEN");
    return;
  }
  std::uint64_t nodes = 0;
  for (auto _ : state) {
    nodes = corvane::perft(*board, board->sideToMove, depth);
    benchmark::DoNotOptimize(nodes);
  }
  state.counters["leaves"] = static_cast<double>(nodes);
  state.counters["leaves/s"] = benchmark::Counter(static_cast<double>(nodes) * state.iterations(),
                                                  benchmark::Counter::kIsRate);
}

void StartPositionDepth6(benchmark::State& state) { runPerft(state, "D", 6); }
void SecondPositionDepth5(benchmark::State& state) {
  runPerft(state, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 5);
}

}  // namespace

BENCHMARK(StartPositionDepth6)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);
BENCHMARK(SecondPositionDepth5)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3);

BENCHMARK_MAIN();
