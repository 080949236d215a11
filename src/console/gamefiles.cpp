/*
 * Writes the running game to a game file and rebuilds a game from one. Saving settles the target
 * name first, then gathers the tags and the recorded move texts into a string and leaves the
 * writing to reportSave. Loading starts a new game, applies the tags and any set-up position, then
 * replays the moves one by one through performMove. A load that fails after the new game was
 * started goes through abandonLoad, so no half-replayed game is left.
 */
#include "console/gamefiles.h"

#include <algorithm>
#include <ostream>
#include <span>
#include <sstream>

#include "board/board.h"
#include "console/commands.h"
#include "console/files.h"
#include "console/game.h"
#include "console/positions.h"
#include "game/play.h"
#include "notation/gamefile.h"
#include "notation/san.h"
#include "notation/textline.h"

namespace corvane {

namespace {

GameFileTags tagsOf(const Game& game) {
  GameFileTags tags;
  tags.whiteName = game.whitePlayer.name;
  tags.whiteHuman = game.whitePlayer.isHuman != 0;
  tags.blackName = game.blackPlayer.name;
  tags.blackHuman = game.blackPlayer.isHuman != 0;
  tags.setUp = game.setUp;
  tags.fen = game.setUp != 0 ? game.setupFen : "";
  tags.result = resultToken(game.isDraw(), game.whiteWon(), game.blackWon());
  return tags;
}

// Replaces whatever the load has built so far with a fresh game; callers must return at once,
// since the record they were filling is gone.
void abandonLoad(Game& game, const std::string& message) {
  game.out << message << '\n';
  startNewGame(game);
}

bool sideCanMove(const Board& board) {
  return board.sideToMove == White || board.sideToMove == Black;
}

// Needs the start position already on the board, since each SAN text is resolved against the legal
// moves of the position reached so far. Running out of file before a finish token counts as a
// failed load.
void replayMoves(Game& game, std::istream& file) {
  for (;;) {
    const MoveToken token = readMoveToken(file);
    switch (token.kind) {
      case MoveToken::End:
        abandonLoad(game, "Game loading terminated prematurely. Resetting.");
        return;
      case MoveToken::Finish:
        game.out << "Game Loaded. " << game.board.blackPlies << " full moves made.\n";
        return;
      case MoveToken::Skip:
        continue;
      case MoveToken::BlackFirst:
        // Lets a game whose first move was black's replay from a position with
        // white to move. Only before the first move: later it would hand one side
        // two moves in a row on a board whose en-passant square is the other's.
        if (game.board.sideToMove == White && game.history.count() == 0) {
          game.board.toggleSide();
          game.board.epSquare = 0;
        }
        continue;
      case MoveToken::San:
        break;
    }
    MoveList legal;
    // sideToMove can also hold NoGame, for which there are no moves to generate.
    if (sideCanMove(game.board)) game.board.legalMoves(game.board.sideToMove, legal);
    const Move move = sanToMove(token.text.c_str(), legal);
    if (move.isNone()) {
      abandonLoad(game, "Load Error: Cannot interpret '" + visibleText(token.text) +
                            "' as a move. Resetting.");
      return;
    }
    // Checked here too, so that the full record gets the load's message alone.
    if (game.history.full() || !performMove(game, move, 1)) {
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
  const MoveList& moves = game.history.moves;
  // Kept in range before the cast below, where a negative count would become a huge size.
  const int count = std::clamp(moves.count, 0, MaxMoves);
  std::ostringstream text;
  writeGameFile(text, tagsOf(game),
                std::span<const std::string>(game.history.text, static_cast<std::size_t>(count)),
                count >= 1 && moves[0].isBlackMover());
  reportSave(game, name, text.str(), "Game saved.");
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
  // setBoard refuses to work while no game is in progress, so the new game has to come before the
  // tags are applied.
  newGame(game);

  const GameFileTags tags = readGameFileTags(input.stream(), tagsOf(game));
  game.whitePlayer.setName(tags.whiteName);
  game.whitePlayer.isHuman = tags.whiteHuman ? 1 : 0;
  game.blackPlayer.setName(tags.blackName);
  game.blackPlayer.isHuman = tags.blackHuman ? 1 : 0;
  // setBoard is told not to reset on failure, because abandonLoad does it after giving the load's
  // own message.
  if (tags.setUp != 0 && setBoard(game, 1, {tags.fen}, false) != 0) {
    abandonLoad(game, "Load Error: Cannot set start position. Resetting.");
    return;
  }
  if (isFinishedResult(tags.result)) {
    abandonLoad(game, "You cannot load a finished game. Resetting.");
    return;
  }
  replayMoves(game, input.stream());
}

}  // namespace corvane
