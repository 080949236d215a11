// Polyglot books of arbitrary bytes: reading, walking and converting never run
// past the data, and every move the walk tells is a legal one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "board/board.h"
#include "engine/book/book_builder.h"
#include "engine/book/polyglot.h"

using namespace corvane;

namespace {

// Checks each move the walk reports before passing it to the builder, which is held by reference
// and must outlive the checker.
class Checker : public PolyglotVisitor {
 public:
  explicit Checker(BookBuilder& builder) : builder_(builder) {}
  void move(const Board& board, int side, Move move, int ply, std::uint32_t weight) override {
    // The visitor gets a const board, so the legal moves are listed on a copy.
    Board copy = board;
    MoveList legal;
    copy.legalMoves(side, legal);
    bool found = false;
    for (const Move m : legal) found = found || m == move;
    if (!found || weight == 0 || ply < 0) std::abort();
    builder_.addBookMove(board, side, move, ply, weight);
  }

 private:
  BookBuilder& builder_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const PolyglotRead read = readPolyglotBook(in);
  // Whole entries and the leftover must add up to the input: with 16-byte entries, 40 bytes give
  // two entries and 8 trailing.
  if (read.entries.size() * PolyglotEntryBytes + read.trailingBytes != size) std::abort();
  BookBuilder builder;
  Checker checker(builder);
  walkPolyglotBook(read.entries, 12, checker);
  std::ostringstream out;
  const std::size_t count = builder.write(out, {});
  // Checks the written size against the reported count, 4 bytes plus 135 a record, so a book
  // without moves is 4 bytes.
  if (out.str().size() != 4 + 135 * count) std::abort();
  return 0;
}
