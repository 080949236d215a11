// Games of the full search against itself at a fixed node count per move, for
// training positions: each quiet position's text, the search's score and the
// game's result. A game depends only on its start, its seed and the settings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/full/position.h"
#include "engine/full/search.h"

namespace corvane::training {

struct SelfPlaySettings {
  std::int64_t nodes = 5000;  // per move
  int randomPlies = 0;        // uniformly random legal plies before the search plays
  int skipPlies = 8;          // searched plies not recorded at the start of each game
  int maxPlies = 400;         // a game this long is drawn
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

struct TrainingPosition {
  std::string fen;
  int score = 0;  // white's view, centipawns
};

struct SelfPlayGame {
  std::vector<TrainingPosition> positions;
  double result = 0.5;  // white's view: 1, 0.5 or 0
  int plies = 0;        // searched plies
};

// The position as FEN text, with the given move number.
std::string fenOf(const full::Position& pos, int fullmove);

// Plays one game from start (fullmove: its move number). The search gets a
// new game first; the random plies come from seed.
SelfPlayGame playSelfPlayGame(full::Search& search, const full::Position& start, int fullmove,
                              std::uint64_t seed, const SelfPlaySettings& settings);

}  // namespace corvane::training
