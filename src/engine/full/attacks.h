// The full search reads the board's bitboard attack tables under its own names.
#pragma once

#include "board/bitboard.h"

namespace corvane::full {
using namespace corvane::bitboard;
}  // namespace corvane::full
