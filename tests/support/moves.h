// Finding a move by its coordinate text (e2e4, e7e8q) in tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "notation/coordinate.h"

namespace corvane::testing {

// The move of list written as word, or none.
inline Move listedMove(const MoveList& list, const std::string& word) {
  for (Move m : list)
    if (coordinateText(m) == word) return m;
  return Move();
}

// The legal move of the side to move written as word, or none.
inline Move findLegalMove(Board& board, const std::string& word) {
  MoveList list;
  board.legalMoves(board.sideToMove, list);
  return listedMove(list, word);
}

// As findLegalMove, for a move the test relies on: its absence is a failure.
inline Move legalMove(Board& board, const std::string& word) {
  const Move m = findLegalMove(board, word);
  if (m.isNone()) ADD_FAILURE() << "no legal move " << word;
  return m;
}

// Plays coordinate moves from the start position, switching the side as a game does.
inline Board afterMoves(const std::vector<std::string>& moves) {
  Board board;
  EXPECT_EQ(board.setFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1"), FenOk);
  for (const std::string& text : moves) {
    const Move m = parseCoordinateMove(text.c_str(), board);
    EXPECT_TRUE(m) << text;
    board.makeMove(m);
    board.toggleSide();
  }
  return board;
}

}  // namespace corvane::testing
