// The board's own generation into a move list.
#include "board/generate.h"

namespace corvane {

namespace {

// Appends words to a list without ever writing past its capacity (unchecked,
// when every piece's moves fit). A pointer, not a count: a store of a move word
// cannot change it, so it stays in a register.
template <bool Checked>
struct ListSink {
  Move* next;
  Move* end;
  void add(Move m) {
    if (Checked && next == end) return;
    *next++ = m;
  }
  void quiet(Move m) { add(m); }
  void capture(Move m) { add(m); }
  void quietPromotion(Move m) { add(m); }
};

}  // namespace

void Board::generate(int side, MoveList& list) const {
  if (side != White && side != Black) return;
  Move* const start = list.entries + (list.count < MaxMoves ? list.count : MaxMoves);
  Move* const end = list.entries + MaxMoves;
  Move* next;
  if (list.count == 0 && hasRoomForEveryPiece(side)) {
    next = generateMoves(*this, side, ListSink<false>{start, end}).next;
  } else {
    next = generateMoves(*this, side, ListSink<true>{start, end}).next;
  }
  list.count = static_cast<int>(next - list.entries);
}

Move Board::legalMove(PlainMove plain) const {
  if (plain.isNone() || (sideToMove != White && sideToMove != Black)) return Move();
  Board copy = *this;
  MoveList legal;
  copy.legalMoves(sideToMove, legal);
  for (const Move m : legal) {
    if (plainOf(m) == plain) return m;
  }
  return Move();
}

}  // namespace corvane
