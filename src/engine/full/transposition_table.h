// The full search's transposition table: buckets of four entries, one cache
// line each, shared by every search thread without locks. An entry is two
// words, the key stored XORed with the data, so an entry torn by two threads
// writing at once fails its key check and is never trusted.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "engine/full/position.h"

namespace corvane::full {

enum Bound : int { NoBound = 0, UpperBound = 1, LowerBound = 2, ExactBound = 3 };

struct TTHit {
  Move move;
  int score = 0;  // already adjusted to the probing ply
  int eval = 0;
  int depth = 0;
  Bound bound = NoBound;
};

constexpr int DefaultHashMiB = 16;
constexpr int MinHashMiB = 1;
constexpr int MaxHashMiB = 1024;

class TranspositionTable {
 public:
  explicit TranspositionTable(int mib = DefaultHashMiB) { resize(mib); }

  // Reallocates (and clears) for a size in MiB; only while no search runs.
  void resize(int mib);
  void clear();
  // Starts a new search: entries of earlier searches become the first replaced.
  void newSearch() { age_ = (age_ + 1) & AgeMask; }

  bool probe(Key key, int ply, TTHit& hit) const;
  void store(Key key, int ply, Move move, int score, int eval, int depth, Bound bound);
  // Permille of a sample of entries written in the current search.
  int hashfull() const;
  int sizeMiB() const { return mib_; }

  // Mate scores are stored relative to the node, so that a mate found
  // through a transposition keeps its true distance from the root.
  static int toStored(int score, int ply);
  static int fromStored(int score, int ply);

 private:
  static constexpr int EntriesPerBucket = 4;
  static constexpr int AgeMask = 63;
  struct Entry {
    std::atomic<std::uint64_t> check{0};  // key ^ data
    std::atomic<std::uint64_t> data{0};
  };
  struct alignas(64) Bucket {
    Entry entries[EntriesPerBucket];
  };
  Bucket& bucketOf(Key key) const {
    // The key's high half scaled to the bucket count (fewer than 2^32 buckets).
    return buckets_[static_cast<std::size_t>(((key >> 32) * count_) >> 32)];
  }

  std::unique_ptr<Bucket[]> buckets_;
  std::size_t count_ = 0;
  int mib_ = 0;
  int age_ = 0;
};

}  // namespace corvane::full
