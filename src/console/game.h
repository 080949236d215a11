// The one game object: two seats, the board, the record of played moves, how
// the game ended, the engine, the set-up position and the protocol mode, plus
// the console streams every message of the program goes through.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

#include "board/board.h"
#include "board/types.h"
#include "notation/textline.h"

namespace corvane {

class Engine;

constexpr int ResultDraw = 1;
constexpr int ResultWhiteWon = 2;
constexpr int ResultBlackWon = 4;

constexpr int MaxNameLength = 99;       // a Player name holds 99 characters
constexpr int MaxMoveTextLength = 15;   // a history text holds 15 characters
constexpr int MaxSetupFenLength = 511;  // the set-up FEN holds 511 characters

struct Player {
  int isHuman = 1;
  std::string name = "Unnamed";  // never longer than MaxNameLength
  int colour = White;

  // Copies at most MaxNameLength characters of the text.
  void setName(const std::string& text);
};

struct MoveHistory {
  MoveList moves;              // played moves, oldest first
  std::string text[MaxMoves];  // SAN of each, with "+" or "#"
};

class Game {
 public:
  // The streams are the console: every question reads `in`, every message goes to `out`.
  Game(std::istream& in, std::ostream& out);
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Player blackPlayer;
  Player whitePlayer;
  Board board;
  MoveHistory history;
  int result = 0;
  std::unique_ptr<Engine> engine;
  std::string setupFen;
  int setUp = 0;
  int xboardMode = 0;

  std::istream& in;
  std::ostream& out;
  // True when `in` is an interactive terminal: the pause then reads one raw key.
  bool terminalInput = false;

  // One line of `in` by the one line rule (notation/textline.h). A line too long
  // to keep is answered at the console; the caller asks again or reads on.
  LineRead readLine(std::string& line);

  // 32 gives the black seat, any other value (-1 included) the white seat.
  Player& playerFor(int colour) { return colour == Black ? blackPlayer : whitePlayer; }
  bool hasGame() const { return board.sideToMove != NoGame || result != 0; }

  const std::string& moveTextAt(int i) const { return history.text[i]; }
  void setMoveText(int i, const std::string& text);
  void appendCheckMark(int i) { history.text[i] += '+'; }
  void appendMateMark(int i) { history.text[i] += '#'; }

  void markDraw() { result |= ResultDraw; }
  void markWhiteWon() { result |= ResultWhiteWon; }
  void markBlackWon() { result |= ResultBlackWon; }
  int isDraw() const { return result & ResultDraw; }
  int whiteWon() const { return result & ResultWhiteWon; }
  int blackWon() const { return result & ResultBlackWon; }

  void setSetupFen(const std::string& text) { setupFen = text; }
  void markSetUp() { setUp = 1; }
};

}  // namespace corvane
