// The record of one game: two seats, the board, the played moves, how the game
// ended and the position it was set up from.
#pragma once

#include <string>

#include "board/board.h"
#include "board/types.h"

namespace corvane {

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
  void setName(const std::string& text) { name = text.substr(0, MaxNameLength); }
};

struct MoveHistory {
  MoveList moves;              // played moves, oldest first
  std::string text[MaxMoves];  // SAN of each, with "+" or "#"

  int count() const { return moves.count; }
  bool full() const { return moves.count >= MaxMoves; }
  // Appends a played move with its text, cut to MaxMoveTextLength - 1
  // characters; the caller has made sure the history is not full.
  void push(Move move, const std::string& san) {
    text[moves.count] = san.substr(0, MaxMoveTextLength - 1);
    moves.entries[moves.count] = move;
    ++moves.count;
  }
  // Takes the last move off and returns it; the history holds one at least.
  Move pop() { return moves[--moves.count]; }
  void clear() { moves.count = 0; }
};

struct GameRecord {
  Player blackPlayer;
  Player whitePlayer;
  Board board;
  MoveHistory history;
  int result = 0;
  std::string setupFen;
  int setUp = 0;

  // 32 gives the black seat, any other value (-1 included) the white seat.
  Player& playerFor(int colour) { return colour == Black ? blackPlayer : whitePlayer; }
  bool hasGame() const { return board.sideToMove != NoGame || result != 0; }

  const std::string& moveTextAt(int i) const { return history.text[i]; }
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
