// Opening books made in tests, in the book file's own format.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>

#include "board/board.h"
#include "engine/book/book.h"

namespace corvane::testing {

// Loads into book a file of one entry: move in board's position.
inline void loadOneEntry(OpeningBook& book, const Board& board, Move move) {
  std::string bytes;
  const auto put32 = [&](std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(v >> (8 * i));
  };
  put32(1);
  for (int sq = 0; sq < 128; ++sq)
    bytes += static_cast<char>(onBoard(sq) && !board.isEmpty(sq) ? board.codeAt(sq) : 0);
  bytes += static_cast<char>(board.sideToMove);
  bytes += static_cast<char>(board.castlingRights);
  bytes += static_cast<char>(board.epSquare);
  put32(move.word());
  std::istringstream in(bytes);
  book.load(in);
}

}  // namespace corvane::testing
