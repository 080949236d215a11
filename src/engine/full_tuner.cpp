/*
 * Fits the evaluation's weights to game results by gradient descent. A position is kept as a
 * sparse list of term counts plus middlegame and endgame factors, so its evaluation is a linear
 * function of the parameters and can be recomputed without a board. A sigmoid with scale k turns
 * that evaluation into an expected result, and the squared distance to the target is the error.
 * fitScale finds k for fixed weights, AdamTuner then moves the weights, and the last functions
 * write them as source text and read them back.
 */
#include "engine/full_tuner.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace corvane::full {

namespace {

constexpr double ScaleSearchLow = 0.0;
constexpr double ScaleSearchHigh = 0.05;
constexpr int ScaleSearchSteps = 60;
constexpr double AdamEpsilon = 1e-8;
constexpr int EntriesPerLine = 8;
constexpr int Int16Low = -32768, Int16High = 32767;

double sigmoid(double x) { return 1.0 / (1.0 + std::exp(-x)); }

// Blends the result with the search score's expected result. With lambda 0.25, a win and a sigmoid
// of 0.6 the target is 0.75 + 0.15 = 0.9.
double targetOf(const TuneEntry& e, const TuneTarget& target) {
  if (target.lambda == 0) return e.result;
  return (1 - target.lambda) * e.result + target.lambda * sigmoid(target.k * e.score);
}

// Runs work(begin, end, part) on `threads` contiguous parts of [0, n), the
// first on the calling thread.
template <class Work>
void inParts(std::size_t n, int threads, Work work) {
  // There is at least one part, even for n = 0, and never more parts than items otherwise. Ten
  // items on three threads split into [0, 3), [3, 6) and [6, 10).
  const std::size_t parts = std::max<std::size_t>(1, std::min<std::size_t>(threads, n));
  std::vector<std::thread> helpers;
  for (std::size_t p = 1; p < parts; ++p)
    helpers.emplace_back([&, p] { work(n * p / parts, n * (p + 1) / parts, p); });
  work(0, n / parts, 0);
  // The helpers hold references to this call's locals, so they must finish before it returns.
  for (std::thread& t : helpers) t.join();
}

std::string scoreText(Score s) {
  return "S(" + std::to_string(s.mg()) + ", " + std::to_string(s.eg()) + ")";
}

// The entries of one table row, EntriesPerLine a line at the given indent.
void writeRows(std::string& out, const WeightVector& w, int first, int size, const char* indent) {
  for (int i = 0; i < size; ++i) {
    if (i % EntriesPerLine == 0) out += indent;
    out += scoreText(w[first + i]);
    // Ten entries break after index 7 and again after index 9, the short last line.
    out += (i % EntriesPerLine == EntriesPerLine - 1 || i == size - 1) ? ",\n" : ", ";
  }
}

const char* const SourceHead =
    "// The full evaluation's weights, one table per term: S(middlegame, endgame) in\n"
    "// centipawns. Written by corvane-tune from self-play positions (corvane-datagen);\n"
    "// a hand edit is kept until the next fit.\n"
    "#include \"engine/full_weights.h\"\n"
    "\n"
    "namespace corvane::full {\n"
    "\n"
    "// clang-format off\n"
    "const EvalWeights TunedWeights = {\n";
const char* const SourceTail =
    "};\n"
    "// clang-format on\n"
    "\n"
    "}  // namespace corvane::full\n";

}  // namespace

void TuneSet::add(const EvalTrace& trace, double result, double score) {
  TuneEntry e;
  std::vector<TuneCount>& list = *counts;
  // Entries refer to the shared list by offset, not pointer, because the list reallocates as it
  // grows.
  e.first = static_cast<std::uint32_t>(list.size());
  for (int i = 0; i < WeightCount; ++i) {
    // The index is stored in 16 bits, so WeightCount must stay within that range.
    if (trace.count[i] != 0) list.push_back({static_cast<std::uint16_t>(i), trace.count[i]});
  }
  e.size = static_cast<std::uint16_t>(list.size() - e.first);
  // The scale damps the endgame half alone. At a quarter of MaxPhase and half of FullScale the
  // factors are 0.25 and 0.75 * 0.5 = 0.375.
  e.mgFactor = static_cast<float>(trace.phase) / MaxPhase;
  e.egFactor = static_cast<float>(MaxPhase - trace.phase) / MaxPhase *
               static_cast<float>(trace.scale) / FullScale;
  e.result = static_cast<float>(result);
  e.score = static_cast<float>(score);
  entries.push_back(e);
}

