/*
 * Trains a network from data that is read again in every epoch instead of being kept in memory. A
 * data set turns paths into units, and reading a unit gives records, which become samples.
 * Training first scans all units to count the samples and to gather the held-out ones, then goes
 * through the units in a new order each epoch, filling a block, shuffling it and stepping the
 * trainer a batch at a time. The scan and the epochs must agree on which positions are held out,
 * so both derive it from the unit's name and the record's place. Checkpoints carry the weights
 * together with the optimiser's moments and step count, since the rate and the moments' correction
 * depend on that count.
 */
#include "training/stream.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <random>
#include <sstream>

#include "board/random.h"
#include "training/chunk.h"
#include "training/training_line.h"

namespace corvane::training {

namespace {

// Opens each checkpoint. The loader needs it to tell a checkpoint from a file that is neither that
// nor raw weights.
constexpr char CheckpointMagic[8] = {'C', 'V', 'N', 'E', 'T', 'C', 'K', '1'};
constexpr double ProgressSeconds = 1.0;

// Whether the unit's i-th position is held out: by its unit's file name and
// its place, so that every epoch and every run holds out the same ones.
bool heldOut(std::uint64_t unitKey, std::size_t i, double share) {
  // Each position gets a generator of its own, so the answer does not depend on which others were
  // asked about before. The place is the index among all the unit's records, including those that
  // make no sample.
  if (share <= 0) return false;
  return SplitMix(unitKey + 0x9E3779B97F4A7C15ULL * (i + 1)).fraction() < share;
}

// Only the file name counts, so moving a folder keeps the same positions held out. A later piece
// of a text file has its start byte in its name and so a key of its own; another piece size
// therefore changes the choice.
std::uint64_t unitKey(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename().string();
  return fnv1a(name.data(), name.size());
}

// The order of the layers here is the order in the checkpoint and in the trainer's moments. All of
// them must change together, or old files would load into the wrong weights.
std::vector<float*> layers(FloatNetwork& net, std::vector<std::size_t>& sizes) {
  sizes = {net.input.size(), net.hiddenBias.size(), net.output.size(), net.outputBias.size()};
  return {net.input.data(), net.hiddenBias.data(), net.output.data(), net.outputBias.data()};
}

std::size_t weightCount(const FloatNetwork& net) {
  return net.input.size() + net.hiddenBias.size() + net.output.size() + net.outputBias.size();
}

void putFloats(std::string& bytes, const float* data, std::size_t n) {
  bytes.append(reinterpret_cast<const char*>(data), n * sizeof(float));
}

// Hours, minutes and seconds: 3725 gives 1:02:05. A negative time shows as zero.
std::string clock(double seconds) {
  const auto s = static_cast<long long>(std::max(0.0, seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", s / 3600, s / 60 % 60, s % 60);
  return text;
}

}  // namespace

// Turns a path into units without reading its positions. The tests run from the most specific to
// the least: a folder, an unreadable path, the .chunk ending, and anything else counts as text. On
// failure no unit has been added.
bool DataSet::add(const std::string& path, std::string& error, std::vector<std::string>& messages,
                  std::uint64_t textPiece) {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (fs::is_directory(path, ec)) {
    const std::vector<std::string> chunks = listChunks(path, messages);
    if (chunks.empty()) {
      error = "no self-play chunks in " + path;
      return false;
    }
    for (const std::string& c : chunks) units_.push_back({c, false});
    return true;
  }
  if (!std::ifstream(path)) {
    error = "cannot read " + path;
    return false;
  }
  if (path.ends_with(".chunk")) {
    units_.push_back({path, false});
    return true;
  }
  const std::uint64_t size = fs::file_size(path, ec);
  // A file that fits in one piece, or whose size cannot be had, becomes a single unit with an open
  // end.
  if (ec || size <= textPiece) {
    units_.push_back({path, true});
    return true;
  }
  // The pieces cover the file without gaps or overlap: 150 MiB in pieces of 64 MiB gives 0-64,
  // 64-128 and 128-150. The cuts may fall inside a line; read() sorts out whose line it is.
  for (std::uint64_t b = 0; b < size; b += textPiece)
    units_.push_back({path, true, b, std::min(size, b + textPiece)});
  return true;
}

std::string DataSet::name(std::size_t unit) const {
  const Unit& u = units_[unit];
  // The first piece keeps the plain path, so its name does not depend on whether the file was cut.
  return u.begin == 0 ? u.path : u.path + "@" + std::to_string(u.begin);
}

bool DataSet::read(std::size_t unit, std::vector<PositionRecord>& records, std::string& error,
                   std::vector<std::string>* messages) const {
  const Unit& u = units_[unit];
  if (!u.text) return readChunk(u.path, records, error);
  records.clear();
  // Binary mode, so that the bytes counted below match the offsets in the file.
  std::ifstream in(u.path, std::ios::binary);
  if (!in) {
    error = u.path + ": cannot be read";
    return false;
  }
  std::string line, fen;
  if (u.begin > 0) {
    // A line that starts before the piece belongs to the piece before.
    in.seekg(static_cast<std::streamoff>(u.begin - 1));
    // Starts one byte early to see whether a line begins exactly at the piece. If that byte is a
    // newline, nothing is dropped; otherwise the rest of the line is skipped, as the piece before
    // has read it whole.
    if (in.get() != '\n') std::getline(in, line);
  }
  int number = 0;
  // Tracks the byte where each line starts, the + 1 being its newline. Only the start must lie
  // before the end of the piece, so a line that runs over the cut is still read to its end here.
  for (std::uint64_t at = static_cast<std::uint64_t>(in.tellg());
       at < u.end && std::getline(in, line); at += line.size() + 1) {
    ++number;
    double result = 0;
    int score = 0;
    full::Position pos;
    // A half-written last line (a generator stopped mid-write) is skipped.
    if (!parseTrainingLine(line, fen, result, score) || !pos.setFromFen(fen.c_str())) {
      if (messages)
        messages->push_back(u.begin == 0 ? u.path + ":" + std::to_string(number) +
                                               ": skipped: not a training line"
                                         : u.path + ", the line at byte " + std::to_string(at) +
                                               ": skipped: not a training line");
      continue;
    }
    // A training line has no move number, so the record gets 1; the samples do not use it.
    records.push_back(recordOf(pos, 1, score, result));
  }
  return true;
}

// The step schedule follows the epoch and ignores the step count; the cosine follows the step
// count and ignores the epoch. With a rate of 0.001 and a decay of 0.87, epoch 2 gets 0.001 *
// 0.87^2 = 0.000757. The cosine gives 0.00051 halfway and 0.00002 at the end.
double scheduledRate(const TrainSettings& s, int epoch, std::int64_t step,
                     std::int64_t totalSteps) {
  if (s.schedule == Schedule::Step) return s.rate * std::pow(s.decay, epoch);
  // Held at 1 past the last step, as the cosine would otherwise rise again.
  const double done =
      totalSteps > 0 ? std::min(1.0, static_cast<double>(step) / static_cast<double>(totalSteps))
                     : 0.0;
  return s.rate * (CosineFloor + (1 - CosineFloor) * 0.5 * (1 + std::cos(std::numbers::pi * done)));
}

// The layout is the magic, five 8-byte numbers (epoch, steps, weight count, king buckets, hidden
// units), the weights, the first and the second moments, and a checksum over everything before it.
// For n weights that makes 48 + 12n + 8 bytes. Numbers and floats are copied as they lie in
// memory, so the byte order is the machine's.
std::string checkpointBytes(const FloatNetwork& net, const NetTrainer& trainer, int epoch) {
  std::string bytes(CheckpointMagic, sizeof CheckpointMagic);
  const auto put = [&](std::uint64_t v) { bytes.append(reinterpret_cast<const char*>(&v), 8); };
  put(static_cast<std::uint64_t>(epoch));
  put(static_cast<std::uint64_t>(trainer.steps()));
  put(weightCount(net));
  put(static_cast<std::uint64_t>(net.shape.kingBuckets));
  put(static_cast<std::uint64_t>(net.shape.hidden));
  putFloats(bytes, net.input.data(), net.input.size());
  putFloats(bytes, net.hiddenBias.data(), net.hiddenBias.size());
  putFloats(bytes, net.output.data(), net.output.size());
  putFloats(bytes, net.outputBias.data(), net.outputBias.size());
  putFloats(bytes, trainer.firstMoments().data(), trainer.firstMoments().size());
  putFloats(bytes, trainer.secondMoments().data(), trainer.secondMoments().size());
  // Must come last: the hash covers all the bytes put so far.
  put(fnv1a(bytes.data(), bytes.size()));
  return bytes;
}

// Reads into copies and checks everything before it touches net or trainer. The caller must pass a
// network that already has the expected shape, since the sizes are taken from it.
bool loadCheckpoint(const std::string& path, FloatNetwork& net, NetTrainer& trainer, int& epoch,
                    std::string& error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot be read";
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  const std::string bytes = text.str();
  const std::size_t n = weightCount(net);
  FloatNetwork loaded = net;
  std::vector<std::size_t> sizes;
  const std::vector<float*> parts = layers(loaded, sizes);
  // Copies the four layers from the given byte on and returns the byte after them, where a
  // checkpoint's moments begin. The size has to be checked before the call.
  const auto take = [&](std::size_t at) {
    for (std::size_t i = 0; i < parts.size(); ++i) {
      std::memcpy(parts[i], bytes.data() + at, sizes[i] * sizeof(float));
      at += sizes[i] * sizeof(float);
    }
    return at;
  };
  int loadedEpoch = 0;
  std::vector<float> m, v;
  std::int64_t steps = 0;
  constexpr std::size_t HeaderBytes = 8 + 5 * 8;
  const std::size_t checkpointSize = HeaderBytes + 3 * n * sizeof(float) + 8;
  // Raw weights have no header, so the exact size is all that identifies them. The epoch stays 0
  // and the moments stay empty.
  if (bytes.size() == n * sizeof(float)) {
    // Just header and checksum are asked for here (56 bytes), enough to read both. The full size
    // is tested later, so that a checkpoint of another shape gets a message naming the shapes and
    // not one about damage.
    take(0);
  } else if (bytes.size() >= checkpointSize - 3 * n * sizeof(float) &&
             std::memcmp(bytes.data(), CheckpointMagic, sizeof CheckpointMagic) == 0) {
    std::uint64_t head[5], sum;
    std::memcpy(head, bytes.data() + 8, sizeof head);
    std::memcpy(&sum, bytes.data() + bytes.size() - 8, 8);
    if (head[3] != static_cast<std::uint64_t>(net.shape.kingBuckets) ||
        head[4] != static_cast<std::uint64_t>(net.shape.hidden)) {
      error = "a checkpoint of " + std::to_string(head[3]) + " king buckets and " +
              std::to_string(head[4]) + " hidden units, not " +
              std::to_string(net.shape.kingBuckets) + " and " + std::to_string(net.shape.hidden);
      return false;
    }
    // The limits on epoch and steps also ensure that the casts to int and int64 below lose
    // nothing.
    if (bytes.size() != checkpointSize || head[2] != n || head[0] > 1000000 ||
        head[1] > (std::uint64_t{1} << 62) || fnv1a(bytes.data(), bytes.size() - 8) != sum) {
      error = "a damaged checkpoint";
      return false;
    }
    std::size_t at = take(HeaderBytes);
    m.resize(n);
    v.resize(n);
    std::memcpy(m.data(), bytes.data() + at, n * sizeof(float));
    std::memcpy(v.data(), bytes.data() + at + n * sizeof(float), n * sizeof(float));
    loadedEpoch = static_cast<int>(head[0]);
    steps = static_cast<std::int64_t>(head[1]);
    // A second moment is an average of squares and goes under a square root in the step, so a
    // negative one is refused as well.
    for (std::size_t i = 0; i < n; ++i)
      if (!std::isfinite(m[i]) || !std::isfinite(v[i]) || v[i] < 0) {
        error = "the optimiser's state is not finite";
        return false;
      }
  } else {
    error = "neither a checkpoint nor the raw weights of this network";
    return false;
  }
  const std::string problem = weightsProblem(loaded);
  if (!problem.empty()) {
    error = problem;
    return false;
  }
  // Restoring is the last thing that can fail, so the network is replaced only after it. Raw
  // weights bring no moments, and the trainer then keeps its own state.
  if (!m.empty() && !trainer.restore(std::move(m), std::move(v), steps)) {
    error = "the optimiser's state does not fit this network";
    return false;
  }
  net = std::move(loaded);
  epoch = loadedEpoch;
  return true;
}

// Returns true when the epochs or batches are used up and also when onEpoch asks to stop; false
// means that training never began.
bool trainStreaming(const DataSet& data, const TrainSettings& settings, NetTrainer& trainer,
                    int epochsDone, std::FILE* log,
                    const std::function<bool(const EpochReport&)>& onEpoch, std::string& error) {
  using Clock = std::chrono::steady_clock;
  const auto since = [](Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
  };
  // The scan: what each unit holds, and the held-out share.
  const auto started = Clock::now();
  std::vector<std::size_t> usable;
  std::vector<NetSample> heldOutSamples;
  std::int64_t trainCount = 0;
  std::vector<PositionRecord> records;
  for (std::size_t u = 0; u < data.size(); ++u) {
    std::vector<std::string> messages;
    std::string why;
    const bool ok = data.read(u, records, why, &messages);
    for (const std::string& m : messages) std::fprintf(log, "corvane-nettrain: %s\n", m.c_str());
    if (!ok) {
      std::fprintf(log, "corvane-nettrain: %s, skipped\n", why.c_str());
      continue;
    }
    // Only units that the scan could read take part in the epochs.
    usable.push_back(u);
    const std::uint64_t key = unitKey(data.name(u));
    NetSample sample;
    for (std::size_t i = 0; i < records.size(); ++i) {
      // A rejected record still uses up its place i, here as in the epochs, which keeps the
      // held-out choice the same in both.
      if (!makeSample(records[i], settings.lambda, settings.scoreLimit, sample)) continue;
      if (heldOut(key, i, settings.heldOut)) {
        heldOutSamples.push_back(sample);
      } else {
        ++trainCount;
      }
    }
  }
  std::fprintf(log, "%lld positions read in %.1f s (%zu held out)\n",
               static_cast<long long>(trainCount) + static_cast<long long>(heldOutSamples.size()),
               since(started), heldOutSamples.size());
  // At least one position must be left to train on, and at least two are needed in all.
  if (trainCount < 1 || trainCount + static_cast<std::int64_t>(heldOutSamples.size()) < 2) {
    error = "too few positions";
    return false;
  }
  const auto batch = static_cast<std::int64_t>(settings.batch);
  // Rounded up for the short last batch: 100000 positions in batches of 16384 make 7 steps.
  const std::int64_t stepsPerEpoch = (trainCount + batch - 1) / batch;
  const std::int64_t totalSteps =
      settings.batches > 0 ? settings.batches : settings.epochs * stepsPerEpoch;
  if (!heldOutSamples.empty() && epochsDone == 0)
    std::fprintf(log, "start: held-out %.6f\n", trainer.loss(heldOutSamples));

  const auto trainingStart = Clock::now();
  // The steps of earlier runs are taken off when the speed and the remaining time are worked out.
  const std::int64_t firstStep = trainer.steps();
  auto shown = Clock::now();
  for (int epoch = epochsDone + 1;; ++epoch) {
    // A batch limit replaces the epoch limit altogether: epochs then go on until the trainer's
    // total step count, earlier runs included, reaches it.
    if (settings.batches > 0 ? trainer.steps() >= settings.batches : epoch > settings.epochs) break;
    const auto epochStart = Clock::now();
    // Seeded anew from the seed and the epoch's number, so a run resumed at epoch 5 shuffles as
    // one that never stopped.
    std::mt19937_64 random(mixed(settings.seed) ^ mixed(static_cast<std::uint64_t>(epoch)));
    // The shuffle has two levels: the units here, then the samples within each block. Only samples
    // that share a block can mix, so a larger block mixes better and takes more memory.
    std::vector<std::size_t> order = usable;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<NetSample> block;
    std::vector<std::uint32_t> index;
    double lossSum = 0;
    std::int64_t seen = 0;
    double rate = scheduledRate(settings, epoch - 1, trainer.steps(), totalSteps);
    bool finished = false;
    for (std::size_t k = 0; k < order.size() && !finished; ++k) {
      std::string why;
      if (!data.read(order[k], records, why, nullptr)) continue;  // named by the scan
      const std::uint64_t key = unitKey(data.name(order[k]));
      NetSample sample;
      for (std::size_t i = 0; i < records.size(); ++i)
        if (!heldOut(key, i, settings.heldOut) &&
            makeSample(records[i], settings.lambda, settings.scoreLimit, sample))
          block.push_back(sample);
      const bool last = k + 1 == order.size();
      // Collects units until the block is full. It can grow beyond its set size by up to one
      // unit's samples.
      if (block.size() < settings.block && !last) continue;
      index.resize(block.size());
      // Indices are shuffled instead of the samples, which are larger. They are 32 bits wide,
      // which bounds the size of a block.
      for (std::size_t i = 0; i < index.size(); ++i) index[i] = static_cast<std::uint32_t>(i);
      std::shuffle(index.begin(), index.end(), random);
      std::size_t at = 0;
      // Whole batches; the rest waits for the next block unless this is the last.
      while (at < index.size() && (last || index.size() - at >= settings.batch)) {
        const std::size_t end = std::min(index.size(), at + settings.batch);
        rate = scheduledRate(settings, epoch - 1, trainer.steps(), totalSteps);
        // The step returns the sum of its samples' losses, not their mean, so dividing by seen
        // gives a correct mean even with a short last batch.
        lossSum += trainer.step(block, index, at, end, static_cast<float>(rate));
        seen += static_cast<std::int64_t>(end - at);
        at = end;
        if (settings.batches > 0 && trainer.steps() >= settings.batches) {
          finished = true;
          break;
        }
        if (since(shown) >= ProgressSeconds) {
          shown = Clock::now();
          const double elapsed = since(trainingStart);
          const std::int64_t done = trainer.steps() - firstStep;
          const double perSecond = static_cast<double>(done * batch) / std::max(elapsed, 1e-9);
          // Steps left times the mean time per step so far; the maximum avoids a division by zero.
          const double left = static_cast<double>(totalSteps - trainer.steps()) * elapsed /
                              static_cast<double>(std::max<std::int64_t>(done, 1));
          std::fprintf(log, "\repoch %d  positions %lld/%lld  loss %.6f  rate %.6f  %.0f/s  ETA %s",
                       epoch, static_cast<long long>(seen), static_cast<long long>(trainCount),
                       lossSum / static_cast<double>(seen), rate, perSecond, clock(left).c_str());
          std::fflush(log);
        }
      }
      // Samples that did not fill a batch move to the next block. With a block of 40000 and
      // batches of 16384, two batches are trained and 7232 samples carried over.
      std::vector<NetSample> rest;
      rest.reserve(index.size() - at);
      for (; at < index.size(); ++at) rest.push_back(block[index[at]]);
      block = std::move(rest);
    }
    EpochReport report;
    report.epoch = epoch;
    report.rate = rate;
    report.trainingLoss = seen > 0 ? lossSum / static_cast<double>(seen) : 0;
    // Measured after the epoch's last step on samples that were never trained on; -1 tells the
    // caller that there are none.
    report.heldOutLoss = heldOutSamples.empty() ? -1 : trainer.loss(heldOutSamples);
    report.seconds = since(epochStart);
    report.steps = trainer.steps();
    // The carriage return goes back over the progress line, and the 20 blanks at the end cover
    // what is left of it.
    std::fprintf(log, "\repoch %d: rate %.6f training %.6f held-out %.6f (%.1f s)%*s\n", epoch,
                 report.rate, report.trainingLoss,
                 report.heldOutLoss < 0 ? 0.0 : report.heldOutLoss, report.seconds, 20, "");
    if (!onEpoch(report)) return true;
  }
  return true;
}

}  // namespace corvane::training
