// The board's own generation into a move list.
#include "board/generate.h"

namespace corvane {

namespace {

// Appends words to a list without ever writing past its capacity. A pointer,
// not a count: a store of a move word cannot change it, so it stays in a register.
struct ListSink {
  Move* next;
  Move* end;
  void add(Move m) {
    if (next != end) *next++ = m;
  }
  void quiet(Move m) { add(m); }
  void capture(Move m) { add(m); }
  void quietPromotion(Move m) { add(m); }
};

}  // namespace

void Board::generate(int side, MoveList& list) const {
  if (side != White && side != Black) return;
  ListSink out{list.entries + (list.count < MaxMoves ? list.count : MaxMoves),
               list.entries + MaxMoves};
  generateMoves(*this, side, out);
  list.count = static_cast<int>(out.next - list.entries);
}

}  // namespace corvane