void TuneSet::shuffle(std::uint64_t seed) {
  std::uint64_t state = seed;
  // A Fisher-Yates shuffle from the back. Just the entries move, so their offsets into the counts
  // stay valid.
  for (std::size_t i = entries.size(); i > 1; --i) {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The high bits are used because the low bits of such a generator repeat with short periods.
    std::swap(entries[i - 1], entries[(state >> 33) % i]);
  }
}

TuneSet TuneSet::split(std::size_t heldOut) {
  heldOut = std::min(heldOut, entries.size());
  TuneSet other;
  // Takes the entries from the front, so the set should be shuffled first if the held-out part is
  // to be a random sample. The copy must precede the erase below.
  other.entries.assign(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(heldOut));
  other.counts = counts;  // entries keep their offsets into the shared list
  entries.erase(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(heldOut));
  return other;
}

TuneParams paramsOf(const WeightVector& weights) {
  // Middlegame and endgame values alternate: weight i sits at 2i and 2i + 1. The evaluation, the
  // gradient and the rounding rely on this layout.
  TuneParams p(2 * WeightCount);
  for (int i = 0; i < WeightCount; ++i) {
    p[2 * i] = weights[i].mg();
    p[2 * i + 1] = weights[i].eg();
  }
  return p;
}

WeightVector roundedWeights(const TuneParams& params) {
  WeightVector w{};
  const auto round = [](double v) {
    // Halves round away from zero, so 2.5 becomes 3 and -2.5 becomes -3. The limits are the ones
    // parseWeightsSource accepts.
    return static_cast<int>(std::clamp<double>(std::lround(v), Int16Low, Int16High));
  };
  for (int i = 0; i < WeightCount; ++i)
    w[i] = Score(round(params[2 * i]), round(params[2 * i + 1]));
  return w;
}

bool parseTrainingLine(const std::string& line, std::string& fen, double& result, int& score) {
  // The form is "fen | result | score". On failure the outputs may already be partly written, so
  // callers must not use them.
  const std::size_t bar1 = line.find('|');
  if (bar1 == std::string::npos) return false;
  const std::size_t bar2 = line.find('|', bar1 + 1);
  if (bar2 == std::string::npos) return false;
  const std::size_t fenEnd = line.find_last_not_of(' ', bar1 - 1);
  if (bar1 == 0 || fenEnd == std::string::npos) return false;
  fen = line.substr(0, fenEnd + 1);
  const std::string resultText = line.substr(bar1 + 1, bar2 - bar1 - 1);
  char* end = nullptr;
  result = std::strtod(resultText.c_str(), &end);
  // The negated comparison also rejects NaN, which would pass a plain result < 0 test. After the
  // number just spaces may follow.
  if (end == resultText.c_str() || std::strspn(end, " ") != std::strlen(end) || !(result >= 0) ||
      result > 1)
    return false;
  const std::string scoreField = line.substr(bar2 + 1);
  const long s = std::strtol(scoreField.c_str(), &end, 10);
  // A trailing carriage return is accepted, so files with CRLF line ends parse too. A number too
  // large for long saturates and then fails the range test.
  if (end == scoreField.c_str() || std::strspn(end, " \r") != std::strlen(end) || s < Int16Low ||
      s > Int16High)
    return false;
  score = static_cast<int>(s);
  return true;
}

double tuneEval(const TuneSet& set, const TuneEntry& e, const TuneParams& params) {
  double mg = 0, eg = 0;
  const TuneCount* c = set.counts->data() + e.first;
  for (int i = 0; i < e.size; ++i) {
    // A count of 2 on a weight of (10, 20) with factors 0.25 and 0.75 adds 20 * 0.25 + 40 * 0.75 =
    // 35.
    mg += c[i].count * params[2 * c[i].weight];
    eg += c[i].count * params[2 * c[i].weight + 1];
  }
  return mg * e.mgFactor + eg * e.egFactor;
}

