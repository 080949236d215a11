// Every table of network kernels this processor runs gives exactly the
// generic results: on random rows, on the moves of random games, and in the
// bench's node count.
#include "engine/full/nnue/kernels.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <bit>
#include <cstdio>
#include <cstring>
#include <string>

#include "board/random.h"
#include "engine/full/nnue/network.h"

namespace corvane::full {
namespace {

class Kernels : public ::testing::TestWithParam<const NetKernels*> {};

INSTANTIATE_TEST_SUITE_P(Available, Kernels, ::testing::ValuesIn(availableKernels()),
                         [](const auto& info) { return std::string(info.param->name); });

struct alignas(64) Rows {
  std::int16_t row[34][NetHidden];
};

TEST_P(Kernels, RandomRowsGiveTheGenericSums) {
  const NetKernels& generic = genericKernels();
  const NetKernels& k = *GetParam();
  SplitMix random(11);
  auto rows = std::make_unique<Rows>();
  for (int trial = 0; trial < 50; ++trial) {
    // The whole 16-bit range, so that sums wrap.
    for (auto& row : rows->row)
      for (auto& v : row) v = static_cast<std::int16_t>(random.next());
    const std::int16_t *in = rows->row[0], *a = rows->row[1], *b = rows->row[2], *c = rows->row[3];
    alignas(64) std::int16_t want[NetHidden], got[NetHidden];
    const auto same = [&] { return std::memcmp(want, got, sizeof want) == 0; };
    std::memcpy(want, in, sizeof want);
    std::memcpy(got, in, sizeof got);
    generic.add(want, a);
    k.add(got, a);
    EXPECT_TRUE(same()) << "add";
    generic.subtract(want, b);
    k.subtract(got, b);
    EXPECT_TRUE(same()) << "subtract";
    generic.move(in, want, a, b);
    k.move(in, got, a, b);
    EXPECT_TRUE(same()) << "move";
    generic.capture(in, want, a, b, c);
    k.capture(in, got, a, b, c);
    EXPECT_TRUE(same()) << "capture";
    const std::int16_t* list[32];
    const int count = trial % 33;
    for (int i = 0; i < count; ++i) list[i] = rows->row[2 + i];
    generic.refresh(want, in, list, count);
    k.refresh(got, in, list, count);
    EXPECT_TRUE(same()) << "refresh of " << count;
    // The output: sums below zero, within and above the clip, weights of every size.
    std::int16_t own[NetHidden], other[NetHidden];
    float weights[2 * NetHidden];
    for (int j = 0; j < NetHidden; ++j) {
      own[j] = static_cast<std::int16_t>(random.below(700) - 200);
      other[j] = static_cast<std::int16_t>(random.below(700) - 200);
    }
    for (float& w : weights)
      w = static_cast<float>((random.fraction() - 0.5) * std::ldexp(1.0, random.below(20) - 10));
    EXPECT_EQ(std::bit_cast<std::uint32_t>(generic.output(own, other, weights)),
              std::bit_cast<std::uint32_t>(k.output(own, other, weights)));
  }
}

TEST_P(Kernels, GamesGiveTheGenericSumsAndScores) {
  const Network generic(embeddedNetwork(), genericKernels()), net(embeddedNetwork(), *GetParam());
  SplitMix random(3);
  for (const char* fen : {"rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
                          "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1"}) {
    for (int game = 0; game < 10; ++game) {
      Position pos;
      ASSERT_TRUE(pos.setFromFen(fen));
      Accumulator want, got;
      generic.refresh(pos, want);
      net.refresh(pos, got);
      for (int ply = 0; ply < 80; ++ply) {
        ASSERT_EQ(std::memcmp(&want, &got, sizeof want), 0) << fen << " ply " << ply;
        ASSERT_EQ(generic.evaluate(want, pos), net.evaluate(got, pos)) << fen << " ply " << ply;
        MoveList list;
        pos.generateLegal(list);
        if (list.count == 0) break;
        Position next;
        pos.play(list.moves[random.below(list.count)], next);
        Accumulator wantNext, gotNext;
        generic.update(pos, want, next, wantNext);
        net.update(pos, got, next, gotNext);
        pos = next;
        want = wantNext;
        got = gotNext;
      }
    }
  }
}

// Sums kept lazily along a search-like walk (moves and null moves down,
// steps back up, evaluations here and there) equal the sums computed afresh,
// through castling, en passant, promotions and kings crossing the middle.
TEST_P(Kernels, LazySumsEqualFreshOnesAlongSearchLikeWalks) {
  const Network net(embeddedNetwork(), *GetParam()), fresh(embeddedNetwork(), genericKernels());
  constexpr int Deepest = 24;
  LazyAccumulators<Deepest + 1> lazy;
  Position line[Deepest + 1];
  SplitMix random(17);
  int kinds[4] = {}, kingMoves = 0, checked = 0;
  for (const char* fen : {"r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1",
                          "r3k2r/Pppp1ppp/1b3nbN/nP6/BBP1P3/q4N2/Pp1P2PP/R2Q1RK1 w kq - 0 1",
                          "n1n5/PPPk4/8/8/8/8/4Kppp/5N1N b - - 0 1",
                          "rnbqkbnr/ppp1p1pp/8/3pPp2/8/8/PPPP1PPP/RNBQKBNR w KQkq f6 0 3"}) {
    ASSERT_TRUE(line[0].setFromFen(fen));
    lazy.reset(net, line[0]);
    int ply = 0;
    for (int step = 0; step < 3000; ++step) {
      const int action = random.below(10);
      if (action < 3 && ply > 0) {
        --ply;
      } else if (action < 5) {
        Accumulator want;
        fresh.refresh(line[ply], want);
        ASSERT_EQ(std::memcmp(&lazy.at(net, line, ply), &want, sizeof want), 0) << fen;
        ++checked;
      } else if (ply < Deepest) {
        MoveList list;
        line[ply].generateLegal(list);
        if (action == 5 && !line[ply].inCheck()) {
          line[ply].playNull(line[ply + 1]);
        } else if (list.count > 0) {
          Move m = list.moves[random.below(list.count)];
          // Half the moves are captures when there are any, as in a quiescence search.
          for (int i = 0; i < list.count && action >= 8; ++i)
            if (line[ply].isTactical(list.moves[i])) m = list.moves[i];
          ++kinds[m.kind()];
          kingMoves += typeOfPiece(line[ply].movedPiece(m)) == King;
          line[ply].play(m, line[ply + 1]);
        } else {
          continue;
        }
        lazy.stale(++ply);
      }
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_GT(kinds[PromotionMove], 0);
  EXPECT_GT(kinds[EnPassantMove], 0);
  EXPECT_GT(kinds[CastlingMove], 0);
  EXPECT_GT(kingMoves, 0);
}

std::string output(const std::string& command) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return text;
  char buffer[512];
  while (fgets(buffer, sizeof buffer, pipe)) text += buffer;
  pclose(pipe);
  return text;
}

std::string line(const std::string& text, const std::string& start) {
  const std::size_t at = text.find(start);
  return at == std::string::npos ? "" : text.substr(at, text.find('\n', at) - at);
}

// The bench counts the same nodes whichever table runs, says which runs, and
// an unknown or unavailable choice falls back to the fastest with a word why.
TEST(KernelChoice, TheBenchCountsTheSameNodesOnEveryTable) {
  const std::string bench = std::string(CORVANE_BENCH_TOOL) + " --full 9";
  const std::string fastest = output(bench);
  ASSERT_NE(line(fastest, "total nodes"), "") << fastest;
  EXPECT_NE(fastest.find(std::string("network kernels ") + netKernels().name + "\n"),
            std::string::npos)
      << fastest;
  for (const NetKernels* k : availableKernels()) {
    const std::string forced = output("CORVANE_KERNELS=" + std::string(k->name) + " " + bench);
    EXPECT_NE(forced.find(std::string("network kernels ") + k->name + " (CORVANE_KERNELS)\n"),
              std::string::npos)
        << forced;
    EXPECT_EQ(line(forced, "total nodes"), line(fastest, "total nodes")) << k->name;
  }
  const std::string unknown = output("CORVANE_KERNELS=sse9 " + bench);
  EXPECT_NE(unknown.find(std::string("network kernels ") + availableKernels().back()->name +
                         " (CORVANE_KERNELS=sse9: not generic, avx2 or avx512)\n"),
            std::string::npos)
      << unknown;
}

}  // namespace
}  // namespace corvane::full
