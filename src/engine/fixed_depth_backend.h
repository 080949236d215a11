// The fixed-depth search as a search service's backend: the book, then the
// deepening, each finished depth reported with its one-move line.
#pragma once

#include "board/board.h"
#include "engine/engine.h"
#include "engine/search_backend.h"

namespace corvane {

class FixedDepthBackend final : public SearchBackend {
 public:
  // The engine searches on board, which each job sets to its root.
  FixedDepthBackend(Engine& engine, Board& board) : engine_(engine), board_(board) {}

  SearchOutcome run(const SearchJob& job, const SearchControl& control,
                    SearchReporter& reporter) override;

 private:
  Engine& engine_;
  Board& board_;
};

}  // namespace corvane
