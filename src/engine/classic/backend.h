// The fixed-depth search as a search service's backend: the deepening, each
// finished depth reported with its one-move line.
#pragma once

#include "board/board.h"
#include "engine/classic/fixed_depth_search.h"
#include "engine/search_backend.h"

namespace corvane {

class FixedDepthBackend final : public SearchBackend {
 public:
  explicit FixedDepthBackend(FixedDepthSearch& search) : search_(search) {}

  SearchOutcome run(const SearchJob& job, const SearchControl& control,
                    SearchReporter& reporter) override;

 private:
  FixedDepthSearch& search_;
  Board board_;  // the job's root, searched on
};

}  // namespace corvane
