// The one door between the game's board and the full position: the game's
// Board and move words come in here, plain moves go out. No other file of the
// full engine includes board/board.h.
#pragma once

#include <vector>

#include "board/types.h"
#include "engine/full/position.h"
#include "engine/search_backend.h"

namespace corvane::full {

// The position of a Board (its pieces, side, castling rights, en-passant
// square and halfmove count). False when the board holds no game, a side
// lacks its king or the side not to move is in check.
bool positionOf(const corvane::Board& board, Position& pos);
// The full move of a board's legal move word.
Move moveOf(corvane::Move m);
// A full move as the interfaces write it: its squares and promotion.
PlainMove plainMove(Move m);

// The job's set-up with its moves played: root, and the keys of the game's
// positions before it, oldest first. False when the set-up is no position.
bool rootOf(const SearchJob& job, Position& root, std::vector<Key>& keys);

}  // namespace corvane::full