double tuneError(const TuneSet& set, const TuneParams& params, const TuneTarget& target,
                 int threads) {
  // Avoids dividing zero by zero below.
  if (set.entries.empty()) return 0;
  std::vector<double> sums(static_cast<std::size_t>(std::max(threads, 1)), 0.0);
  inParts(set.entries.size(), threads, [&](std::size_t begin, std::size_t end, std::size_t part) {
    double sum = 0;
    for (std::size_t i = begin; i < end; ++i) {
      const TuneEntry& e = set.entries[i];
      const double d = targetOf(e, target) - sigmoid(target.k * tuneEval(set, e, params));
      sum += d * d;
    }
    // Each part writes its own slot once, so no lock is needed. The slots are added in order
    // afterwards, which makes the total repeatable for a given thread count.
    sums[part] = sum;
  });
  double total = 0;
  for (double s : sums) total += s;
  return total / static_cast<double>(set.entries.size());
}

double fitScale(const TuneSet& set, const TuneParams& params, int threads) {
  // The error is unimodal in k: a golden-section search on a bracket wide
  // enough for any centipawn scale.
  const double ratio = (std::sqrt(5.0) - 1) / 2;
  double low = ScaleSearchLow, high = ScaleSearchHigh;
  // Lambda is 0 here, so k is fitted against game results alone and does not shift the target.
  const auto error = [&](double k) { return tuneError(set, params, {k, 0}, threads); };
  // The first probes are about 0.0191 and 0.0309.
  double a = high - ratio * (high - low), b = low + ratio * (high - low);
  double ea = error(a), eb = error(b);
  for (int i = 0; i < ScaleSearchSteps; ++i) {
    if (ea < eb) {
      // The surviving inner point already lies at the golden ratio of the smaller bracket, so each
      // step costs one new error evaluation. The assignments must run in this order, since each
      // reads a value the next overwrites. Sixty steps shrink the bracket to about 1e-14.
      high = b, b = a, eb = ea;
      a = high - ratio * (high - low), ea = error(a);
    } else {
      low = a, a = b, ea = eb;
      b = low + ratio * (high - low), eb = error(b);
    }
  }
  return (low + high) / 2;
}

AdamTuner::AdamTuner(const TuneParams& start, const AdamSettings& settings)
    : params_(start), m_(start.size(), 0.0), v_(start.size(), 0.0), settings_(settings) {}

void AdamTuner::epoch(const TuneSet& set, const TuneTarget& target) {
  // A batch setting of 0 would never advance the loop. The last batch may be shorter, and entries
  // are taken in their present order.
  const std::size_t batch = std::max<std::size_t>(settings_.batch, 1);
  for (std::size_t begin = 0; begin < set.entries.size(); begin += batch)
    step(set, begin, std::min(begin + batch, set.entries.size()), target);
}

