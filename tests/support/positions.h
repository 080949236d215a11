// Setting up and showing positions in tests.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/board.h"
#include "console/display.h"
#include "console/game.h"

namespace corvane::testing {

inline Board boardFrom(const std::string& fen) {
  Board board;
  EXPECT_EQ(board.setFromFen(fen.c_str()), FenOk) << fen;
  return board;
}

// What showBoard writes for the position.
inline std::string boardText(const Board& board) {
  std::ostringstream out;
  std::istringstream in;
  Game view(in, out);
  view.board = board;
  showBoard(view);
  return out.str();
}

}  // namespace corvane::testing
