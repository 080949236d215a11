/*
 * Searches a built-in list of positions in turn on a single Search object and sums the nodes and
 * microseconds spent. A position's result goes to the listener, when there is one, before the next
 * position starts. The list lives as long as the program, so the position pointer in a result
 * stays valid after the run.
 */
#include "engine/full/bench.h"

#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>

#include "engine/full/search.h"

namespace corvane::full {

namespace {

// The FENs end at the en-passant field, with no move counters. Node totals are sums over this
// list, so editing, adding or dropping an entry changes them.
const BenchPosition Positions[] = {
    {"start", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -"},
    {"open italian", "r1bqk2r/pppp1ppp/2n2n2/2b1p3/2B1P3/2NP1N2/PPP2PPP/R1BQK2R w KQkq -"},
    {"open sicilian", "r1bqkb1r/pp2pppp/2np1n2/8/3NP3/2N5/PPP2PPP/R1BQKB1R w KQkq -"},
    {"queen's gambit declined", "r2q1rk1/pp2bppp/2n1pn2/3p4/2PP4/2N1PN2/PP3PPP/R2QKB1R w KQ -"},
    {"closed french", "r1bqk2r/pp1nbppp/2n1p3/2ppP3/3P1P2/2N2N2/PPP3PP/R1BQKB1R w KQkq -"},
    {"closed king's indian", "r1bq1rk1/pppnn1bp/3p2p1/3Ppp2/2P1P3/2N2P2/PP2BBPP/R2QNRK1 w - -"},
    {"tactical, both castlings",
     "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -"},
    {"hanging pieces", "r1b1k2r/ppp2ppp/2n5/3qp3/1b1P4/2N2N2/PP2PPPP/R1BQKB1R b KQkq -"},
    {"kingside attack", "r1bq1rk1/ppp2ppp/2np1n2/2b1p1B1/2B1P3/2NP1N2/PPP2PPP/R2QK2R w KQ -"},
    {"sacrifice on f7", "rn1qkb1r/ppp2ppp/3p1n2/4p2b/2B1P3/5N1P/PPPP1PP1/RNBQK2R w KQkq -"},
    {"rook endgame", "8/5pk1/6p1/8/1R6/6P1/r4PK1/8 w - -"},
    {"pawn endgame", "8/pp3k2/2p5/3p4/3P4/2P5/PP3K2/8 w - -"},
    {"queen endgame", "6k1/5p1p/6p1/8/8/1Q4P1/5PKP/3q4 b - -"},
    {"minor piece endgame", "8/3k4/2p1b3/1p6/1P2N3/2P5/4K3/8 w - -"},
};

}  // namespace

std::span<const BenchPosition> benchPositions() { return Positions; }

BenchTotal runBench(int depth, int threads, BenchListener* listener) {
  // The search's table is its own allocation, made once before any position.
  const auto search = std::make_unique<Search>(BenchHashMiB);
  search->setThreads(threads);
  // Nothing sets this flag, so it never cuts a search short.
  const std::atomic<bool> stop{false};
  BenchTotal total;
  for (const BenchPosition& p : Positions) {
    Position pos;
    if (!pos.setFromFen(p.fen)) continue;
    // Without this, a node count would depend on the positions searched before it.
    search->newGame();
    Limits limits;
    limits.depth = depth;
    // Taken after the FEN and the clearing, so neither counts in micros.
    limits.start = SearchClock::now();
    const Result r = search->search(pos, nullptr, 0, limits, stop, nullptr);
    BenchLine line;
    line.position = &p;
    line.nodes = r.nodes;
    line.micros =
        std::chrono::duration_cast<std::chrono::microseconds>(SearchClock::now() - limits.start)
            .count();
    line.best = r.best;
    line.score = r.score;
    total.nodes += line.nodes;
    total.micros += line.micros;
    if (listener) listener->searched(line);
  }
  return total;
}

}  // namespace corvane::full
