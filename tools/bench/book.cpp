// Opening-book lookups in a book the size of a large converted one (about
// 114,000 positions): positions the book holds, taken along its own games at
// every depth, and positions it does not hold (one random move past each game,
// and the other side to move). The book is made in memory from random games, as
// corvane-book makes one from their PGN with --plies 500.
#include "engine/book/book.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "engine/book/book_builder.h"

using namespace corvane;

namespace {

constexpr int kGames = 3097;  // 113,958 positions
constexpr int kPlies = 40;
constexpr unsigned kSeed = 777;
constexpr int kProbeGames = 32;

struct Probe {
  Board board;
  int side = White;
};

struct Fixture {
  OpeningBook book;
  std::vector<Probe> held;
  std::vector<Probe> missing;
  int positions = 0;
};

const Fixture& fixture() {
  static const Fixture* made = [] {
    auto* f = new Fixture;
    BookBuilder builder;
    std::mt19937 rng(kSeed);
    for (int game = 0; game < kGames; ++game) {
      Board board;
      board.setFromFen("D");
      for (int ply = 0; ply < kPlies; ++ply) {
        MoveList legal;
        board.legalMoves(board.sideToMove, legal);
        if (legal.count == 0) break;
        const Move m = legal[static_cast<int>(rng() % static_cast<unsigned>(legal.count))];
        builder.addGameMove(board, board.sideToMove, m, ply, BookBuilder::DrawPoints);
        if (game < kProbeGames) f->held.push_back({board, board.sideToMove});
        board.makeMove(m);
        board.toggleSide();
      }
      if (game < kProbeGames) {
        f->missing.push_back({board, board.sideToMove});
        f->missing.push_back({board, opponentOf(board.sideToMove)});
      }
    }
    std::stringstream file;
    builder.write(file, BookBuilder::Options{});
    f->book.load(file);
    f->positions = f->book.positionCount();
    return f;
  }();
  return *made;
}

void lookUp(benchmark::State& state, const std::vector<Probe>& probes, bool wantHits) {
  const Fixture& f = fixture();
  for (const Probe& p : probes) {
    if (static_cast<bool>(f.book.lookup(p.board, p.side)) != wantHits) {
      state.SkipWithError("a probe's answer is not what its set is for");
      return;
    }
  }
  std::size_t at = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(f.book.lookup(probes[at].board, probes[at].side));
    at = at + 1 == probes.size() ? 0 : at + 1;
  }
  state.counters["book_positions"] = f.positions;
  state.counters["probes"] = static_cast<double>(probes.size());
}

void LookupHeld(benchmark::State& state) { lookUp(state, fixture().held, true); }
void LookupMissing(benchmark::State& state) { lookUp(state, fixture().missing, false); }

}  // namespace

BENCHMARK(LookupHeld)->Unit(benchmark::kMicrosecond);
BENCHMARK(LookupMissing)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
