// Position files: one line, the position's FEN text. Only the first line of a
// file is read.
#pragma once

#include <iosfwd>
#include <string>

namespace corvane {

class Board;

void writePositionFile(std::ostream& out, const Board& board);
// The first line; empty for an empty file or a line too long to keep.
std::string readPositionFile(std::istream& in);

}  // namespace corvane
