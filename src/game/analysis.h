// Game analysis: every position of a game searched by the full search, each
// move judged by how much of its side's expected score it gave away, and the
// players summed up. Formatting the result is the caller's.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "board/types.h"
#include "notation/pgn_reader.h"

namespace corvane {

// A search's score from the side to move's view.
struct Evaluation {
  bool mate = false;
  // mate: moves to the mate, positive when the side to move mates, 0 when it is
  // checkmated; otherwise centipawns.
  int value = 0;

  Evaluation negated() const { return {mate, -value}; }
  friend bool operator==(const Evaluation&, const Evaluation&) = default;
};

// The side to move's expected score (a win 1, a draw 1/2, a loss 0) at an
// evaluation, with material pawn units (1, 3, 3, 5, 9) on the board: the full
// search's win/draw/loss model, which UCI_ShowWDL reports too.
double expectedScore(const Evaluation& eval, int material);
// The pawn units of both sides' pieces and pawns.
int materialOf(const Board& board);

// Centipawns for the average loss: a mate counts as the largest score.
constexpr int LossScoreCap = 1000;
int cappedCentipawns(const Evaluation& eval);

// The drop in expected score that makes a move an inaccuracy, a mistake or a blunder.
constexpr double InaccuracyDrop = 0.05;
constexpr double MistakeDrop = 0.10;
constexpr double BlunderDrop = 0.20;
// A move's accuracy is 100 * exp(-AccuracyDecay * drop).
constexpr double AccuracyDecay = 5.0;

enum class MoveClass { Good, Inaccuracy, Mistake, Blunder };
MoveClass classifyDrop(double drop);

// The search's limit for each position: one of the three.
struct AnalysisLimits {
  std::chrono::milliseconds moveTime{250};
  int depth = 0;           // 0: none
  std::int64_t nodes = 0;  // 0: none
};

struct AnalysisSettings {
  AnalysisLimits limits;
  int threads = 1;   // positions searched at once, each on its own search
  int hashMiB = 16;  // each search's table
};

// A game read and replayed: its set-up and its moves (legal, in order).
struct GameToAnalyse {
  std::vector<PgnTag> tags;
  std::string fen;  // the set-up; empty for the start position
  GameResult result = GameResult::Unknown;
  std::vector<Move> moves;
  std::vector<std::string> sans;  // the moves in standard SAN, with check marks
  int firstMoveNumber = 1;
  bool blackFirst = false;

  Board start() const;
  // "12. Nf3" or "12... Nf6" for the move of ply.
  std::string moveName(int ply, const std::string& text) const;
  std::string tag(const std::string& name) const;  // empty when absent
};

// Why a read game cannot be analysed, in a line for the user (empty: it can).
struct GameLoad {
  GameToAnalyse game;
  std::string error;
  bool junk = false;  // text between games that is no game at all
};
// Replays game; at most maxPlies of its moves are taken (more is an error).
GameLoad loadGame(const PgnGame& game, int maxPlies);

// What the search found in one position.
struct PositionVerdict {
  Evaluation eval;
  std::vector<Move> line;  // the best line, from the best move; empty when the game is over
  int depth = 0;
  std::int64_t nodes = 0;
};

struct MoveVerdict {
  int side = White;
  double expectedBefore = 0;  // the mover's, with the best move
  double expectedAfter = 0;   // the mover's, after the move played
  double drop = 0;
  int lossCp = 0;
  bool best = false;  // the move played is the search's best
  MoveClass moveClass = MoveClass::Good;
};

struct PlayerSummary {
  int moves = 0;
  double averageLossCp = 0;
  int inaccuracies = 0;
  int mistakes = 0;
  int blunders = 0;
  double accuracy = 100;  // the mean of the moves' accuracies, in percent
};

struct GameAnalysis {
  std::vector<PositionVerdict> positions;  // one per position: moves + 1
  std::vector<MoveVerdict> moves;
  PlayerSummary white;
  PlayerSummary black;
};

// Judges each move from the verdicts of the positions before and after it.
GameAnalysis judgeGame(const GameToAnalyse& game, std::vector<PositionVerdict> positions);

// Called as positions finish (serialised, on the searching threads): the
// game's index and how many of all positions are done.
struct AnalysisProgress {
  std::function<void(std::size_t done, std::size_t total)> positionDone;
  // Each game once, in order, when it and every game before it is judged.
  std::function<void(std::size_t index, const GameAnalysis& analysis)> gameDone;
};

// Searches every position of every game (settings.threads at once) and judges them.
std::vector<GameAnalysis> analyseGames(const std::vector<GameToAnalyse>& games,
                                       const AnalysisSettings& settings,
                                       const AnalysisProgress& progress);

}  // namespace corvane
