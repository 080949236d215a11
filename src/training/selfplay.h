// Games of the full search against itself at a node count per move, for
// training positions: each quiet position's text, the search's score and the
// game's result. A game depends only on its start, its seed and the settings.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/full/position.h"
#include "engine/full/search.h"

namespace corvane::training {

struct SelfPlaySettings {
  std::int64_t nodes = 5000;   // per move: no new iteration after these
  std::int64_t hardNodes = 0;  // and never more than these (0: nodes, a fixed count)
  int randomPlies = 0;         // uniformly random legal plies before the search plays
  // One random ply more for half the games (by seed), so that either colour
  // plays the last random move.
  bool balancedPlies = false;
  // A start the search scores beyond startBound (centipawns) after the random
  // plies is drawn again, up to startAttempts times (0 bound: every start kept).
  int startBound = 0;
  int startAttempts = 32;
  int skipPlies = 8;   // searched plies not recorded at the start of each game
  int maxPlies = 400;  // a game this long is drawn
  // Resignation: both sides' scores beyond resignScore (the same side ahead)
  // for resignPlies plies in a row. 0 plies: never.
  int resignScore = 1000;
  int resignPlies = 8;
  // Agreed draw: scores within drawScore for drawPlies plies in a row, once
  // drawFromPly plies have been played. 0 plies: never.
  int drawScore = 10;
  int drawPlies = 12;
  int drawFromPly = 80;
};

// A quiet position of the game (not in check, its best move neither a capture
// nor a promotion, its score no mate) and the search's score from white's view.
struct TrainingPosition {
  full::Position pos;
  int fullmove = 1;
  int score = 0;
};

struct SelfPlayGame {
  std::vector<TrainingPosition> positions;
  double result = 0.5;   // white's view: 1, 0.5 or 0
  int plies = 0;         // searched plies
  bool stopped = false;  // cut short by the stop flag: not a finished game
};

// The position as FEN text, with the given move number.
std::string fenOf(const full::Position& pos, int fullmove);

// Plays one game from start (fullmove: its move number). The search gets a
// new game first; the random plies come from seed. A set stop flag ends the
// game at once, marked stopped.
SelfPlayGame playSelfPlayGame(full::Search& search, const full::Position& start, int fullmove,
                              std::uint64_t seed, const SelfPlaySettings& settings,
                              const std::atomic<bool>& stop);

}  // namespace corvane::training
