// Training the network on more positions than memory holds: the data set's
// units (the chunks of self-play folders, single chunk files, text files of
// "FEN | result | score" lines) are read a shuffled block at a time; a fixed
// share of every unit's positions is held out and scored after each epoch;
// the step follows a schedule; the weights and the optimiser's state go to a
// checkpoint after each epoch, from which a later run continues exactly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "training/record.h"
#include "training/trainer.h"

namespace corvane::training {

class DataSet {
 public:
  // A self-play folder (its manifests' chunks), a chunk file (.chunk) or a
  // text file. False (and why) when the path is none of them; chunks a
  // folder's manifest lists but that are missing are named in messages.
  // A text file longer than textPiece bytes is read a piece at a time, each
  // piece the lines that start in its bytes.
  bool add(const std::string& path, std::string& error, std::vector<std::string>& messages,
           std::uint64_t textPiece = DefaultTextPiece);
  std::size_t size() const { return units_.size(); }
  // The unit's file, and for a text file's later pieces where the piece starts.
  std::string name(std::size_t unit) const;
  // The unit's records; false (and why, with its name) when it cannot be read
  // or is damaged. Lines of a text file that are no training lines are
  // skipped, each named in messages.
  bool read(std::size_t unit, std::vector<PositionRecord>& records, std::string& error,
            std::vector<std::string>* messages) const;

 private:
  static constexpr std::uint64_t DefaultTextPiece = std::uint64_t{64} << 20;
  struct Unit {
    std::string path;
    bool text = false;
    std::uint64_t begin = 0, end = UINT64_MAX;  // a text piece's bytes
  };
  std::vector<Unit> units_;
};

enum class Schedule { Step, Cosine };

struct TrainSettings {
  int epochs = 24;
  std::int64_t batches = 0;  // > 0: this many steps in all, in place of epochs
  double rate = 0.001;
  Schedule schedule = Schedule::Step;
  double decay = 0.87;    // the step schedule's factor after each epoch
  double lambda = 0.3;    // weight of the game's result in the target
  int scoreLimit = 3000;  // scores beyond this (mates) are cut to it
  double heldOut = 0.01;
  std::size_t batch = 16384;
  std::size_t block = std::size_t{1} << 22;  // positions shuffled together
  std::uint64_t seed = 1;
};

// The cosine schedule ends at this share of the first step.
constexpr double CosineFloor = 0.02;
// The step at the given epoch (0-based) and step count, of totalSteps.
double scheduledRate(const TrainSettings& settings, int epoch, std::int64_t step,
                     std::int64_t totalSteps);

// Weights, moments and the epochs done, in one file.
std::string checkpointBytes(const FloatNetwork& net, const NetTrainer& trainer, int epoch);
// Loads a checkpoint (weights, moments, epochs done) or, for older files, raw
// weights (floats in the network's layout, epoch 0). False (and why) when the
// file is neither, or when its weights are not finite or beyond what the
// engine's fixed point holds; net and trainer are then untouched.
bool loadCheckpoint(const std::string& path, FloatNetwork& net, NetTrainer& trainer, int& epoch,
                    std::string& error);

struct EpochReport {
  int epoch = 0;  // 1-based
  double rate = 0;
  double trainingLoss = 0;
  double heldOutLoss = -1;  // < 0: nothing held out
  double seconds = 0;
  std::int64_t steps = 0;
};

// Trains from the epochs already done to settings' end. The data is scanned
// first (counting its positions, gathering the held-out share, naming what is
// skipped in log); progress goes to log about once a second. After each epoch
// onEpoch gets its report; false from it ends training. False (and why) when
// the data holds too few positions.
bool trainStreaming(const DataSet& data, const TrainSettings& settings, NetTrainer& trainer,
                    int epochsDone, std::FILE* log,
                    const std::function<bool(const EpochReport&)>& onEpoch, std::string& error);

}  // namespace corvane::training
