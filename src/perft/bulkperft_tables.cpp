#include "perft/bulkperft_tables.h"

#include <memory>

#include "board/board.h"
#include "board/types.h"

namespace corvane::bulkperft {

namespace {

std::unique_ptr<Tables> build() {
  auto t = std::make_unique<Tables>();
  // The Board's table, by bit instead of 0x88 square.
  for (int s = 0; s < 64; ++s) {
    t->castlingKeep[s] =
        static_cast<std::uint8_t>(boardtables::Castling.keep[boardtables::squareOfBit(s)]);
  }
  return t;
}

}  // namespace

const Tables& tables() {
  // Initialisation of a local static runs once even when several threads arrive together, and the
  // returned reference stays valid until the program's statics are destroyed.
  static const std::unique_ptr<Tables> built = build();
  return *built;
}

}  // namespace corvane::bulkperft
