// Perft by a legal generator of its own on bitboards that counts the last ply
// from move sets. It answers for positions reachable in play (one king each, no
// pawn on a back rank, the side not to move not in check, castling rights that
// match the king and rook squares); for any other it gives no answer.
#pragma once

#include <cstdint>
#include <optional>

#include "board/board.h"
#include "perft/bulkperft_tables.h"

namespace corvane {

std::optional<std::uint64_t> bulkPerft(const Board& board, int side, int depth);

namespace bulkperft {
// The generator's view of the position with side to move, when it takes it.
std::optional<Position> positionOf(const Board& board, int side);
}  // namespace bulkperft

}  // namespace corvane
