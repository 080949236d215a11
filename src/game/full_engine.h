// The process's one full engine: the full search's backend (its table and
// threads), the fixed-depth backend beside it, and the service that runs the
// chosen one after the game's book. The game makes it when it is first needed
// and shares it between the front ends that search through the service (the
// console's full player, the UCI session); one of them searches at a time.
#pragma once

#include <optional>

#include "engine/book/book.h"
#include "engine/classic/backend.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/full/backend.h"
#include "engine/search_backend.h"
#include "engine/search_service.h"

namespace corvane {

class FullEngine {
 public:
  // classic: the fixed-depth search its other backend runs; book may be null.
  FullEngine(FixedDepthSearch& classic, const OpeningBook* book);

  SearchService& service() { return service_; }
  // Only while no search runs.
  full::Backend& full() { return full_; }
  // The fixed-depth search in place of the full one, or back; only while no search runs.
  void useClassic(bool on) { chosen_.classic = on; }

 private:
  // Runs the backend chosen, without the service knowing which.
  struct Chosen final : SearchBackend {
    Chosen(SearchBackend& strong, SearchBackend& fixed) : strong(strong), fixed(fixed) {}
    SearchBackend& current() const { return classic ? fixed : strong; }
    SearchOutcome run(const SearchJob& job, const SearchControl& control,
                      SearchReporter& reporter) override {
      return current().run(job, control, reporter);
    }
    std::optional<TimeBudget> timeBudget(const SearchJob& job) const override {
      return current().timeBudget(job);
    }
    SearchBackend& strong;
    SearchBackend& fixed;
    bool classic = false;
  };

  full::Backend full_;
  FixedDepthBackend classic_;
  Chosen chosen_{full_, classic_};
  // Last: it stops a running search, which still answers, before the rest goes.
  SearchService service_;
};

}  // namespace corvane
