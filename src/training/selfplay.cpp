/*
 * Plays one game of the search against itself and gathers training positions on the way. Random
 * plies first move the start away from the given position, and a start may be searched and drawn
 * again before the game proper begins. The main loop then tests for the end of the game, searches,
 * records the position, tests for resignation and agreed draws, and plays the move. The key list
 * runs through both phases, so repetitions are also counted against positions from the random
 * plies. Positions are stored without a result, as it is known only when the loop ends and applies
 * to all of them.
 */
#include "training/selfplay.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "board/random.h"
#include "training/record.h"

namespace corvane::training {

namespace {

constexpr int FiftyMovePlies = 100;
constexpr int RepetitionsForDraw = 3;

// Earlier occurrences of the position's key within the plies that may repeat.
int earlierOccurrences(const std::vector<full::Key>& keys, const full::Position& pos) {
  // The last key is the position one ply ago, so back = 2 is the nearest one with the same side to
  // move. No position from before the last capture or pawn move can recur, hence the halfmove
  // clock as the reach.
  int seen = 0;
  const int reach = std::min<int>(pos.halfmoveClock(), static_cast<int>(keys.size()));
  for (int back = 2; back <= reach; back += 2) {
    if (keys[keys.size() - back] == pos.key()) ++seen;
  }
  return seen;
}

}  // namespace

std::string fenOf(const full::Position& pos, int fullmove) {
  return fenOf(recordOf(pos, fullmove, 0, 0.5));
}

SelfPlayGame playSelfPlayGame(full::Search& search, const full::Position& start, int fullmove,
                              std::uint64_t seed, const SelfPlaySettings& settings,
                              const std::atomic<bool>& stop) {
  SelfPlayGame game;
  SplitMix random(seed);
  full::Limits limits;
  // With a hard limit, nodes becomes the soft one; without it, nodes is itself the cap.
  limits.nodes = settings.hardNodes > 0 ? settings.hardNodes : settings.nodes;
  if (settings.hardNodes > 0) limits.softNodes = settings.nodes;
  // The seed's top bit decides the extra ply.
  const int plies = settings.randomPlies + (settings.balancedPlies ? (seed >> 63) & 1 : 0);
  full::Position pos;
  std::vector<full::Key> keys;
  full::MoveList legal;
  // The random plies, drawn again while the search finds the start too one-sided.
  for (int attempt = 0;; ++attempt) {
    // Each attempt starts over from the given position, but the generator runs on, so the next
    // attempt draws other moves.
    pos = start;
    keys.clear();
    int move = fullmove;
    bool ended = false;
    for (int i = 0; i < plies && !ended; ++i) {
      pos.generateLegal(legal);
      if (legal.count == 0) {
        ended = true;
        break;
      }
      full::Position next;
      pos.play(legal.moves[random.below(legal.count)], next);
      keys.push_back(pos.key());
      if (pos.sideToMove() == full::BlackSide) ++move;
      pos = next;
    }
    pos.generateLegal(legal);
    ended = ended || legal.count == 0;
    // A start without legal moves is refused whatever the bound. When the attempts run out, the
    // game goes back with no positions and no plies.
    bool kept = !ended;
    if (kept && settings.startBound > 0) {
      search.newGame();
      const int count = std::min<int>(static_cast<int>(keys.size()), full::MaxGameKeys);
      const full::Result r =
          search.search(pos, keys.data() + keys.size() - count, count, limits, stop, nullptr);
      if (stop.load()) {
        game.stopped = true;
        return game;
      }
      kept = std::abs(r.score) <= settings.startBound;
    }
    if (kept) {
      fullmove = move;
      break;
    }
    // Nothing to learn from a start that ends the game or that no one can hold.
    if (attempt + 1 >= settings.startAttempts) return game;
  }

  // The start check may have searched since the last call, so the game proper begins with a new
  // one.
  search.newGame();
  int resignRun = 0, resignSign = 0, drawRun = 0;
  for (;; ++game.plies) {
    pos.generateLegal(legal);
    if (legal.count == 0) {
      game.result = !pos.inCheck() ? 0.5 : pos.sideToMove() == full::WhiteSide ? 0.0 : 1.0;
      break;
    }
    // Tested after mate and stalemate, so a mate on the hundredth ply still counts as a win. Two
    // earlier occurrences make this the third.
    if (pos.halfmoveClock() >= FiftyMovePlies || pos.insufficientMaterial() ||
        earlierOccurrences(keys, pos) >= RepetitionsForDraw - 1 ||
        game.plies >= settings.maxPlies) {
      game.result = 0.5;
      break;
    }
    const int historyCount = std::min<int>(static_cast<int>(keys.size()), full::MaxGameKeys);
    const full::Result r = search.search(pos, keys.data() + keys.size() - historyCount,
                                         historyCount, limits, stop, nullptr);
    if (stop.load()) {
      game.stopped = true;
      break;
    }
    if (r.best.isNone()) break;  // cannot happen with legal moves; ends the game as a draw
    // The search scores for the side to move: +50 with black to move becomes -50 here.
    const int white = pos.sideToMove() == full::WhiteSide ? r.score : -r.score;
    const bool quiet = !pos.inCheck() && !pos.isTactical(r.best) &&
                       r.best.kind() != full::PromotionMove && !full::isMateScore(r.score);
    if (game.plies >= settings.skipPlies && quiet) game.positions.push_back({pos, fullmove, white});

    const int sign = white > 0 ? 1 : -1;
    if (std::abs(white) >= settings.resignScore) {
      // A score beyond the bound for the other side starts a new run at 1 instead of extending the
      // old one.
      resignRun = resignRun > 0 && sign == resignSign ? resignRun + 1 : 1;
      resignSign = sign;
    } else {
      resignRun = 0;
    }
    if (settings.resignPlies > 0 && resignRun >= settings.resignPlies) {
      game.result = sign > 0 ? 1.0 : 0.0;
      break;
    }
    drawRun = game.plies >= settings.drawFromPly && std::abs(white) <= settings.drawScore
                  ? drawRun + 1
                  : 0;
    if (settings.drawPlies > 0 && drawRun >= settings.drawPlies) {
      game.result = 0.5;
      break;
    }

    full::Position next;
    pos.play(r.best, next);
    // The key of the position being left goes in before pos is replaced, so the list never holds
    // the current position.
    keys.push_back(pos.key());
    if (pos.sideToMove() == full::BlackSide) ++fullmove;
    pos = next;
  }
  return game;
}

}  // namespace corvane::training
