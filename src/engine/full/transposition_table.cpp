#include "engine/full/transposition_table.h"

#include <algorithm>

#include "engine/full/score.h"

namespace corvane::full {

namespace {

// data: move (0-15), score (16-31), eval (32-47), depth (48-55), bound (56-57), age (58-63).
constexpr std::uint64_t pack(Move move, int score, int eval, int depth, Bound bound, int age) {
  return std::uint64_t{move.bits()} | std::uint64_t{static_cast<std::uint16_t>(score)} << 16 |
         std::uint64_t{static_cast<std::uint16_t>(eval)} << 32 |
         std::uint64_t{static_cast<std::uint8_t>(depth)} << 48 |
         std::uint64_t{static_cast<unsigned>(bound)} << 56 |
         std::uint64_t{static_cast<unsigned>(age)} << 58;
}
constexpr Move moveOf(std::uint64_t d) { return Move(static_cast<std::uint16_t>(d)); }
constexpr int scoreOf(std::uint64_t d) { return static_cast<std::int16_t>(d >> 16); }
constexpr int evalOf(std::uint64_t d) { return static_cast<std::int16_t>(d >> 32); }
constexpr int depthOf(std::uint64_t d) { return static_cast<std::int8_t>(d >> 48); }
constexpr Bound boundOf(std::uint64_t d) { return static_cast<Bound>((d >> 56) & 3); }
constexpr int ageOf(std::uint64_t d) { return static_cast<int>(d >> 58); }

}  // namespace

void TranspositionTable::resize(int mib) {
  mib = std::clamp(mib, MinHashMiB, MaxHashMiB);
  if (mib == mib_ && buckets_) {
    clear();
    return;
  }
  mib_ = mib;
  count_ = static_cast<std::size_t>(mib) * 1024 * 1024 / sizeof(Bucket);
  buckets_.reset();
  buckets_ = std::make_unique<Bucket[]>(count_);
  age_ = 0;
}

void TranspositionTable::clear() {
  for (std::size_t i = 0; i < count_; ++i) {
    for (Entry& e : buckets_[i].entries) {
      e.check.store(0, std::memory_order_relaxed);
      e.data.store(0, std::memory_order_relaxed);
    }
  }
  age_ = 0;
}

int TranspositionTable::toStored(int score, int ply) {
  if (score >= MateInMaxPly) return score + ply;
  if (score <= -MateInMaxPly) return score - ply;
  return score;
}

// A mate stored far from its node may lie further from this root than the
// plies a score can count: it stays a mate, at the furthest distance there is,
// rather than falling among the evaluations.
int TranspositionTable::fromStored(int score, int ply) {
  if (score >= MateInMaxPly) return std::max(score - ply, MateInMaxPly);
  if (score <= -MateInMaxPly) return std::min(score + ply, -MateInMaxPly);
  return score;
}

bool TranspositionTable::probe(Key key, int ply, TTHit& hit) const {
  const Bucket& bucket = bucketOf(key);
  for (const Entry& e : bucket.entries) {
    const std::uint64_t data = e.data.load(std::memory_order_relaxed);
    if ((e.check.load(std::memory_order_relaxed) ^ data) != key || data == 0) continue;
    hit.move = moveOf(data);
    hit.score = fromStored(scoreOf(data), ply);
    hit.eval = evalOf(data);
    hit.depth = depthOf(data);
    hit.bound = boundOf(data);
    return true;
  }
  return false;
}

void TranspositionTable::store(Key key, int ply, Move move, int score, int eval, int depth,
                               Bound bound) {
  Bucket& bucket = bucketOf(key);
  Entry* victim = nullptr;
  int victimWorth = 0;
  for (Entry& e : bucket.entries) {
    const std::uint64_t data = e.data.load(std::memory_order_relaxed);
    if ((e.check.load(std::memory_order_relaxed) ^ data) == key && data != 0) {
      // The same position: keep a deeper exact result from this search, and
      // the move when the new result has none.
      if (bound != ExactBound && ageOf(data) == age_ && depthOf(data) > depth + 3) return;
      if (move.isNone()) move = moveOf(data);
      victim = &e;
      break;
    }
    // Replace the shallowest entry, counting an old search's entries as shallower.
    const int age = (age_ - ageOf(data)) & AgeMask;
    const int worth = data == 0 ? -1000 : depthOf(data) - 8 * age;
    if (!victim || worth < victimWorth) {
      victim = &e;
      victimWorth = worth;
    }
  }
  const std::uint64_t data =
      pack(move, toStored(score, ply), eval, std::clamp(depth, -1, 127), bound, age_);
  // An unchanged entry is not written again: a write takes the line from every
  // other thread's cache, and threads share the table.
  if (victim->data.load(std::memory_order_relaxed) == data &&
      victim->check.load(std::memory_order_relaxed) == (key ^ data)) {
    return;
  }
  victim->data.store(data, std::memory_order_relaxed);
  victim->check.store(key ^ data, std::memory_order_relaxed);
}

int TranspositionTable::hashfull() const {
  constexpr std::size_t SampleBuckets = 250;
  const std::size_t n = std::min(SampleBuckets, count_);
  int used = 0;
  for (std::size_t i = 0; i < n; ++i) {
    for (const Entry& e : buckets_[i].entries) {
      const std::uint64_t data = e.data.load(std::memory_order_relaxed);
      if (data != 0 && ageOf(data) == age_) ++used;
    }
  }
  return n == 0 ? 0 : static_cast<int>(used * 1000 / (n * EntriesPerBucket));
}

}  // namespace corvane::full
