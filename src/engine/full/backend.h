// The full search as a search service's backend: the full search on the
// job's position with the game's earlier positions for repetitions, its lines
// reported as plain moves.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

#include "engine/full/search.h"
#include "engine/full/strength.h"
#include "engine/full/time_manager.h"
#include "engine/search_backend.h"

namespace corvane::full {

class Backend final : public SearchBackend {
 public:
  explicit Backend(int hashMiB = DefaultHashMiB) : search_(hashMiB) {}

  SearchOutcome run(const SearchJob& job, const SearchControl& control,
                    SearchReporter& reporter) override;

  // Only while no search runs.
  void setHashMiB(int mib) { search_.setHashMiB(mib); }
  void clearHash() { search_.clearHash(); }
  void newGame() { search_.newGame(); }
  void setMoveOverhead(milliseconds overhead) { overhead_ = overhead; }
  void setThreads(int count) { search_.setThreads(count); }
  void setNetwork(std::shared_ptr<const NetworkWeights> weights) {
    search_.setNetwork(std::move(weights));
  }
  // A rating to play at (strengthLevel), or none for full strength.
  void setStrength(std::optional<int> elo);
  // The seed of a limited search's choices, mixed with each position's key.
  void setStrengthSeed(std::uint64_t seed) { strengthSeed_ = seed; }

 private:
  TimeBudget clockShare(milliseconds timeLeft, milliseconds increment,
                        int movesToGo) const override {
    return fullClockBudget(timeLeft, increment, movesToGo, overhead_);
  }
  milliseconds moveOverhead() const override { return overhead_; }

  Search search_;
  milliseconds overhead_ = MoveOverhead;
  std::optional<StrengthLevel> strength_;
  std::uint64_t strengthSeed_ = DefaultStrengthSeed;
};

}  // namespace corvane::full
