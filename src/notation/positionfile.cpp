/*
 * Writes a board as one line of FEN text and reads such a line back without parsing it.
 */
#include "notation/positionfile.h"

#include <ostream>

#include "board/board.h"
#include "notation/textline.h"

namespace corvane {

void writePositionFile(std::ostream& out, const Board& board) { out << board.toFen() << '\n'; }

std::string readPositionFile(std::istream& in) {
  std::string line;
  readLine(in, line);
  return line;
}

}  // namespace corvane
