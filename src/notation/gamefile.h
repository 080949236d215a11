// Game files: a PGN text with a fixed set of tags in a fixed order, an empty
// line and the moves in SAN with move numbers. One table of tags drives both the
// writer and the reader, which takes the tags by their line position.
#pragma once

#include <iosfwd>
#include <span>
#include <string>

namespace corvane {

// The tag values a game file carries.
struct GameFileTags {
  std::string whiteName;
  bool whiteHuman = true;
  std::string blackName;
  bool blackHuman = true;
  int setUp = 0;       // read: 1 when the tag holds a number other than 0
  std::string fen;     // present in the file only when setUp is not 0
  std::string result;  // the result token
};

// "1/2-1/2", "1-0", "0-1" or "*", tested in that order.
const char* resultToken(bool draw, bool whiteWon, bool blackWon);
bool isFinishedResult(const std::string& token);

// The whole file: the tags, an empty line, the move section and its result token.
// blackMovedFirst: the first move text is black's.
void writeGameFile(std::ostream& out, const GameFileTags& tags,
                   std::span<const std::string> moveTexts, bool blackMovedFirst);

// Reads the tag lines and the empty line after them. A tag line that does not
// match its tag, or holds an empty value, leaves that value as `tags` held it.
GameFileTags readGameFileTags(std::istream& in, GameFileTags tags);

// The words of the move section, one at a time.
struct MoveToken {
  enum Kind {
    End,         // the file ended before the "*" that closes the section
    Finish,      // "*"
    Skip,        // a move number or a result token (a word that begins with a digit)
    BlackFirst,  // "...": the first move is black's
    San,         // anything else: a move to read as SAN
  };
  Kind kind = End;
  std::string text;  // at most MaxMoveWordLength characters of the word
};
constexpr std::size_t MaxMoveWordLength = 399;
MoveToken readMoveToken(std::istream& in);

}  // namespace corvane