void AdamTuner::step(const TuneSet& set, std::size_t begin, std::size_t end,
                     const TuneTarget& target) {
  const int threads = std::max(settings_.threads, 1);
  // One gradient per part lets the threads add without locks; the parts are summed before the
  // update. Threads read params_ here, and it changes only after they have joined.
  std::vector<std::vector<double>> parts(static_cast<std::size_t>(threads),
                                         std::vector<double>(params_.size(), 0.0));
  inParts(end - begin, threads, [&](std::size_t from, std::size_t to, std::size_t part) {
    std::vector<double>& g = parts[part];
    for (std::size_t i = begin + from; i < begin + to; ++i) {
      const TuneEntry& e = set.entries[i];
      const double s = sigmoid(target.k * tuneEval(set, e, params_));
      // d(error)/d(eval), the constant 2k/n left to the step's scale-free update.
      const double d = (s - targetOf(e, target)) * s * (1 - s);
      const double mg = d * e.mgFactor, eg = d * e.egFactor;
      const TuneCount* c = set.counts->data() + e.first;
      for (int j = 0; j < e.size; ++j) {
        g[2 * c[j].weight] += mg * c[j].count;
        g[2 * c[j].weight + 1] += eg * c[j].count;
      }
    }
  });
  // Must come before the corrections: with a count of 0 both would be 1 - 1 = 0 and the divisions
  // below would fail.
  ++steps_;
  const double n = static_cast<double>(end - begin);
  const double correction1 = 1 - std::pow(settings_.beta1, static_cast<double>(steps_));
  const double correction2 = 1 - std::pow(settings_.beta2, static_cast<double>(steps_));
  for (std::size_t i = 0; i < params_.size(); ++i) {
    double g = 0;
    for (const std::vector<double>& p : parts) g += p[i];
    // Turns the sum into the gradient of the batch's mean squared error.
    g = g * 2 * target.k / n;
    m_[i] = settings_.beta1 * m_[i] + (1 - settings_.beta1) * g;
    v_[i] = settings_.beta2 * v_[i] + (1 - settings_.beta2) * g * g;
    // The averages start at zero and are too small at first. With beta1 = 0.9 the first m is 0.1
    // g, and dividing by 0.1 restores g, so the first step is close to the full rate in size.
    const double mHat = m_[i] / correction1, vHat = v_[i] / correction2;
    params_[i] -= settings_.rate * mHat / (std::sqrt(vHat) + AdamEpsilon);
  }
}

std::string weightsSource(const WeightVector& w) {
  // Tables with several rows get nested braces, short ones stay on one line and long ones wrap.
  // The braces must match the shape of the initialised struct.
  std::string out = SourceHead;
  for (int t = 0; t < WeightTableCount; ++t) {
    const WeightTableInfo& table = WeightTables[t];
    out += std::string("    .") + table.name + " = {";
    if (table.rows > 1) {
      out += "\n";
      const int rowSize = table.size / table.rows;
      for (int r = 0; r < table.rows; ++r) {
        out += "        {\n";
        writeRows(out, w, table.first + r * rowSize, rowSize, "            ");
        out += "        },\n";
      }
      out += "    },\n";
    } else if (table.size <= EntriesPerLine) {
      for (int i = 0; i < table.size; ++i) {
        out += scoreText(w[table.first + i]);
        if (i + 1 < table.size) out += ", ";
      }
      out += "},\n";
    } else {
      out += "\n";
      writeRows(out, w, table.first, table.size, "        ");
      out += "    },\n";
    }
  }
  out += SourceTail;
  return out;
}

bool parseWeightsSource(const std::string& text, WeightVector& weights) {
  // Starting here skips the header comment, whose "S(middlegame, endgame)" would otherwise be
  // taken for a weight.
  const std::size_t start = text.find("TunedWeights = {");
  if (start == std::string::npos) return false;
  // The closing brace must stand at the start of a line; the inner ones are indented.
  const std::size_t stop = text.find("\n};", start);
  if (stop == std::string::npos) return false;
  int n = 0;
  // Values are assigned by their order in the text and table names are ignored, so moving a table
  // would shift the weights. A missing match gives npos, which also ends the loop.
  for (std::size_t at = text.find("S(", start); at < stop; at = text.find("S(", at)) {
    const char* p = text.c_str() + at + 2;
    char* end = nullptr;
    const long mg = std::strtol(p, &end, 10);
    if (end == p || std::strncmp(end, ", ", 2) != 0) return false;
    p = end + 2;
    const long eg = std::strtol(p, &end, 10);
    // The count is checked before the write, so surplus entries cannot run past the vector.
    // Weights read before a failure stay changed.
    if (end == p || *end != ')' || n >= WeightCount || mg < Int16Low || mg > Int16High ||
        eg < Int16Low || eg > Int16High)
      return false;
    weights[n++] = Score(static_cast<int>(mg), static_cast<int>(eg));
    at = static_cast<std::size_t>(end - text.c_str());
  }
  // Too few entries fail as well, so a file from a different set of terms is refused when its
  // count differs.
  return n == WeightCount;
}

}  // namespace corvane::full
