// corvane-nettrain: trains the full evaluation's network on training positions
// ("FEN | result | score" lines, as corvane-datagen writes them) and writes it
// as a network file (engine/full/nnue/network_file.h), the program's own being
// src/engine/full/nnue/default.cvn.
// The target blends the game's result with the logistic of the search's
// score; Adam runs over shuffled mini-batches, the step shrinking each epoch,
// and the error on a held-out part is reported after each.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <numeric>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/full/nnue/network.h"
#include "engine/full/nnue/network_file.h"
#include "engine/full/position.h"
#include "replace_file.h"
#include "training/trainer.h"
#include "training/training_line.h"

namespace {

namespace full = corvane::full;
namespace training = corvane::training;
using corvane::tools::writeAtomically;

constexpr int DefaultEpochs = 24;
constexpr int DefaultThreads = 4;
constexpr double DefaultHeldOut = 0.01;
constexpr double DefaultRate = 0.001;
constexpr double DefaultDecay = 0.87;
constexpr double DefaultLambda = 0.3;
constexpr std::size_t DefaultBatch = 16384;
constexpr int ScoreLimit = 3000;  // scores beyond this (mates) are cut to it

const char* const Usage =
    "usage: corvane-nettrain [-o FILE] [--epochs N] [--rate R] [--decay D] [--batch N]\n"
    "       [--lambda L] [--held-out F] [--threads N] [--seed N] [--save FILE]\n"
    "       [--load FILE] INPUT...\n";

const char* const Help =
    "Trains the full evaluation's network on training positions (lines\n"
    "\"FEN | result | score\", white's view) and writes it as a network file.\n"
    "  -o FILE         write the network here (replaced atomically; default:\n"
    "                  standard output, unless that is a terminal)\n"
    "  --epochs N      passes over the training part (default 24)\n"
    "  --rate R        Adam's step (default 0.001)\n"
    "  --decay D       the step's factor after each epoch (default 0.87)\n"
    "  --batch N       positions per step (default 16384)\n"
    "  --lambda L      weight of the game's result in the target, 0 to 1 (default 0.3)\n"
    "  --held-out F    fraction kept out of the training and reported (default 0.01)\n"
    "  --threads N     threads (default 4)\n"
    "  --seed N        seed of the first weights and the shuffles (default 1)\n"
    "  --save FILE     also write the weights as raw floats, to resume from\n"
    "  --load FILE     start from weights written by --save\n";

int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-nettrain: %s\n%s", message.c_str(), Usage);
  return 2;
}

double secondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

std::string rawFloats(const training::FloatNetwork& net) {
  std::string bytes;
  auto put = [&](const float* data, std::size_t n) {
    bytes.append(reinterpret_cast<const char*>(data), n * sizeof(float));
  };
  put(net.input.data(), net.input.size());
  put(net.hiddenBias.data(), net.hiddenBias.size());
  put(net.output.data(), net.output.size());
  put(net.outputBias.data(), net.outputBias.size());
  return bytes;
}

