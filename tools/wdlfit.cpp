// corvane-wdlfit: fits the win/draw/loss model (engine/full/wdl.h) to the
// text training files of corvane-datagen ("FEN | result | score", white's
// view). The first part of the file fits, the rest (later games) measures;
// both the fit and the shipped parameters are measured on it.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/full/score.h"
#include "engine/full/wdl.h"
#include "notation/textline.h"
#include "training/training_line.h"
#include "training/wdl_fit.h"

namespace {

namespace full = corvane::full;
namespace training = corvane::training;

const char* const Usage = "usage: corvane-wdlfit FILE [--steps N] [--held-out PERCENT]\n";

// Prints the message and the usage to stderr and hands back exit status 2, so main can end with
// return fail(...) at any bad input.
int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-wdlfit: %s\n%s", message.c_str(), Usage);
  return 2;
}

// Takes hitRate as a fraction and prints it as a percentage; the fixed column widths let the rows
// main prints be compared line by line.
void printError(const char* what, const training::WdlError& e) {
  std::printf("%-26s %8zu positions  log-loss %.5f  score MSE %.5f  most likely result %.1f%%\n",
              what, e.samples, e.logLoss, e.scoreSquaredError, 100.0 * e.hitRate);
}

// Observed and predicted chances by score, the check by eye of the fit.
void printCalibration(const std::vector<training::WdlSample>& samples, const full::WdlModel& m) {
  constexpr int Width = 50, Lowest = -500, Highest = 500;
  constexpr int Bins = (Highest - Lowest) / Width;
  struct Bin {
    // The counts are doubles so the percentages below divide without truncation. Losses are not
    // stored, being what wins and draws leave of n.
    double n = 0, w = 0, d = 0, pw = 0, pd = 0;
  } bins[Bins];
  for (const training::WdlSample& s : samples) {
    // The range is half open: -500 is counted, 500 is not, as it would give index 20, one past the
    // last bin.
    if (s.score < Lowest || s.score >= Highest) continue;
    // Subtracting Lowest first keeps the dividend non-negative, so scores on both sides of zero
    // never share a bin: -1 gives 499 / 50 = 9 and 0 gives 500 / 50 = 10.
    Bin& b = bins[(s.score - Lowest) / Width];
    const full::WdlChances c = full::wdlChances(s.score, s.material, m);
    b.n += 1;
    // The result is sorted by thresholds rather than exact comparison; each test adds 0 or 1.
    b.w += s.result > 0.75;
    b.d += s.result > 0.25 && s.result < 0.75;
    b.pw += c.win;
    b.pd += c.draw;
  }
  std::printf("score        positions  won  drawn (seen)  won  drawn (model)\n");
  for (int i = 0; i < Bins; ++i) {
    const Bin& b = bins[i];
    // An empty bin would divide zero by zero below.
    if (b.n == 0) continue;
    std::printf("%5d..%-5d %9.0f  %4.1f%% %4.1f%%        %4.1f%% %4.1f%%\n", Lowest + i * Width,
                Lowest + (i + 1) * Width, b.n, 100 * b.w / b.n, 100 * b.d / b.n, 100 * b.pw / b.n,
                100 * b.pd / b.n);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  long steps = 3000, heldOut = 10;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Reads the argument after the current one as the option's value. Only on success does it
    // write to into and step i past the value, so the loop does not take it for a file name.
    const auto number = [&](long low, long high, long& into) {
      const std::optional<std::int64_t> v =
          i + 1 < argc ? corvane::parseWholeNumber(argv[i + 1]) : std::nullopt;
      // The range is checked on the 64-bit value, before the cast to long, which may be narrower.
      if (!v || *v < low || *v > high) return false;
      into = static_cast<long>(*v);
      ++i;
      return true;
    };
    if (arg == "--steps") {
      if (!number(1, 1000000, steps)) return fail("--steps takes a number from 1 to 1000000");
    } else if (arg == "--held-out") {
      if (!number(1, 90, heldOut)) return fail("--held-out takes a number from 1 to 90");
    } else if (arg == "-h" || arg == "--help") {
      std::printf("%s", Usage);
      return 0;
    } else if (file.empty() && arg[0] != '-') {
      file = arg;
    } else {
      return fail("unknown argument '" + arg + "'");
    }
  }
  if (file.empty()) return fail("no training file named");
  std::ifstream in(file);
  if (!in) return fail("cannot read " + file);
  std::vector<training::WdlSample> samples;
  long skipped = 0;
  for (std::string line, fen; std::getline(in, line);) {
    training::WdlSample s;
    // The order matters: parsing comes before the score and fen are used, and material is set
    // last, from the FEN's first field alone. A negative material rejects the line.
    if (!training::parseTrainingLine(line, fen, s.result, s.score) || full::isMateScore(s.score) ||
        (s.material = full::wdlMaterial(fen.substr(0, fen.find(' ')))) < 0) {
      ++skipped;
      continue;
    }
    samples.push_back(s);
  }
  if (samples.size() < 100) return fail(file + ": fewer than 100 positions to fit");
  // Multiplying before dividing keeps the percentage exact until the final rounding down: 250
  // samples with 10 held out give 250 * 90 / 100 = 225 to fit and 25 to measure. With at least 100
  // samples and 1 to 90 percent held out, neither part is empty.
  const auto split = static_cast<std::ptrdiff_t>(samples.size() * (100 - heldOut) / 100);
  const std::vector<training::WdlSample> fitted(samples.begin(), samples.begin() + split);
  const std::vector<training::WdlSample> measured(samples.begin() + split, samples.end());
  std::printf(
      "%zu positions (%ld lines skipped: unreadable or mate scores), %zu fit, %zu held out\n",
      samples.size(), skipped, fitted.size(), measured.size());
  const full::WdlModel model = training::fitWdl(fitted, full::FittedWdl, static_cast<int>(steps));
  // printf prints both opening braces as they stand, so the output has the form of a nested C++
  // initializer.
  std::printf("fit after %ld steps:\n  {{%.1f, %.1f, %.1f}, {%.1f, %.1f, %.1f}}\n", steps,
              model.centre[0], model.centre[1], model.centre[2], model.spread[0], model.spread[1],
              model.spread[2]);
  printError("fit, on its own part", training::wdlError(fitted, model));
  // This row and the next use the same held-out samples, so their difference comes from the
  // parameters alone; the row above measures the fit on samples it has already seen.
  printError("fit, held out", training::wdlError(measured, model));
  printError("shipped, held out", training::wdlError(measured, full::FittedWdl));
  printCalibration(measured, model);
  return 0;
}
