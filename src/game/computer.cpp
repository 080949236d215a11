#include "game/computer.h"

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <string>

#include "console/game.h"
#include "console/terminal.h"
#include "engine/engine.h"
#include "game/play.h"
#include "notation/coordinate.h"
#include "notation/san.h"

namespace corvane {

namespace {

constexpr std::int64_t MillisPerSecond = 1000;
constexpr std::int64_t BookNodeCount = -1;

// The game whose chain of computer turns is running, if any.
const Game* chainGame = nullptr;

class ChainScope {
 public:
  explicit ChainScope(const Game& game) { chainGame = &game; }
  ~ChainScope() { chainGame = nullptr; }
  ChainScope(const ChainScope&) = delete;
  ChainScope& operator=(const ChainScope&) = delete;
};

// From- and to-square; the protocol also needs a promotion's piece letter,
// else the interface reads the move as a different one.
std::string moveText(const Game& game, Move m) {
  return game.xboardMode != 0 ? coordinateText(m) : squareName(m.from()) + squareName(m.to());
}

// Writes why the side to move cannot be searched; false when it can.
bool refuseSearch(Game& game) {
  Board& board = game.board;
  if (board.sideToMove == NoGame) {
    game.out << "No game in progress." << std::endl;
    return true;
  }
  // On a copy: the legality filter makes and unmakes moves, which can reorder
  // the piece table and so change what the search on the game's board picks.
  Board scratch = board;
  MoveList legal;
  scratch.legalMoves(scratch.sideToMove, legal);
  if (legal.count == 0) {
    game.out << "No legal moves." << std::endl;
    return true;
  }
  return false;
}

// Searches for the side to move and writes the console's thinking lines.
Move think(Game& game) {
  if (game.xboardMode == 0) game.out << "The computer is thinking..." << std::flush;
  const Move m = game.engine->chooseMove(game.board.sideToMove);
  if (game.xboardMode == 0) {
    game.out << "Done!" << std::endl;
    printStatistics(game);
  }
  return m;
}

// One turn of the computer; true when its move was played.
bool playOneTurn(Game& game) {
  if (refuseSearch(game)) return false;
  // A move that cannot be recorded must not be announced either: an interface
  // would play it on its own board.
  if (historyIsFull(game)) {
    reportHistoryFull(game);
    return false;
  }
  const int side = game.board.sideToMove;
  const Move m = think(game);
  if (m.isNone()) {
    game.out << "No legal moves." << std::endl;
    return false;
  }
  game.out << (game.xboardMode ? "move " : "Computer moves: ") << moveText(game, m) << std::endl;

  if (game.playerFor(opponentOf(side)).isHuman == 0 && game.xboardMode == 0) {
    game.out << "Continue? <enter/n> " << std::endl;
    const int key = readKey(game);
    if (key == 'n' || key < 0) return false;  // end of input counts as "n"
  }
  return performMove(game, m, 0);
}

}  // namespace

bool computerChainRunning(const Game& game) { return chainGame == &game; }

void computerMove(Game& game) {
  if (computerChainRunning(game)) {
    playOneTurn(game);
    return;
  }
  ChainScope scope(game);
  while (playOneTurn(game)) {
    const int side = game.board.sideToMove;
    if (side == NoGame || game.playerFor(side).isHuman != 0) break;
  }
}

std::string statisticsLine(int timeUsed, std::int64_t nodeCount) {
  const std::int64_t millis = timeUsed;
  const std::int64_t seconds = millis / MillisPerSecond;
  std::string line = "Time used: " + std::to_string(seconds) + " s; ";
  if (nodeCount == BookNodeCount) return line + "BOOKMOVE; ";
  // Whole seconds from one second on; below that the milliseconds (at least
  // one), so a fast search never divides by zero.
  const std::int64_t rate = seconds >= 1
                                ? nodeCount / seconds
                                : nodeCount * MillisPerSecond / std::max<std::int64_t>(millis, 1);
  return line + "Nodes/s: " + std::to_string(rate) + "; ";
}

void printStatistics(Game& game) {
  game.out << statisticsLine(game.engine->timeUsed(), game.engine->nodeCount()) << std::endl;
}

void goCommand(Game& game) {
  if (refuseSearch(game)) return;
  game.playerFor(game.board.sideToMove).isHuman = 0;
  computerMove(game);
}

void hintCommand(Game& game) {
  if (refuseSearch(game)) return;
  const Move m = think(game);
  if (m.isNone()) {
    game.out << "No legal moves." << std::endl;
    return;
  }
  game.out << "Hint: " << moveText(game, m) << std::endl;
}

}  // namespace corvane
