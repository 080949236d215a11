// Move ordering for the full search: the table's move, then captures and
// promotions by victim, attacker and capture history (those that lose
// material after the quiet moves), the killers and the counter move, then the
// quiet moves by history, under-promotions last. The picker hands the moves
// out best first, sorting as it goes: a cutoff rarely needs the rest sorted.
#pragma once

#include <utility>

#include "engine/full/history.h"
#include "engine/full/position.h"

namespace corvane::full {

// Ordering scores.
constexpr int TableMoveScore = 1 << 30;
constexpr int GoodCaptureScore = 1 << 29;
constexpr int KillerScore = 1 << 28;
constexpr int CounterScore = KillerScore - 2;
constexpr int BadCaptureScore = -(1 << 29);
constexpr int UnderPromotionScore = -(1 << 30);

// What a node knows about its moves before it scores them.
struct OrderingHints {
  Move tableMove;
  Move killers[2];
  Move counter;
  const ContinuationTable* back1 = nullptr;  // after the move one ply back
  const ContinuationTable* back2 = nullptr;  // two plies back
};

class MovePicker {
 public:
  // Generates pos's moves (only captures and promotions when tacticalOnly)
  // and scores them; with tacticalOnly every capture counts as good.
  MovePicker(const Position& pos, const Histories& histories, const OrderingHints& hints,
             bool tacticalOnly) {
    pos.generate(list_, tacticalOnly);
    score(pos, histories, hints, tacticalOnly);
  }
  // Orders the moves of list instead (the root's legal moves).
  MovePicker(const Position& pos, const Histories& histories, const OrderingHints& hints,
             const MoveList& list)
      : list_(list) {
    score(pos, histories, hints, false);
  }

  // The best-scored move not yet handed out; none at the end.
  Move next() {
    if (next_ >= list_.count) return Move();
    int best = next_;
    for (int j = next_ + 1; j < list_.count; ++j) {
      if (scores_[j] > scores_[best]) best = j;
    }
    std::swap(list_.moves[next_], list_.moves[best]);
    std::swap(scores_[next_], scores_[best]);
    current_ = scores_[next_];
    return list_.moves[next_++];
  }
  // The ordering score of the move next() last handed out.
  int score() const { return current_; }

 private:
  void score(const Position& pos, const Histories& histories, const OrderingHints& hints,
             bool tacticalOnly) {
    for (int i = 0; i < list_.count; ++i) {
      const Move m = list_.moves[i];
      if (m == hints.tableMove) {
        scores_[i] = TableMoveScore;
      } else if (pos.isTactical(m)) {
        const int victim = pos.capturedType(m);
        const int attacker = typeOfPiece(pos.movedPiece(m));
        const int mvvLva = SeePieceValue[victim] * 8 - SeePieceValue[attacker] / 100 +
                           (m.kind() == PromotionMove ? SeePieceValue[Queen] : 0);
        const int learnt = histories.capture[pos.movedPiece(m)][m.to()][victim];
        const bool good = tacticalOnly || pos.seeAtLeast(m, 0);
        scores_[i] = (good ? GoodCaptureScore : BadCaptureScore) + mvvLva + learnt;
      } else if (m.kind() == PromotionMove) {
        scores_[i] = UnderPromotionScore;
      } else if (m == hints.killers[0]) {
        scores_[i] = KillerScore;
      } else if (m == hints.killers[1]) {
        scores_[i] = KillerScore - 1;
      } else if (m == hints.counter) {
        scores_[i] = CounterScore;
      } else {
        scores_[i] =
            histories.quiet(pos.sideToMove(), pos.movedPiece(m), m, *hints.back1, *hints.back2);
      }
    }
  }

  MoveList list_;
  int scores_[MaxFullMoves];
  int next_ = 0;
  int current_ = 0;
};

}  // namespace corvane::full
