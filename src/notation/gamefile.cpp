#include "notation/gamefile.h"

#include <algorithm>
#include <cctype>
#include <istream>
#include <ostream>
#include <sstream>

#include "board/board.h"
#include "console/commands.h"
#include "console/files.h"
#include "console/game.h"
#include "game/play.h"
#include "notation/position.h"
#include "notation/san.h"
#include "notation/textline.h"

namespace corvane {

namespace {

constexpr int LineBreakColumn = 70;
// Words of the move section are kept up to this many characters and longer ones
// read whole and cut: the SAN reader looks at a word's first few characters only.
constexpr std::size_t MaxWordLength = 399;

const char* resultToken(const Game& game) {
  if (game.isDraw()) return "1/2-1/2";
  if (game.whiteWon()) return "1-0";
  if (game.blackWon()) return "0-1";
  return "*";
}

// Writes the move section and counts the characters of the current line, so
// that a line end follows the first text that takes a line to 70 or more.
class MoveSectionWriter {
 public:
  explicit MoveSectionWriter(std::ostream& file) : file_(file) {}

  void write(const std::string& text) {
    file_ << text;
    column_ += text.size();
  }
  void separate() {
    if (column_ < LineBreakColumn) {
      write(" ");
    } else {
      file_ << '\n';
      column_ = 0;
    }
  }

 private:
  std::ostream& file_;
  std::size_t column_ = 0;
};

void writeMoveSection(const Game& game, std::ostream& file) {
  const int count = std::clamp(game.history.moves.count, 0, MaxMoves);
  MoveSectionWriter writer(file);
  int i = 0;
  int number = 1;
  if (count >= 1 && game.history.moves[0].isBlackMover()) {
    writer.write("1. ... " + game.moveTextAt(0) + " ");
    i = 1;
    number = 2;
  }
  while (i < count) {
    writer.write(std::to_string(number) + ". " + game.moveTextAt(i++));
    writer.separate();
    if (i < count) {
      writer.write(game.moveTextAt(i++));
      writer.separate();
    }
    ++number;
  }
  file << resultToken(game) << '\n';
}

// The value of a tag line "[Name "value"...", or false when the line is no such
// tag or its value is empty. The value ends at the next double quote, or with
// toLastQuote at the line's last one; without a closing quote it runs to the line end.
bool tagValue(const std::string& line, const std::string& tag, std::string& value,
              bool toLastQuote = false) {
  const std::string head = "[" + tag + " \"";
  if (line.compare(0, head.size(), head) != 0) return false;
  std::size_t end = toLastQuote ? line.rfind('"') : line.find('"', head.size());
  if (end < head.size()) end = std::string::npos;
  value =
      line.substr(head.size(), end == std::string::npos ? std::string::npos : end - head.size());
  return !value.empty();
}

// A line too long to keep matches no tag.
std::string readLine(std::istream& file) {
  std::string line;
  corvane::readLine(file, line);
  return line;
}

void readPlayer(std::istream& file, Player& player, const char* nameTag, const char* typeTag) {
  std::string value;
  if (tagValue(readLine(file), nameTag, value)) player.setName(value);
  if (tagValue(readLine(file), typeTag, value)) player.isHuman = value == "program" ? 0 : 1;
}

// An optional sign and digits, as a number is read; only whether it is 0 matters,
// so a long run of digits cannot overflow.
bool isNonZeroNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool nonZero = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) nonZero |= text[i] != '0';
  return nonZero;
}

// Reads the next white-space-separated word, keeping at most MaxWordLength
// characters of it; false at the end of the file.
bool readWord(std::istream& file, std::string& word) {
  word.clear();
  // peek() and get() turn a read error into a failed stream, never an exception.
  constexpr int End = std::char_traits<char>::eof();
  const auto isSpace = [](int c) { return std::isspace(c) != 0; };
  int c;
  while ((c = file.peek()) != End && isSpace(c)) file.get();
  while ((c = file.peek()) != End && !isSpace(c)) {
    file.get();
    if (word.size() < MaxWordLength) word.push_back(static_cast<char>(c));
  }
  return !word.empty();
}

void abandonLoad(Game& game, const std::string& message) {
  game.out << message << '\n';
  startNewGame(game);
}

bool sideCanMove(const Board& board) {
  return board.sideToMove == White || board.sideToMove == Black;
}