bool loadFloats(const std::string& path, training::FloatNetwork& net) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  const std::size_t total =
      net.input.size() + net.hiddenBias.size() + net.output.size() + net.outputBias.size();
  if (!in.good() && !in.eof()) return false;
  if (bytes.size() != total * sizeof(float)) return false;
  const char* p = bytes.data();
  auto take = [&](float* data, std::size_t n) {
    std::memcpy(data, p, n * sizeof(float));
    p += n * sizeof(float);
  };
  take(net.input.data(), net.input.size());
  take(net.hiddenBias.data(), net.hiddenBias.size());
  take(net.output.data(), net.output.size());
  take(net.outputBias.data(), net.outputBias.size());
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, savePath, loadPath;
  std::vector<std::string> inputs;
  int epochs = DefaultEpochs, threads = DefaultThreads;
  double rate = DefaultRate, decay = DefaultDecay, lambda = DefaultLambda,
         heldOutShare = DefaultHeldOut;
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
    const std::string name = arg;
    if (i + 1 >= argc) return fail(name + " needs a value");
    const std::string value = argv[++i];
    if (name == "-o") {
      output = value;
      continue;
    }
    if (name == "--save") {
      savePath = value;
      continue;
    }
    if (name == "--load") {
      loadPath = value;
      continue;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(v))
      return fail("not a number for " + name + ": " + value);
    const bool whole = v == std::floor(v);
    if (name == "--epochs" && whole && v >= 0 && v <= 1000) {
      epochs = static_cast<int>(v);
    } else if (name == "--rate" && v > 0 && v <= 1) {
      rate = v;
    } else if (name == "--decay" && v > 0 && v <= 1) {
      decay = v;
    } else if (name == "--batch" && whole && v >= 1 && v <= 1 << 22) {
      batch = static_cast<std::size_t>(v);
    } else if (name == "--lambda" && v >= 0 && v <= 1) {
      lambda = v;
    } else if (name == "--held-out" && v >= 0 && v < 1) {
      heldOutShare = v;
    } else if (name == "--threads" && whole && v >= 1 && v <= 256) {
      threads = static_cast<int>(v);
    } else if (name == "--seed" && whole && v >= 0 && v < 9e15) {
      seed = static_cast<std::uint64_t>(v);
    } else {
      return fail("bad option or value: " + name + " " + value);
    }
  }
  if (inputs.empty()) return fail("no input files");
  if (output.empty() && isatty(STDOUT_FILENO))
    return fail("no -o FILE, and a terminal is no place for a network file");

  const auto started = std::chrono::steady_clock::now();
  std::vector<training::NetSample> samples;
  for (const std::string& path : inputs) {
    std::ifstream in(path);
    if (!in) return fail("cannot read " + path);
    std::string line, fen;
    int number = 0;
    while (std::getline(in, line)) {
      ++number;
      double result = 0;
      int score = 0;
      full::Position pos;
      // A half-written last line (a generator stopped mid-write) is skipped.
      if (!training::parseTrainingLine(line, fen, result, score) || !pos.setFromFen(fen.c_str())) {
        std::fprintf(stderr, "corvane-nettrain: %s:%d: skipped: not a training line\n",
                     path.c_str(), number);
        continue;
      }
      score = std::clamp(score, -ScoreLimit, ScoreLimit);
      const bool white = pos.sideToMove() == full::WhiteSide;
      const double ownResult = white ? result : 1 - result;
      const double ownScore = white ? score : -score;
      const double target =
          lambda * ownResult + (1 - lambda) / (1 + std::exp(-ownScore / full::NetScale));
      training::NetSample sample;
      if (training::makeSample(pos, target, sample)) samples.push_back(sample);
    }
  }
  std::fprintf(stderr, "%zu positions read in %.1f s\n", samples.size(), secondsSince(started));
  if (samples.size() < 2) return fail("too few positions");

  std::mt19937_64 random(seed);
  std::shuffle(samples.begin(), samples.end(), random);
  const std::size_t heldOutCount = static_cast<std::size_t>(heldOutShare * samples.size());
  const std::vector<training::NetSample> heldOut(samples.begin(), samples.begin() + heldOutCount);
  samples.erase(samples.begin(), samples.begin() + heldOutCount);

  training::FloatNetwork net;
  net.randomise(seed);
  if (!loadPath.empty() && !loadFloats(loadPath, net)) return fail("cannot load " + loadPath);
  training::NetTrainer trainer(net, threads);
  std::vector<std::uint32_t> order(samples.size());
  std::iota(order.begin(), order.end(), 0u);
  if (!heldOut.empty()) std::fprintf(stderr, "start: held-out %.6f\n", trainer.loss(heldOut));
  for (int epoch = 1; epoch <= epochs; ++epoch) {
    const auto t = std::chrono::steady_clock::now();
    std::shuffle(order.begin(), order.end(), random);
    double sum = 0;
    for (std::size_t b = 0; b < order.size(); b += batch)
      sum += trainer.step(samples, order, b, std::min(order.size(), b + batch),
                          static_cast<float>(rate));
    std::fprintf(stderr, "epoch %d: rate %.6f training %.6f held-out %.6f (%.1f s)\n", epoch, rate,
                 sum / static_cast<double>(order.size()),
                 heldOut.empty() ? 0.0 : trainer.loss(heldOut), secondsSince(t));
    rate *= decay;
    if (!savePath.empty() && !writeAtomically(savePath, rawFloats(net)))
      return fail("cannot write " + savePath);
  }

  auto weights = std::make_unique<full::NetworkWeights>();
  net.quantise(*weights);
  std::fprintf(stderr, "network of %zu positions, %d epochs, lambda %.2f\n", samples.size(), epochs,
               lambda);
  const std::string file = full::networkFileBytes(*weights);
  if (output.empty()) {
    std::fwrite(file.data(), 1, file.size(), stdout);
  } else if (!writeAtomically(output, file)) {
    return fail("cannot write " + output);
  }
  return 0;
}
