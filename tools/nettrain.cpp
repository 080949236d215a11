// corvane-nettrain: trains the full evaluation's network on training positions
// (self-play folders or chunks as corvane-datagen writes them, or text files
// of "FEN | result | score" lines) and writes it as a network file
// (engine/full/nnue/network_file.h), the program's own being
// src/engine/full/nnue/default.cvn. The data streams through in
// shuffled blocks (training/stream.h); the target blends the game's result
// with the logistic of the search's score; AdamW runs over mini-batches with
// a stepped or cosine schedule; the error on a held-out share is reported
// after each epoch, and a checkpoint can be kept to resume from.
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/full/nnue/network.h"
#include "engine/full/nnue/network_file.h"
#include "engine/full/position.h"
#include "replace_file.h"
#include "training/chunk.h"
#include "training/stream.h"
#include "training/trainer.h"

namespace {

namespace full = corvane::full;
namespace training = corvane::training;
using corvane::tools::writeAtomically;

// The help text spells this default out as a number of its own, so the two have to change
// together.
constexpr int DefaultThreads = 4;

// Printed on standard error after each message of fail, and on standard output ahead of the longer
// help.
const char* const Usage =
    "usage: corvane-nettrain [-o FILE] [--epochs N | --batches N] [--rate R]\n"
    "       [--schedule step|cosine] [--decay D] [--weight-decay W] [--batch N] [--block N]\n"
    "       [--lambda L] [--held-out F] [--threads N] [--seed N] [--save FILE]\n"
    "       [--load FILE] [--king-buckets N] [--hidden N] INPUT...\n";

// The defaults quoted here are plain text, not built from DefaultThreads or from TrainSettings, so
// a changed default needs its line here changed as well.
const char* const Help =
    "Trains the full evaluation's network on training positions and writes it as a\n"
    "network file. An INPUT is a self-play folder or chunk of corvane-datagen, or a text file\n"
    "of lines \"FEN | result | score\" (white's view); a damaged or missing chunk is\n"
    "skipped with a message.\n"
    "  -o FILE           write the network here (replaced atomically; default:\n"
    "                    standard output, unless that is a terminal)\n"
    "  --epochs N        passes over the training part (default 24)\n"
    "  --batches N       train this many batches in all instead\n"
    "  --rate R          AdamW's first step (default 0.001)\n"
    "  --schedule S      step: the step times --decay after each epoch (default);\n"
    "                    cosine: down to 2% of --rate along a half cosine\n"
    "  --decay D         the step schedule's factor (default 0.87)\n"
    "  --weight-decay W  AdamW's decoupled weight decay (default 0)\n"
    "  --batch N         positions per step (default 16384)\n"
    "  --block N         positions read and shuffled together (default 4194304)\n"
    "  --lambda L        weight of the game's result in the target, 0 to 1 (default 0.3)\n"
    "  --held-out F      share kept out of the training and reported (default 0.01)\n"
    "  --threads N       threads (default 4)\n"
    "  --seed N          seed of the first weights and the shuffles (default 1)\n"
    "  --save FILE       write a checkpoint here after each epoch (weights, optimiser)\n"
    "  --load FILE       start from a checkpoint (continuing its epochs) or raw weights\n"
    "  --king-buckets N  input sets picked by the own king's square: 1 (default, the\n"
    "                    engine's), 4, 8 or 32\n"
    "  --hidden N        hidden units, 1 to 1024 (default 256, the engine's); a shape\n"
    "                    other than the engine's is trained into checkpoints only\n";

// Returns the exit status instead of exiting, so that main can write "return fail(...)" and still
// unwind its locals. Status 2 covers a bad command line as well as inputs, checkpoints and outputs
// that fail; status 1 is kept for a training run that the epoch callback stopped.
int fail(const std::string& message) {
  std::fprintf(stderr, "corvane-nettrain: %s\n%s", message.c_str(), Usage);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string output, savePath, loadPath;
  std::vector<std::string> inputs;
  training::TrainSettings settings;
  int threads = DefaultThreads;
  double weightDecay = 0;
  training::NetShape shape;
  // Needed because --epochs has a default and accepts 0, so the value alone cannot tell whether
  // the option was given.
  bool epochsGiven = false;
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
      std::printf("%s%s", Usage, Help);
      return 0;
    }
    // Inputs and options may come in any order, and the inputs keep the order in which they were
    // named.
    if (arg[0] != '-') {
      inputs.push_back(arg);
      continue;
    }
    const std::string name = arg;
    // From here on each option takes a value, and the next argument is taken as that value even if
    // it starts with a dash: "--rate -1" reads -1 and then fails the range test.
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
    if (name == "--schedule") {
      if (value == "step") {
        settings.schedule = training::Schedule::Step;
      } else if (value == "cosine") {
        settings.schedule = training::Schedule::Cosine;
      } else {
        return fail("--schedule is step or cosine, not " + value);
      }
      continue;
    }
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(value.c_str(), &end);
    // An empty value leaves end on the terminating zero, so it needs a test of its own. The errno
    // test catches overflow such as 1e400, and isfinite turns away "inf" and "nan", which strtod
    // accepts.
    if (value.empty() || *end != '\0' || errno != 0 || !std::isfinite(v))
      return fail("not a number for " + name + ": " + value);
    // Whole-number options are read as doubles too, so "1e6" is a valid count of 1000000 while
    // "2.5" is not.
    const bool whole = v == std::floor(v);
    // The range is part of the condition, so a known option with a value outside it falls through
    // to the last branch: "--epochs 1001" ends as "bad option or value". It also means that a cast
    // is reached only with a value that fits its type.
    if (name == "--epochs" && whole && v >= 0 && v <= 1000) {
      settings.epochs = static_cast<int>(v);
      epochsGiven = true;
    } else if (name == "--batches" && whole && v >= 1 && v <= 1e12) {
      settings.batches = static_cast<std::int64_t>(v);
    } else if (name == "--rate" && v > 0 && v <= 1) {
      settings.rate = v;
    } else if (name == "--decay" && v > 0 && v <= 1) {
      settings.decay = v;
    } else if (name == "--weight-decay" && v >= 0 && v <= 1) {
      weightDecay = v;
    } else if (name == "--batch" && whole && v >= 1 && v <= 1 << 22) {
      // The shift binds tighter than the comparison, so the limit is 4194304 positions.
      settings.batch = static_cast<std::size_t>(v);
    } else if (name == "--block" && whole && v >= 1 && v <= 1 << 30) {
      settings.block = static_cast<std::size_t>(v);
    } else if (name == "--lambda" && v >= 0 && v <= 1) {
      settings.lambda = v;
    } else if (name == "--held-out" && v >= 0 && v < 1) {
      // The share must stay below 1, or no part would be left to train on.
      settings.heldOut = v;
    } else if (name == "--threads" && whole && v >= 1 && v <= 256) {
      threads = static_cast<int>(v);
    } else if (name == "--king-buckets" && whole && v >= 1 && v <= 32 &&
               training::validShape({static_cast<int>(v), shape.hidden})) {
      // The range tests come before validShape in the condition, so its cast to int sees only
      // values from 1 to 32.
      shape.kingBuckets = static_cast<int>(v);
    } else if (name == "--hidden" && whole && v >= 1 && v <= training::MaxTrainerHidden) {
      shape.hidden = static_cast<int>(v);
    } else if (name == "--seed" && whole && v >= 0 && v < 9e15) {
      // The limit lies just under 2 to the power 53, so a whole number that passes is held exactly
      // by the double and the seed is the one typed.
      settings.seed = static_cast<std::uint64_t>(v);
    } else {
      return fail("bad option or value: " + name + " " + value);
    }
  }
  if (inputs.empty()) return fail("no input files");
  // A shape other than the engine's can end only in a checkpoint, so it needs --save and excludes
  // -o. This is tested before any data is read, so a long run cannot end with nowhere to put its
  // result.
  if (!shape.isEngines() && (!output.empty() || savePath.empty()))
    return fail("a network of " + std::to_string(shape.kingBuckets) + " king buckets and " +
                std::to_string(shape.hidden) +
                " hidden units has no engine to run it yet: train it with --save, without -o");
  if (shape.isEngines() && output.empty() && isatty(STDOUT_FILENO))
    return fail("no -o FILE, and a terminal is no place for a network file");
  // Since --batches accepts nothing below 1, a positive count is enough to show that it was given.
  if (epochsGiven && settings.batches > 0) return fail("--epochs and --batches exclude each other");

  training::DataSet data;
  for (const std::string& path : inputs) {
    std::string error;
    std::vector<std::string> messages;
    const bool ok = data.add(path, error, messages);
    // The messages are printed before the result is looked at, so they appear both when a damaged
    // chunk was merely skipped and when the input as a whole failed.
    for (const std::string& m : messages) std::fprintf(stderr, "corvane-nettrain: %s\n", m.c_str());
    if (!ok) return fail(error);
  }

  training::FloatNetwork net(shape);
  // Random weights come first and the checkpoint after them, so that --load replaces them; the
  // other order would wipe out what was loaded.
  net.randomise(settings.seed);
  training::NetTrainer trainer(net, threads, static_cast<float>(weightDecay));
  int epochsDone = 0;
  if (!loadPath.empty()) {
    std::string error;
    if (!training::loadCheckpoint(loadPath, net, trainer, epochsDone, error))
      return fail("cannot load " + loadPath + ": " + error);
  }
  // Carries the reason for a stop out of the callback, which can itself only return false. It is
  // looked at after trainStreaming has returned without an error of its own.
  std::string stopped;
  const auto onEpoch = [&](const training::EpochReport&) {
    // Checked before the checkpoint is written, so that weights gone wrong do not replace the last
    // good checkpoint.
    const std::string problem = training::weightsProblem(net);
    if (!problem.empty()) {
      stopped = "training went wrong (" + problem + "): nothing written";
      return false;
    }
    std::string error;
    // The epoch count goes up only when a checkpoint is written, and it carries on from the loaded
    // one: after loading a checkpoint with 3 epochs done, the first one saved here says 4.
    if (!savePath.empty() &&
        !training::writeWhole(savePath, training::checkpointBytes(net, trainer, ++epochsDone),
                              error)) {
      stopped = error;
      return false;
    }
    return true;
  };
  std::string error;
  // Progress goes to standard error, because standard output may be carrying the network file.
  if (!training::trainStreaming(data, settings, trainer, epochsDone, stderr, onEpoch, error))
    return fail(error);
  if (!stopped.empty()) {
    std::fprintf(stderr, "corvane-nettrain: %s\n", stopped.c_str());
    return 1;
  }

  if (!shape.isEngines()) return 0;  // its checkpoint is all there is
  // Only the engine's own shape gets this far, which is what the weights filled by quantise are
  // for.
  auto weights = std::make_unique<full::NetworkWeights>();
  net.quantise(*weights);
  std::fprintf(stderr, "network of %lld steps of %zu positions, lambda %.2f\n",
               static_cast<long long>(trainer.steps()), settings.batch, settings.lambda);
  const std::string file = full::networkFileBytes(*weights);
  // The network is written only after the whole training has succeeded. With -o the old file stays
  // in place until the new one is complete.
  if (output.empty()) {
    std::fwrite(file.data(), 1, file.size(), stdout);
  } else if (!writeAtomically(output, file)) {
    return fail("cannot write " + output);
  }
  return 0;
}
