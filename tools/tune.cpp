// corvane-tune: fits the full evaluation's weights to training positions
// ("FEN | result | score" lines, as corvane-datagen writes them) and writes
// them as the source file the build compiles (src/engine/full_weights.cpp).
// Each position's trace is computed once; the logistic scale is fitted to the
// starting weights, then Adam runs over mini-batches for the epochs asked,
// reporting the error on a held-out part after each.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/full_eval.h"
#include "engine/full_position.h"
#include "engine/full_tuner.h"
#include "engine/full_weights.h"
#include "replace_file.h"

namespace {

namespace full = corvane::full;
using corvane::tools::writeAtomically;

// These defaults are repeated as text in Help, so a change here needs one there.
constexpr int DefaultEpochs = 40;
constexpr int DefaultThreads = 4;
constexpr double DefaultHeldOut = 0.1;
constexpr double DefaultRate = 1.0;
constexpr double DefaultDecay = 0.95;
constexpr std::size_t DefaultBatch = 16384;

const char* const Usage =
    "usage: corvane-tune [-o FILE] [--epochs N] [--rate R] [--decay D] [--batch N]\n"
    "       [--lambda L] [--k K] [--held-out F] [--threads N] [--seed N] INPUT...\n";

const char* const Help =
    "Fits the full evaluation's weights, from the current ones, to training positions\n"
    "(lines \"FEN | result | score\", white's view) and writes them as C++ source.\n"
    "  -o FILE         write the fitted weights here (replaced atomically)\n"
    "  --epochs N      passes over the training part (default 40)\n"
    "  --rate R        Adam's step in centipawns (default 1.0)\n"
    "  --decay D       the step's factor after each epoch (default 0.95)\n"
    "  --batch N       positions per step (default 16384)\n"
    "  --lambda L      weight of the search's score in the target, 0 to 1 (default 0)\n"
    "  --k K           logistic scale (default: fitted to the current weights)\n"
    "  --held-out F    fraction kept out of the fit and reported (default 0.1)\n"
    "  --threads N     threads (default 4)\n"
    "  --seed N        seed of the shuffle before the split (default 1)\n";

// For command-line mistakes only, with exit status 2 and the usage text. Failures in reading,
// tracing or writing files print their own message and return 1.
int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-tune: %s\n%s", message.c_str(), Usage);
  return 2;
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

// One training line with the place it came from, kept for error messages. The file pointer refers
// to an element of main's inputs, so that vector must not change while lines are held; the number
// starts at 1 and counts skipped lines too.
struct Line {
  std::string text;
  const std::string* file;
  int number;
};

// The traces of lines[begin, end) into set; false (with the message) at a bad line.
bool traceLines(const std::vector<Line>& lines, std::size_t begin, std::size_t end,
                full::TuneSet& set, std::string& error) {
  // The evaluator, trace and FEN buffer belong to this call, so several threads can run it at
  // once: they share only the lines, which are read and not changed.
  const full::FullEvaluator eval;
  full::EvalTrace trace;
  std::string fen;
  for (std::size_t i = begin; i < end; ++i) {
    double result = 0;
    int score = 0;
    full::Position pos;
    const Line& l = lines[i];
    // The order matters: parseTrainingLine fills fen, and only if it succeeds is the position set
    // from it.
    if (!full::parseTrainingLine(l.text, fen, result, score) || !pos.setFromFen(fen.c_str())) {
      error = *l.file + ":" + std::to_string(l.number) + ": not a training line: " + l.text;
      return false;
    }
    eval.evaluate(pos, trace);
    // Entries are added in line order, which the join in main relies on to give the same sequence
    // for any number of threads.
    set.add(trace, result, score);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output;
  std::vector<std::string> inputs;
  int epochs = DefaultEpochs, threads = DefaultThreads;
  double rate = DefaultRate, decay = DefaultDecay, lambda = 0, k = 0, heldOutShare = DefaultHeldOut;
  std::size_t batch = DefaultBatch;
  std::uint64_t seed = 1;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::printf("%s%s", Usage, Help);
      return 0;
    }
    if (arg[0] != '-') {
      inputs.push_back(arg);
      continue;
    }
    // Only options with two dashes may carry their value after an equals sign: "--rate=0.5" gives
    // the name "--rate" and the value "0.5". A single-dash option takes the next argument.
    const char* eq = std::strncmp(arg, "--", 2) == 0 ? std::strchr(arg, '=') : nullptr;
    std::string name = eq ? std::string(arg, eq) : std::string(arg);
    std::string value;
    if (eq) {
      value = eq + 1;
    } else {
      if (i + 1 >= argc) return fail(name + " needs a value");
      value = argv[++i];
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    // Worked out for each option, but it rejects nothing by itself, since the value of -o is a
    // file name. The first test turns away an empty value.
    const bool numeric = end != value.c_str() && *end == '\0' && errno == 0;
    // A "nan" fails both comparisons and "inf" fails the upper one. The bounds are tested before
    // the cast, so the value fits a long long; a whole-number option then refuses 2.5, because it
    // comes back as 2.
    const auto range = [&](double low, double high, bool whole) {
      return numeric && v >= low && v <= high &&
             (!whole || v == static_cast<double>(static_cast<long long>(v)));
    };
    const auto bad = [&](const char* what) { return fail(name + " takes " + what); };
    if (name == "-o") {
      output = value;
    } else if (name == "--epochs") {
      if (!range(0, 100000, true)) return bad("a number from 0 to 100000");
      epochs = static_cast<int>(v);
    } else if (name == "--rate") {
      if (!range(1e-6, 1000, false)) return bad("a number from 0.000001 to 1000");
      rate = v;
    } else if (name == "--decay") {
      if (!range(0.01, 1, false)) return bad("a number from 0.01 to 1");
      decay = v;
    } else if (name == "--batch") {
      if (!range(1, 1e9, true)) return bad("a number from 1 to 1000000000");
      batch = static_cast<std::size_t>(v);
    } else if (name == "--lambda") {
      if (!range(0, 1, false)) return bad("a number from 0 to 1");
      lambda = v;
    } else if (name == "--k") {
      // The lower bound keeps 0 out of reach, which leaves k == 0 free to mean that no scale was
      // given.
      if (!range(1e-6, 1, false)) return bad("a number from 0.000001 to 1");
      k = v;
    } else if (name == "--held-out") {
      // At most nine tenths can be held out, so that the fit keeps a share of the positions.
      if (!range(0, 0.9, false)) return bad("a number from 0 to 0.9");
      heldOutShare = v;
    } else if (name == "--threads") {
      if (!range(1, 256, true)) return bad("a number from 1 to 256");
      threads = static_cast<int>(v);
    } else if (name == "--seed") {
      if (!range(0, 1e15, true)) return bad("a number from 0 to 1000000000000000");
      seed = static_cast<std::uint64_t>(v);
    } else {
      return fail("unknown option " + name);
    }
  }
  if (inputs.empty()) return fail("no input named");

  const auto begin = std::chrono::steady_clock::now();
  std::vector<Line> lines;
  for (const std::string& name : inputs) {
    std::ifstream in(name);
    if (!in) {
      std::fprintf(stderr, "corvane-tune: cannot read '%s'\n", name.c_str());
      return 1;
    }
    int number = 0;
    for (std::string text; std::getline(in, text);) {
      // Counted before blank and comment lines are skipped, so that the number in an error message
      // matches the file as an editor shows it.
      ++number;
      if (text.empty() || text[0] == '#') continue;
      // The text is moved to avoid a copy; getline clears the string before it fills it again, so
      // reusing it is fine.
      lines.push_back({std::move(text), &name, number});
    }
  }
  if (lines.empty()) {
    std::fprintf(stderr, "corvane-tune: no positions in the input\n");
    return 1;
  }

  // Traces on every thread, each into a set of its own, joined in line order.
  std::vector<full::TuneSet> parts(static_cast<std::size_t>(threads));
  std::vector<std::string> errors(parts.size());
  // Chars rather than bools, because vector<bool> packs its elements into shared words and threads
  // writing neighbouring ones would race.
  std::vector<char> ok(parts.size(), 1);
  {
    std::vector<std::thread> workers;
    for (std::size_t p = 0; p < parts.size(); ++p) {
      // The part number is captured by value, since the loop changes it while the threads run.
      // Everything else is captured by reference and outlives the threads, which are joined below.
      workers.emplace_back([&, p] {
        // Neighbouring ranges share a bound, so no line is missed or traced twice: 10 lines on 4
        // threads split at 0, 2, 5, 7 and 10. With fewer lines than threads, some ranges are
        // empty.
        ok[p] = traceLines(lines, lines.size() * p / parts.size(),
                           lines.size() * (p + 1) / parts.size(), parts[p], errors[p]);
      });
    }
    for (std::thread& t : workers) t.join();
  }
  // Each thread stops at its first bad line and the parts are looked at in order, so the error
  // reported is the earliest in the input.
  for (std::size_t p = 0; p < parts.size(); ++p) {
    if (!ok[p]) {
      std::fprintf(stderr, "corvane-tune: %s\n", errors[p].c_str());
      return 1;
    }
  }
  full::TuneSet all;
  for (full::TuneSet& part : parts) {
    // An entry's first is an index into the counts of its own set, so it must be moved by the
    // number of counts already joined, taken before the insert. If 500 are there, an entry
    // starting at 20 in the next part starts at 520.
    const auto offset = static_cast<std::uint32_t>(all.counts->size());
    all.counts->insert(all.counts->end(), part.counts->begin(), part.counts->end());
    for (full::TuneEntry e : part.entries) {
      e.first += offset;
      all.entries.push_back(e);
    }
    // Drops each part once it is copied, so that the separate sets do not all stay in memory
    // beside the joined one.
    part = full::TuneSet();
  }
  lines.clear();
  // Clearing alone keeps the vector's storage; this asks for it to be given back before the fit.
  lines.shrink_to_fit();
  // Must come before the split, or the held-out part would depend on the order of the input files.
  // As the join keeps line order, the same seed and input give the same shuffle with any number of
  // threads.
  all.shuffle(seed);
  full::TuneSet heldOut =
      all.split(static_cast<std::size_t>(static_cast<double>(all.entries.size()) * heldOutShare));
  // After the split, what remains in the joined set is the training part. The number held out is
  // rounded down: a share of 0.1 of 1005 positions is 100.
  full::TuneSet& training = all;
  std::fprintf(stderr, "%zu positions (%zu training, %zu held out), %zu counts, traced in %.1f s\n",
               training.entries.size() + heldOut.entries.size(), training.entries.size(),
               heldOut.entries.size(), training.counts->size(), secondsSince(begin));

  const full::TuneParams start = full::paramsOf(full::flatten(full::TunedWeights));
  // Fitted on the training part alone, so that the held-out error stays independent of it, and
  // then kept fixed, so that the errors of all epochs are on one scale.
  if (k == 0) k = full::fitScale(training, start, threads);
  const full::TuneTarget target{k, lambda};
  // With a blended target, the held-out error against the results alone too:
  // the measure that fits of different blends share.
  const auto report = [&](const char* what, const full::TuneParams& p) {
    std::fprintf(stderr, "%s: training error %.6f, held-out error %.6f", what,
                 full::tuneError(training, p, target, threads),
                 full::tuneError(heldOut, p, target, threads));
    // Without a blend this figure would repeat the held-out error just printed.
    if (lambda > 0)
      std::fprintf(stderr, " (results alone %.6f)", full::tuneError(heldOut, p, {k, 0}, threads));
    std::fprintf(stderr, "\n");
  };
  std::fprintf(stderr, "k = %.6f\n", k);
  report("current weights", start);

  full::AdamSettings settings;
  settings.rate = rate;
  settings.batch = batch;
  settings.threads = threads;
  full::AdamTuner tuner(start, settings);
  // With --epochs 0 the loop is skipped, and the starting weights go straight on to the rounding
  // and the output.
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    const auto t = std::chrono::steady_clock::now();
    tuner.epoch(training, target);
    // Taken before the held-out error is computed, so the time shown is that of the training pass
    // alone.
    const double seconds = secondsSince(t);
    std::fprintf(stderr, "epoch %d/%d  %.2f s  rate %.3f  held-out error %.6f\n", epoch, epochs,
                 seconds, rate, full::tuneError(heldOut, tuner.params(), target, threads));
    // The decay comes after the report, so the rate printed is the one the epoch used. With the
    // defaults the epochs run at 1.0, 0.95, 0.9025 and so on.
    rate *= decay;
    tuner.setRate(rate);
  }
  const full::WeightVector fitted = full::roundedWeights(tuner.params());
  // Measures the rounded weights, the ones that are written, so that any loss from the rounding
  // shows here.
  report("fitted weights, rounded", full::paramsOf(fitted));

  // Without -o the fit is only reported and no file is written.
  if (!output.empty()) {
    if (!writeAtomically(output, full::weightsSource(fitted))) {
      std::fprintf(stderr, "corvane-tune: cannot write '%s'\n", output.c_str());
      return 1;
    }
    std::fprintf(stderr, "wrote %s\n", output.c_str());
  }
  return 0;
}