void replayMoves(Game& game, std::istream& file) {
  std::string word;
  for (;;) {
    if (!readWord(file, word)) {
      abandonLoad(game, "Game loading terminated prematurely. Resetting.");
      return;
    }
    if (word == "*") {
      game.out << "Game Loaded. " << game.board.blackPlies << " full moves made.\n";
      return;
    }
    if (word[0] >= '0' && word[0] <= '9') continue;
    if (word == "...") {
      // Lets a game whose first move was black's replay from a position with
      // white to move. Only before the first move: later it would hand one side
      // two moves in a row on a board whose en-passant square is the other's.
      if (game.board.sideToMove == White && game.history.moves.count == 0) {
        game.board.toggleSide();
        game.board.epSquare = 0;
      }
      continue;
    }
    MoveList legal;
    if (sideCanMove(game.board)) game.board.legalMoves(game.board.sideToMove, legal);
    const Move move = sanToMove(word.c_str(), legal);
    if (move.isNone()) {
      abandonLoad(game,
                  "Load Error: Cannot interpret '" + visibleText(word) + "' as a move. Resetting.");
      return;
    }
    // Checked here too, so that the full record gets the load's message alone.
    if (game.history.moves.count >= MaxMoves || !performMove(game, move, 1)) {
      abandonLoad(game, "Load Error: The game is longer than the " + std::to_string(MaxMoves) +
                            " moves a game can hold. Resetting.");
      return;
    }
  }
}

}  // namespace

void saveGame(Game& game, int argc, const std::string& fileName) {
  if (argc != 1) {
    game.out << "Illegal number of parameters.\n";
    return;
  }
  const std::string name = withDefaultExtension(fileName, ".pgx");
  if (!mayWrite(game, name)) return;
  std::ostringstream file;
  const char* token = resultToken(game);
  file << "[Event \"CORVANE 1.0 Game\"]\n"
       << "[Site \"Unknown Computer\"]\n"
       << "[Date \"????.??.??\"]\n"
       << "[Round \"1\"]\n"
       << "[White \"" << game.whitePlayer.name << "\"]\n"
       << "[WhiteType \"" << (game.whitePlayer.isHuman ? "human" : "program") << "\"]\n"
       << "[Black \"" << game.blackPlayer.name << "\"]\n"
       << "[BlackType \"" << (game.blackPlayer.isHuman ? "human" : "program") << "\"]\n"
       << "[SetUp \"" << game.setUp << "\"]\n";
  if (game.setUp != 0) file << "[FEN \"" << game.setupFen << "\"]\n";
  file << "[Result \"" << token << "\"]\n\n";
  writeMoveSection(game, file);
  reportSave(game, name, file.str(), "Game saved.");
}

void loadGame(Game& game, int argc, const std::string& fileName) {
  if (argc != 1) {
    game.out << "Illegal number of parameters.\n";
    return;
  }
  if (game.board.sideToMove != NoGame) {
    game.out << "A game is in progress. Please 'resign' first.\n";
    return;
  }
  const std::string name = withDefaultExtension(fileName, ".pgx");
  InputFile input(name);
  if (!input.isOpen()) {
    reportCannotOpen(game, name, "input");
    return;
  }
  std::istream& file = input.stream();
  newGame(game);

  for (int skipped = 0; skipped < 4; ++skipped) readLine(file);
  readPlayer(file, game.whitePlayer, "White", "WhiteType");
  readPlayer(file, game.blackPlayer, "Black", "BlackType");

  std::string value;
  const bool setUp = tagValue(readLine(file), "SetUp", value) && isNonZeroNumber(value);
  if (setUp) {
    // A set-up text may hold quotes of its own (an EPD id), which the writer keeps.
    if (!tagValue(readLine(file), "FEN", value, true)) value.clear();
    if (setBoard(game, 1, {value}, false) != 0) {
      abandonLoad(game, "Load Error: Cannot set start position. Resetting.");
      return;
    }
  }
  if (tagValue(readLine(file), "Result", value) &&
      (value == "1/2-1/2" || value == "1-0" || value == "0-1")) {
    abandonLoad(game, "You cannot load a finished game. Resetting.");
    return;
  }
  readLine(file);
  replayMoves(game, file);
}

}  // namespace corvane
