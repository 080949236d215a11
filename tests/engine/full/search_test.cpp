/*
 * Runs the full search on fixed and random positions and checks its results: mate and draw scores,
 * reported lines, node counts, stopping and threads. Most tests build a position with positionOf
 * and pass it to searchTo, which limits the search by depth alone; those that need a node budget,
 * a raised stop flag or several threads call Search::search themselves. Where node counts are
 * compared, each search starts from a new object or after newGame, so that nothing an earlier
 * search left behind can change the count.
 */
#include "engine/full/search.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <vector>

namespace corvane::full {
namespace {

// Copies the moves of each iteration out of info.pv while the callback runs, so lines can be
// replayed once the search has returned. The entries of infos and lines share their index.
struct Collector : Reporter {
  std::vector<Info> infos;
  std::vector<std::vector<Move>> lines;
  void iteration(const Info& info) override {
    infos.push_back(info);
    lines.emplace_back(info.pv, info.pv + info.pvLength);
  }
};

// Uses EXPECT because gtest's ASSERT macros need a function returning void. A bad FEN therefore
// fails the test, but the caller still gets a position and carries on.
Position positionOf(const char* fen) {
  Position pos;
  EXPECT_TRUE(pos.setFromFen(fen)) << fen;
  return pos;
}

// The stop flag is never raised here, so the depth limit ends the search. History holds the keys
// of the game's earlier positions, oldest first, without the key of pos itself.
Result searchTo(Search& search, const Position& pos, int depth, Reporter* reporter = nullptr,
                const std::vector<Key>& history = {}) {
  Limits limits;
  limits.depth = depth;
  const std::atomic<bool> stop{false};
  return search.search(pos, history.data(), static_cast<int>(history.size()), limits, stop,
                       reporter);
}

// The low three bits are the file and the rest the rank: 28 gives 28 & 7 = 4, 'e', and 28 >> 3 =
// 3, '4', so e4.
std::string squareName(int s) {
  return {static_cast<char>('a' + (s & 7)), static_cast<char>('1' + (s >> 3))};
}
// Leaves out the promotion piece, so promotions of one pawn on the same square share a name.
std::string moveName(Move m) { return squareName(m.from()) + squareName(m.to()); }

TEST(Search, MatesAreFoundAndPreferredWithTheirDistance) {
  struct Case {
    const char* fen;
    int mateIn;  // moves; negative when the side to move is mated
    // Null leaves the move unchecked, and only the distance counts.
    const char* move;
  };
  const Case cases[] = {
      {"6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1", 1, "d1d8"},
      {"r1bqkb1r/pppp1ppp/2n2n2/4p2Q/2B1P3/8/PPPP1PPP/RNB1K1NR w KQkq - 4 4", 1, "h5f7"},
      {"6rk/6pp/8/6N1/8/8/8/6K1 w - - 0 1", 1, "g5f7"},
      {"7k/8/8/8/8/8/R7/1R4K1 w - - 0 1", 2, nullptr},
      {"1k6/8/2K5/8/8/8/8/7R w - - 0 1", 2, "h1a1"},
      {"r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1", 3, "f6a6"},
      {"8/8/8/8/8/8/k7/4KQ2 w - - 0 1", 4, nullptr},
      {"8/8/3k4/8/8/8/8/R3K2R w - - 0 1", 5, nullptr},
      {"k7/8/2K5/1Q6/8/8/8/8 b - - 0 1", -1, "a8a7"},
      {"6k1/8/8/8/8/8/5PPP/3QR1K1 b - - 10 40", -3, nullptr},
  };
  for (const Case& c : cases) {
    // A new Search for each case keeps one position's results from helping the next.
    Search search(4);
    // The depth grows with the distance and leaves a wide margin: a mate in 3 takes 5 plies and is
    // searched to 4 * 3 + 10 = 22.
    const Result r = searchTo(search, positionOf(c.fen), 4 * std::abs(c.mateIn) + 10);
    ASSERT_TRUE(isMateScore(r.score)) << c.fen << " score " << r.score;
    EXPECT_EQ(mateDistance(r.score), c.mateIn) << c.fen;
    if (c.move) {
      EXPECT_EQ(moveName(r.best), c.move) << c.fen;
    }
  }
}

// One Search serves all four positions. The last two differ only in their halfmove count, so the
// draw found at 99 must not be carried over to the position with the fresh count.
TEST(Search, StalemateAndDrawsAreScoredAsDraws) {
  Search search(4);
  // Stalemated at the root: no move, no check.
  EXPECT_EQ(searchTo(search, positionOf("k7/8/1QK5/8/8/8/8/8 b - - 0 1"), 4).score, DrawScore);
  // The only capture leaves a lone knight: a draw whatever else happens.
  EXPECT_EQ(searchTo(search, positionOf("8/8/4k3/8/8/3nK3/8/8 w - - 0 1"), 6).score, DrawScore);
  // A halfmove count at 99 and no mate in one: a rook up is a draw.
  EXPECT_EQ(searchTo(search, positionOf("8/8/4k3/8/8/8/1R6/4K3 w - - 99 80"), 4).score, DrawScore);
  // The same position with a fresh count is a clear win.
  EXPECT_GT(searchTo(search, positionOf("8/8/4k3/8/8/8/1R6/4K3 w - - 0 80"), 4).score, 300);
}

TEST(Search, ARepetitionOfTheGamesPositionIsADraw) {
  // Black is a queen and a rook down; Kh8 returns to a position the game has
  // had before, which the search must take as a draw.
  const Position pos = positionOf("6k1/8/8/8/8/8/5PPP/3QR1K1 b - - 10 40");
  MoveList legal;
  pos.generateLegal(legal);
  // Stays none if g8h8 is not among the legal moves, which the ASSERT after the loop catches.
  Move toCorner;
  for (int i = 0; i < legal.count; ++i) {
    if (moveName(legal.moves[i]) == "g8h8") toCorner = legal.moves[i];
  }
  ASSERT_FALSE(toCorner.isNone());
  Position corner;
  pos.play(toCorner, corner);
  Search search(4);
  // Without a history Black is simply lost, which shows that the draw below comes from the
  // repetition alone.
  EXPECT_LT(searchTo(search, pos, 6).score, -1000);
  // Four plies back from the position after Kh8: index 1 of four earlier keys.
  const std::vector<Key> history = {1, corner.key(), 2, 3};
  // The same position was just searched as lost; its results must be gone before the search with a
  // history.
  search.newGame();
  const Result drawn = searchTo(search, pos, 6, nullptr, history);
  EXPECT_EQ(drawn.score, DrawScore);
  EXPECT_EQ(drawn.best, toCorner);
}

TEST(Search, TableMateScoresAreRelativeToTheNode) {
  for (int ply : {0, 3, 17}) {
    for (int score : {mateIn(5), matedIn(8), 123, -50, DrawScore}) {
      const int stored = TranspositionTable::toStored(score, ply);
      EXPECT_EQ(TranspositionTable::fromStored(stored, ply), score);
    }
  }
  // A mate 5 plies from a node 3 plies deep is a mate in 8 plies from the root.
  EXPECT_EQ(TranspositionTable::fromStored(TranspositionTable::toStored(mateIn(8), 3), 0),
            mateIn(5));
  TranspositionTable tt(1);
  const Key key = 0x123456789ABCDEFULL;
  // The node is at ply 4, so a mate 9 plies from the root is 5 plies from the node. The 40 is the
  // evaluation and the 7 the depth.
  tt.store(key, 4, Move::make(12, 28), mateIn(9), 40, 7, ExactBound);
  TTHit hit;
  ASSERT_TRUE(tt.probe(key, 2, hit));
  // Read at ply 2, the mate 5 plies from the node is 2 + 5 = 7 plies from the root.
  EXPECT_EQ(hit.score, mateIn(7));
  EXPECT_EQ(hit.depth, 7);
  EXPECT_EQ(hit.eval, 40);
  EXPECT_EQ(hit.bound, ExactBound);
  EXPECT_EQ(hit.move, Move::make(12, 28));
  // A key that differs in a single bit must miss.
  EXPECT_FALSE(tt.probe(key ^ 0x10000, 2, hit));
}

TEST(Search, EveryReportedLineIsLegalFromRandomPositions) {
  // The standard fixes the output of mt19937 for a given seed, so every run plays the same games.
  std::mt19937 random(11);
  for (int game = 0; game < 12; ++game) {
    Position pos = positionOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
    // Between 6 and 35 plies, fewer if the game ends first.
    const int plies = 6 + static_cast<int>(random() % 30);
    for (int i = 0; i < plies; ++i) {
      MoveList legal;
      pos.generateLegal(legal);
      if (legal.count == 0) break;
      Position next;
      pos.play(legal.moves[random() % legal.count], next);
      pos = next;
    }
    MoveList rootLegal;
    pos.generateLegal(rootLegal);
    // Mate or stalemate on the board: there is no move to report and no line to check.
    if (rootLegal.count == 0) continue;
    Search search(4);
    Collector collector;
    const Result r = searchTo(search, pos, 7, &collector);
    ASSERT_FALSE(collector.lines.empty());
    // The move returned must be the one that opens the last reported line.
    EXPECT_EQ(collector.lines.back().front(), r.best);
    for (const auto& line : collector.lines) {
      // Each line is replayed from the root, and a move is looked up among the legal ones before
      // it is played.
      Position p = pos;
      for (Move m : line) {
        MoveList legal;
        p.generateLegal(legal);
        bool found = false;
        for (int k = 0; k < legal.count; ++k) found |= legal.moves[k] == m;
        ASSERT_TRUE(found) << "illegal move " << moveName(m) << " in a line";
        Position next;
        p.play(m, next);
        p = next;
      }
    }
  }
}

TEST(Search, SameSearchTwiceGivesTheSameMoveAndNodes) {
  const Position pos =
      positionOf("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
  Search a(8), b(8);
  const Result first = searchTo(a, pos, 8);
  const Result second = searchTo(b, pos, 8);
  EXPECT_EQ(first.best, second.best);
  EXPECT_EQ(first.nodes, second.nodes);
  // After newGame a used Search must count the same nodes as a newly built one.
  a.newGame();
  EXPECT_EQ(searchTo(a, pos, 8).nodes, first.nodes);
}

TEST(Search, TacticsWithinANodeBudget) {
  struct Case {
    const char* fen;
    const char* best;
  };
  const Case cases[] = {
      // Win at chess 1, 2 and others: sacrifices and forks.
      {"2rr3k/pp3pp1/1nnqbN1p/3pN3/2pP4/2P3Q1/PPB4P/R4RK1 w - - 0 1", "g3g6"},
      {"5rk1/1ppb3p/p1pb4/6q1/3P1p1r/2P1R2P/PP1BQ1P1/5RKN w - - 0 1", "e3g3"},
      {"r1bq2rk/pp3pbp/2p1p1pQ/7P/3P4/2PB1N2/PP3PPR/2KR4 w - - 0 1", "h6h7"},
      {"5k2/6pp/p1qN4/1p1p4/3P4/2PKP2Q/PP3r2/3R4 b - - 0 1", "c6c4"},
  };
  for (const Case& c : cases) {
    Search search(16);
    Limits limits;
    // A budget in nodes rather than time keeps the result independent of the machine's speed.
    limits.nodes = 3000000;
    const std::atomic<bool> stop{false};
    const Result r = search.search(positionOf(c.fen), nullptr, 0, limits, stop, nullptr);
    EXPECT_EQ(moveName(r.best), c.best) << c.fen;
  }
}

TEST(Search, StopEndsASearchWithALegalMove) {
  Search search(4);
  Limits limits;
  // The flag is up before the search begins, yet depth 1 must still be completed so that there is
  // a move to return.
  const std::atomic<bool> stop{true};
  const Position pos = positionOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  const Result r = search.search(pos, nullptr, 0, limits, stop, nullptr);
  EXPECT_FALSE(r.best.isNone());
  EXPECT_EQ(r.depth, 1);
}

}  // namespace
}  // namespace corvane::full

namespace corvane::full {
namespace {

// Thread timing can change the tree, so no node counts are compared here: the forced mate must be
// exact, the other position needs only a legal move.
TEST(FullSearchThreads, SeveralThreadsShareTheWorkAndAgreeOnForcedLines) {
  for (int threads : {2, 4, 8}) {
    SCOPED_TRACE(threads);
    Search search(8);
    search.setThreads(threads);
    EXPECT_EQ(search.threads(), threads);
    Limits limits;
    limits.depth = 12;
    const std::atomic<bool> stop{false};
    const Result mate = search.search(positionOf("r5rk/5p1p/5R2/4B3/8/8/7P/7K w - - 0 1"), nullptr,
                                      0, limits, stop, nullptr);
    EXPECT_EQ(mateDistance(mate.score), 3);
    EXPECT_EQ(moveName(mate.best), "f6a6");
    limits.depth = 8;
    const Position pos =
        positionOf("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1");
    const Result r = search.search(pos, nullptr, 0, limits, stop, nullptr);
    MoveList legal;
    pos.generateLegal(legal);
    bool found = false;
    for (int i = 0; i < legal.count; ++i) found |= legal.moves[i] == r.best;
    EXPECT_TRUE(found);
    // The depth may pass the limit of 8 but not fall short of it.
    EXPECT_GE(r.depth, 8);
  }
  // Back to one thread: the search is the single-threaded one again.
  Search one(8), resized(8);
  // Going up to four threads and back must leave no trace in the node count.
  resized.setThreads(4);
  resized.setThreads(1);
  const Position start = positionOf("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1");
  EXPECT_EQ(searchTo(one, start, 9).nodes, searchTo(resized, start, 9).nodes);
}

}  // namespace
}  // namespace corvane::full
