// PGN as real files hold it: games one after another, replayed on the Board.
//
// The reader takes any tags in any order, comments ({...} and ; to the line end),
// variations (skipped, nested), NAGs and annotation marks, move numbers in every
// common form (1. 1... 1.e4), check and mate marks, e8=Q and e8Q, O-O and 0-0,
// result tokens and % escape lines. Memory stays bounded whatever the input: no
// token, tag or game is kept beyond a fixed size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>
#include <vector>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

enum class GameResult { Unknown, WhiteWon, BlackWon, Draw };

struct PgnTag {
  std::string name;
  std::string value;  // unescaped
};

struct PgnGame {
  std::uint64_t number = 0;  // 1 for the first game of the stream
  bool hasFen = false;       // a FEN tag, not switched off by SetUp "0"
  std::string fen;
  std::string variant;  // the Variant tag when it names something other than standard chess
  GameResult result = GameResult::Unknown;
  // Every tag in the order read, the first MaxTags of them (a repeated name
  // keeps its last value).
  std::vector<PgnTag> tags;
  // Main-line move texts (annotation marks removed), the first maxMoves of them.
  std::vector<std::string> moves;
  bool movesCut = false;  // the game had more moves than were kept
};

class PgnReader {
 public:
  // Keeps at most maxMoves move texts of each game; the rest is read and dropped.
  PgnReader(std::istream& in, std::size_t maxMoves);
  // The next game; false when the stream holds no further game.
  bool next(PgnGame& game);
  std::uint64_t bytesRead() const { return consumed_; }

  // Longest move text and tag value kept; longer ones are cut (and then fail).
  static constexpr std::size_t MaxTokenLength = 32;
  static constexpr std::size_t MaxTagValueLength = 255;
  static constexpr std::size_t MaxTags = 64;

 private:
  int peek();
  int get();
  void skipLine();
  void skipBraceComment();
  void readTag(PgnGame& game);
  // A token of symbol characters; its first character is already taken.
  void readSymbol(int first, std::string& token);
  // Handles one movetext symbol; true when it ended the game.
  bool takeSymbol(std::string& token, PgnGame& game);
  bool refill();

  std::istream& in_;
  std::size_t maxMoves_;
  std::vector<char> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  bool atLineStart_ = true;
  std::uint64_t consumed_ = 0;
  std::uint64_t games_ = 0;
  // A tag that opened the next game while the previous one had no result token.
  bool pendingTag_ = false;
};

enum class SanError { None, Unreadable, Illegal, Ambiguous };
// The word messages use for an error: "illegal", "ambiguous" or "unreadable".
const char* sanErrorName(SanError error);

// The legal move of side that a SAN text names, in any usual form (Nbd7, R1e2,
// exd6, e8=Q, e8Q, O-O, 0-0-0, also e2e4 and Ng1-f3), with the error when there
// is none. The board is left with the same position (its piece-table order may
// change, as after any legality test).
Move readSan(std::string_view text, Board& board, int side, SanError& error);

// Receives each position of a replayed game with the move played in it.
class PositionVisitor {
 public:
  virtual ~PositionVisitor() = default;
  // ply counts from 0 at the game's first position.
  virtual void position(const Board& board, int side, Move move, int ply) = 0;
};

struct ReplayOutcome {
  enum Kind { Complete, BadSetUp, BadMove, Variant } kind = Complete;
  SanError sanError = SanError::None;
  int ply = 0;       // index of the bad move in the game's move list
  std::string text;  // the offending move text or FEN
};

// Sets up the game's start position on board and plays its moves, up to maxPlies
// of them, telling visitor each position before its move. Stops at the first
// move that names no legal move (that move and the rest are not told).
ReplayOutcome replayGame(const PgnGame& game, Board& board, int maxPlies, PositionVisitor& visitor);

}  // namespace corvane
