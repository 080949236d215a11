/*
 * Checks the path from traced positions to a new weight table. Traces of feature counts and game
 * results go into a TuneSet, AdamTuner adjusts a vector of doubles until the logistic of the
 * evaluation fits those results, and roundedWeights turns the vector back into scores. One test
 * fits made-up data with a known answer, another compares the tuner's evaluation with
 * FullEvaluator on real positions. The rest cover the text at both ends: the weights source that
 * is written and parsed, and the training lines that are read.
 */
#include "engine/full_tuner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/full_position.h"

namespace corvane::full {
namespace {

// These index the flattened weight vector, and so the trace counts too: the macro gives the place
// where a member starts, and the piece selects the entry within material.
constexpr int KnightValue = CORVANE_WEIGHT_INDEX(material) + Knight;
constexpr int RookValue = CORVANE_WEIGHT_INDEX(material) + Rook;
constexpr int PawnValue = CORVANE_WEIGHT_INDEX(material) + Pawn;
constexpr int Pair = CORVANE_WEIGHT_INDEX(bishopPair);
constexpr int Tempo = CORVANE_WEIGHT_INDEX(tempo);

// A linear congruential generator that relies on unsigned wraparound. It returns the upper 31
// bits, because the low bits of such a generator repeat after short periods.
std::uint64_t nextRandom(std::uint64_t& state) {
  state = state * 6364136223846793005ULL + 1442695040888963407ULL;
  return state >> 33;
}

// A toy evaluation of five weights whose positions' results are exactly the
// logistic of it: the fit must find its weights from nothing.
TEST(FullTuner, RecoversTheWeightsOfAToyEvaluation) {
  struct Known {
    int weight;
    int mg, eg;
  };
  const Known known[] = {{PawnValue, 80, 120},
                         {KnightValue, 320, 280},
                         {RookValue, 450, 560},
                         {Pair, 30, 60},
                         {Tempo, 20, -10}};
  constexpr double K = 0.006;
  TuneSet set;
  std::uint64_t state = 11;
  for (int n = 0; n < 6000; ++n) {
    EvalTrace trace;
    trace.phase = static_cast<int>(nextRandom(state) % (MaxPhase + 1));
    // Every fourth position halves the endgame part, so the fit has to take the scale into account
    // to reach the right endgame weights.
    trace.scale = n % 4 == 0 ? FullScale / 2 : FullScale;
    double mg = 0, eg = 0;
    for (const Known& k : known) {
      trace.count[k.weight] = static_cast<std::int16_t>(nextRandom(state) % 3) - 1;
      mg += trace.count[k.weight] * k.mg;
      eg += trace.count[k.weight] * k.eg;
    }
    // With one knight counted and the phase halfway, this is (320 + 280) / 2 = 300 at full scale
    // and (320 + 140) / 2 = 230 at half scale.
    const double eval =
        (mg * trace.phase + eg * (MaxPhase - trace.phase) * trace.scale / FullScale) / MaxPhase;
    // The result is the exact logistic value, about 0.858 for an evaluation of 300, not a win,
    // draw or loss. The true weights therefore fit without error, which is why the check below can
    // ask for less than 1e-9.
    set.add(trace, 1 / (1 + std::exp(-K * eval)), 0);
  }

  const TuneParams zero(2 * WeightCount, 0.0);
  AdamSettings settings;
  settings.rate = 2;
  settings.batch = 250;
  AdamTuner tuner(zero, settings);
  for (int epoch = 1; epoch <= 600; ++epoch) {
    tuner.epoch(set, {K, 0});
    // Adam's steps do not die away by themselves, so the rate falls from 2 to about 0.03 over the
    // 600 epochs: large steps to cover hundreds of points, then small ones to settle within the
    // tolerance.
    tuner.setRate(2 * std::pow(0.993, epoch));
  }
  const WeightVector fitted = roundedWeights(tuner.params());
  for (const Known& k : known) {
    EXPECT_NEAR(fitted[k.weight].mg(), k.mg, 2) << k.weight;
    EXPECT_NEAR(fitted[k.weight].eg(), k.eg, 2) << k.weight;
  }
  // Weights nothing counts stay where they started.
  EXPECT_EQ(fitted[CORVANE_WEIGHT_INDEX(hangingPiece)], Score(0, 0));
  EXPECT_LT(tuneError(set, tuner.params(), {K, 0}, 1), 1e-9);
  // With the true weights, the scale fitted is the one that made the results.
  TuneParams truth = zero;
  // Each weight takes two neighbouring parameters, middle game at 2 * weight and endgame right
  // after it.
  for (const Known& k : known) truth[2 * k.weight] = k.mg, truth[2 * k.weight + 1] = k.eg;
  EXPECT_NEAR(fitScale(set, truth, 2), K, K * 0.01);

  // Threads share out each batch: the same steps up to the order of the sums.
  settings.threads = 3;
  AdamTuner threaded(zero, settings);
  // Differs from the threaded tuner in the thread count alone, provided 0.9 and 0.999 equal what
  // settings holds in those two fields.
  AdamTuner single(zero, AdamSettings{settings.rate, 0.9, 0.999, settings.batch, 1});
  for (int epoch = 0; epoch < 5; ++epoch) {
    threaded.epoch(set, {K, 0});
    single.epoch(set, {K, 0});
  }
  for (std::size_t i = 0; i < zero.size(); ++i)
    ASSERT_NEAR(threaded.params()[i], single.params()[i], 1e-6) << i;
  // Guards the comparison above, which two tuners that never moved would also pass.
  EXPECT_NE(threaded.params()[2 * RookValue], 0.0);
  EXPECT_NEAR(tuneError(set, threaded.params(), {K, 0}, 3),
              tuneError(set, threaded.params(), {K, 0}, 1), 1e-12);
}

// The tuner's evaluation of a traced position is the evaluation's own, from
// white's view, up to the rounding of the evaluation's integer arithmetic.
TEST(FullTuner, TracedEvaluationMatchesTheEvaluator) {
  const char* const fens[] = {
      "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1",
      "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R b KQkq - 0 1",
      "8/5pk1/6p1/8/1R6/6P1/r4PK1/8 w - - 0 1",
      "4k3/8/8/3b4/8/8/3BP3/4K3 b - - 0 1",
      "6k1/5p1p/6p1/8/8/1Q4P1/5PKP/3q4 b - - 0 1",
  };
  const FullEvaluator eval;
  TuneSet set;
  int expected[std::size(fens)];
  for (std::size_t i = 0; i < std::size(fens); ++i) {
    Position pos;
    ASSERT_TRUE(pos.setFromFen(fens[i]));
    EvalTrace trace;
    const int score = eval.evaluate(pos, trace);
    // evaluate scores for the side to move, while the tuner works from white's view.
    expected[i] = pos.sideToMove() == WhiteSide ? score : -score;
    set.add(trace, 0.5, 0);
  }
  const TuneParams params = paramsOf(flatten(TunedWeights));
  for (std::size_t i = 0; i < std::size(fens); ++i)
    EXPECT_NEAR(tuneEval(set, set.entries[i], params), expected[i], 1.5) << fens[i];
  // A held-out part keeps its entries' counts.
  set.shuffle(3);
  // Takes two of the five entries out of the set. After the shuffle they no longer line up with
  // expected, so only the sums over both parts can be compared, with five times the tolerance of
  // one position.
  const TuneSet held = set.split(2);
  ASSERT_EQ(held.entries.size(), 2u);
  ASSERT_EQ(set.entries.size(), std::size(fens) - 2);
  double before = 0, after = 0;
  for (int e : expected) before += e;
  // The cast gives both pointers the same type, which the braced list needs. Each entry is
  // evaluated with the set that now holds it.
  for (const TuneSet* s : {&held, static_cast<const TuneSet*>(&set)})
    for (const TuneEntry& e : s->entries) after += tuneEval(*s, e, params);
  EXPECT_NEAR(after, before, 1.5 * std::size(fens));
}

TEST(FullTuner, WeightsSourceReadsBackExactly) {
  // The checked-in file is exactly what the writer makes of its own table.
  std::ifstream file(std::string(CORVANE_SOURCE_DIR) + "/src/engine/full_weights.cpp");
  std::stringstream text;
  text << file.rdbuf();
  // The comparison is exact, so a hand edit that changes only the spacing fails too, as does a
  // file that cannot be opened, which leaves the text empty.
  EXPECT_EQ(weightsSource(flatten(TunedWeights)), text.str());

  WeightVector w{};
  std::uint64_t state = 5;
  for (Score& s : w)
    s = Score(static_cast<int>(nextRandom(state) % 4001) - 2000,
              static_cast<int>(nextRandom(state) % 4001) - 2000);
  // The limits of a signed 16-bit number, far outside the -2000 to 2000 of the random entries.
  w[0] = Score(-32768, 32767);
  const std::string source = weightsSource(w);
  WeightVector back{};
  ASSERT_TRUE(parseWeightsSource(source, back));
  EXPECT_EQ(back, w);
  // A table cut short, or a damaged entry, is not a weights file.
  EXPECT_FALSE(parseWeightsSource(source.substr(0, source.size() / 2), back));
  std::string damaged = source;
  // Searching from TunedWeights onwards skips any "S(" earlier in the source. The three characters
  // replaced include the first one of the number, so the entry now starts with a letter.
  damaged.replace(damaged.find("S(", damaged.find("TunedWeights")), 3, "S(x");
  EXPECT_FALSE(parseWeightsSource(damaged, back));
}

TEST(FullTuner, TrainingLines) {
  struct Case {
    const char* line;
    bool ok;
    double result;
    int score;
  };
  // A trailing carriage return is accepted. Refused are a missing score, a result above 1 or in
  // words, a score of 40000, characters after the number and an empty FEN.
  const Case cases[] = {
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0 | 900", true, 1.0, 900},
      {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1 | 0.5 | -12", true, 0.5, -12},
      {"4k3/8/8/8/8/8/8/3QK3 b - - 0 1 | 0.0 | 0\r", true, 0.0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.5 | 3", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | win | 3", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0 | 40000", false, 0, 0},
      {"4k3/8/8/8/8/8/8/3QK3 w - - 0 1 | 1.0 | 12x", false, 0, 0},
      {" | 1.0 | 12", false, 0, 0},
  };
  for (const Case& c : cases) {
    std::string fen;
    // No accepted case expects -1, so a parser that reports success without setting its outputs is
    // caught.
    double result = -1;
    int score = -1;
    ASSERT_EQ(parseTrainingLine(c.line, fen, result, score), c.ok) << c.line;
    // What a refused line leaves in the outputs is not checked.
    if (!c.ok) continue;
    EXPECT_EQ(fen, std::string(c.line).substr(0, std::string(c.line).find(" |")));
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(score, c.score);
  }
}

}  // namespace
}  // namespace corvane::full
