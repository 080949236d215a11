// PGN written for other programs to read: the tags, then the movetext with
// move numbers, suffix marks, comments and variations, in lines of at most 79
// characters.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "notation/pgn_reader.h"

namespace corvane {

struct PgnMoveText {
  std::string san;
  std::string mark;     // "?!", "?", "??", ... written straight after the move
  std::string comment;  // without braces; empty: none
  // Alternatives to this move, each a line from the same position.
  std::vector<std::vector<PgnMoveText>> variations;
};

struct PgnGameText {
  std::vector<PgnTag> tags;  // in the order written
  std::string comment;       // before the first move; empty: none
  int firstMoveNumber = 1;
  bool blackFirst = false;  // the first move is black's
  std::vector<PgnMoveText> moves;
  std::string result = "*";
};

// The game and an empty line after it. A closing brace inside a comment and
// line ends are written as blanks; quotes and backslashes in tag values are escaped.
void writePgnGame(std::ostream& out, const PgnGameText& game);

// The result token of a read game.
const char* pgnResultToken(GameResult result);

}  // namespace corvane
