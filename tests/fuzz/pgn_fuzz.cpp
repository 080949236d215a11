// The PGN reader on arbitrary text: every game it reads is replayed and counted
// into a book, whose bytes then match the count it reports.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/board.h"
#include "engine/book/book_builder.h"
#include "notation/pgn_reader.h"

using namespace corvane;

namespace {

// Feeds each replayed move into the builder with the same points, whatever the game's result. The
// builder is held by reference and must outlive the counter.
class Counter : public PositionVisitor {
 public:
  explicit Counter(BookBuilder& builder) : builder_(builder) {}
  void position(const Board& board, int side, Move move, int ply) override {
    if (side != White && side != Black) std::abort();
    builder_.addGameMove(board, side, move, ply, BookBuilder::DrawPoints);
  }

 private:
  BookBuilder& builder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Kept across games and inputs, so each replay starts on a board left over from the one before.
  static Board board;
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  PgnReader reader(in, 40);
  BookBuilder builder;
  Counter counter(builder);
  PgnGame game;
  std::uint64_t games = 0;
  while (reader.next(game)) {
    // Game numbers must run 1, 2, 3 without gaps, and no game may exceed the 40 moves given to the
    // reader.
    if (game.number != ++games || game.moves.size() > 40) std::abort();
    for (const std::string& move : game.moves)
      if (move.size() > PgnReader::MaxTokenLength + 1) std::abort();
    const ReplayOutcome outcome = replayGame(game, board, 40, counter);
    // A bad move must point at a move the game really has.
    if (outcome.kind == ReplayOutcome::BadMove &&
        (outcome.ply < 0 || static_cast<std::size_t>(outcome.ply) >= game.moves.size()))
      std::abort();
  }
  if (reader.bytesRead() != size) std::abort();
  std::ostringstream out;
  const std::size_t count = builder.write(out, {});
  // Four bytes of count plus 135 a record: an empty book is 4 bytes, two records make 274.
  if (out.str().size() != 4 + 135 * count) std::abort();
  return 0;
}
