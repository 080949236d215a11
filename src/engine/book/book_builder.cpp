/*
 * Collects position-and-move pairs with their game counts, points and book weights, then writes
 * one chosen move per position in the format OpeningBook reads. Both add methods go through find,
 * which packs the board and move into a Key and returns its slot in an open-addressed table.
 * Writing leaves that table unchanged: it sorts pointers to the used slots so that a position's
 * moves stand together, preferred move first, and takes that one. It can therefore be repeated
 * with other options.
 */
#include "engine/book/book_builder.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>

#include "engine/book/book.h"

namespace corvane {

namespace {

// A power of two, as the probe masks require; later sizes are reached by doubling it.
constexpr std::size_t InitialSlots = std::size_t{1} << 12;
constexpr std::uint64_t HashMultiplier = 0x9E3779B97F4A7C15ull;
constexpr int HashShift = 29;
constexpr int CellBits = 4;
constexpr int CellsPerWord = 16;
constexpr int BlackCell = 8;

std::uint64_t hashOf(const std::uint64_t* words, int count) {
  std::uint64_t h = 0;
  for (int i = 0; i < count; ++i) {
    h = (h ^ words[i]) * HashMultiplier;
    h ^= h >> HashShift;
  }
  return h;
}

// The piece code of a cell (the type, plus 8 for a black piece; 0 for an empty square).
int codeOfCell(int cell) {
  // Undoes the packing in find: the low three bits are the type, the fourth the colour.
  return cell == 0 ? 0 : (cell & 7) + ((cell & BlackCell) != 0 ? Black : White);
}

// Drops the move word in the upper half, so that different moves of one position compare as the
// same position.
std::uint64_t positionPart(std::uint64_t rest) { return rest & 0xFFFFFFFFull; }

void put32(char* out, std::uint32_t v) {
  // Low byte first on any machine: 0x12345678 is stored as 78 56 34 12.
  for (int i = 0; i < 4; ++i) out[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

std::uint32_t saturatingAdd(std::uint32_t a, std::uint32_t b) {
  // The test subtracts because the sum itself could wrap. A wrapped count would turn a very common
  // move into a rare one.
  return a > std::numeric_limits<std::uint32_t>::max() - b
             ? std::numeric_limits<std::uint32_t>::max()
             : a + b;
}

}  // namespace

BookBuilder::BookBuilder() : slots_(InitialSlots) {}

// Returns the pair's slot, made on first sight, or null when a new pair is refused at MaxPairs; a
// known pair is still found then. The pointer holds only until the table next grows, so callers
// use it at once.
BookBuilder::Slot* BookBuilder::find(const Board& board, int side, Move move, int ply) {
  Key key{};
  // The board's square sets number squares file + 8 * rank, as the cells do.
  for (int colour = 0; colour < 2; ++colour) {
    for (int type = Pawn; type <= King; ++type) {
      const auto cell = static_cast<std::uint64_t>(type | (colour == 1 ? BlackCell : 0));
      for (std::uint64_t set = board.typeSquares[colour][type]; set != 0; set &= set - 1) {
        const int index = std::countr_zero(set);
        // For e3, index 20, the cell goes into word 1 at bit 16.
        key.cells[index / CellsPerWord] |= cell << (CellBits * (index % CellsPerWord));
      }
    }
  }
  // Each value is cut to one byte so that a negative one cannot spill into the next field.
  key.rest = static_cast<std::uint64_t>(side & 0xFF) |
             static_cast<std::uint64_t>(board.castlingRights & 0xFF) << 8 |
             static_cast<std::uint64_t>(board.epSquare & 0xFF) << 16 |
             static_cast<std::uint64_t>(move.word()) << 32;

  // Growing before the probe keeps the table at most half full, so the loop below meets an empty
  // slot. With 2048 pairs in 4096 slots, the next call doubles the table, even for a known pair.
  if (2 * (used_ + 1) > slots_.size() && used_ < MaxPairs) grow(slots_.size() * 2);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hashOf(&key.cells[0], 5) & mask;; i = (i + 1) & mask) {
    Slot& slot = slots_[i];
    if (!slot.used) {
      if (used_ >= MaxPairs) {
        full_ = true;
        return nullptr;
      }
      slot.used = true;
      slot.key = key;
      slot.minPly = static_cast<std::uint32_t>(ply);
      ++used_;
      return &slot;
    }
    if (slot.key.rest == key.rest && slot.key.cells[0] == key.cells[0] &&
        slot.key.cells[1] == key.cells[1] && slot.key.cells[2] == key.cells[2] &&
        slot.key.cells[3] == key.cells[3]) {
      // A pair met again keeps its shallowest ply, which later decides the position's place in the
      // file.
      slot.minPly = std::min(slot.minPly, static_cast<std::uint32_t>(ply));
      return &slot;
    }
  }
}

void BookBuilder::reserve(std::size_t pairs) {
  // Starting from the present size means the table never shrinks. A request for 3000 pairs needs
  // 6000 slots and gets 8192.
  std::size_t size = slots_.size();
  while (size < 2 * std::min(pairs, MaxPairs)) size *= 2;
  if (size > slots_.size()) grow(size);
}

void BookBuilder::grow(std::size_t size) {
  std::vector<Slot> old(size);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  // Kept keys are all different, so a free slot is enough and no keys are compared.
  for (const Slot& slot : old) {
    if (!slot.used) continue;
    std::size_t i = hashOf(&slot.key.cells[0], 5) & mask;
    while (slots_[i].used) i = (i + 1) & mask;
    slots_[i] = slot;
  }
}

void BookBuilder::addGameMove(const Board& board, int side, Move move, int ply,
                              std::uint32_t points) {
  // When the pair is refused, this visit is dropped and nothing is counted.
  if (Slot* slot = find(board, side, move, ply)) {
    slot->games = saturatingAdd(slot->games, 1);
    slot->points = saturatingAdd(slot->points, points);
  }
}

void BookBuilder::addBookMove(const Board& board, int side, Move move, int ply,
                              std::uint32_t weight) {
  // A weight of 0 still creates the pair, but does not make the position count as held by a book.
  if (Slot* slot = find(board, side, move, ply)) slot->weight += weight;
}

std::size_t BookBuilder::write(std::ostream& out, const Options& options) const {
  std::vector<const Slot*> pairs;
  pairs.reserve(used_);
  for (const Slot& slot : slots_)
    if (slot.used) pairs.push_back(&slot);

  const auto samePosition = [](const Slot* a, const Slot* b) {
    return a->key.cells[0] == b->key.cells[0] && a->key.cells[1] == b->key.cells[1] &&
           a->key.cells[2] == b->key.cells[2] && a->key.cells[3] == b->key.cells[3] &&
           positionPart(a->key.rest) == positionPart(b->key.rest);
  };
  const auto positionLess = [](const Slot* a, const Slot* b) {
    for (int i = 0; i < 4; ++i)
      if (a->key.cells[i] != b->key.cells[i]) return a->key.cells[i] < b->key.cells[i];
    return positionPart(a->key.rest) < positionPart(b->key.rest);
  };
  // Within a position, the preferred move first; the move word settles full ties.
  const bool byScore = options.choice == Choice::BestScore;
  // With equal weights, 5 games and 4 points come before 4 games and 8 points under MostPlayed,
  // and after them under BestScore.
  std::sort(pairs.begin(), pairs.end(), [&](const Slot* a, const Slot* b) {
    if (!samePosition(a, b)) return positionLess(a, b);
    if (a->weight != b->weight) return a->weight > b->weight;
    const std::uint32_t a1 = byScore ? a->points : a->games, b1 = byScore ? b->points : b->games;
    if (a1 != b1) return a1 > b1;
    const std::uint32_t a2 = byScore ? a->games : a->points, b2 = byScore ? b->games : b->points;
    if (a2 != b2) return a2 > b2;
    // The upper half is the move word. Two pairs of one position always differ here, so no tie is
    // left for the table's order to settle.
    return (a->key.rest >> 32) < (b->key.rest >> 32);
  });

  struct Chosen {
    const Slot* slot;
    std::uint32_t minPly;
  };
  std::vector<Chosen> chosen;
  for (std::size_t i = 0; i < pairs.size();) {
    std::size_t j = i;
    std::uint64_t games = 0;
    std::uint32_t minPly = pairs[i]->minPly;
    // Games and ply are taken over all of the position's moves, not just the chosen one: a move
    // played twice and another played once together satisfy a minGames of 3.
    for (; j < pairs.size() && samePosition(pairs[i], pairs[j]); ++j) {
      games += pairs[j]->games;
      minPly = std::min(minPly, pairs[j]->minPly);
    }
    const int side = static_cast<int>(pairs[i]->key.rest & 0xFF);
    const bool sideWanted = side == White ? options.white : options.black;
    // The first pair has the highest weight, so testing it alone tells whether any move here has a
    // book weight.
    if (sideWanted && (pairs[i]->weight > 0 || games >= options.minGames))
      chosen.push_back({pairs[i], minPly});
    i = j;
  }
  // Stability keeps positions of equal ply in the order of the first sort, so the output stays
  // reproducible.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const Chosen& a, const Chosen& b) { return a.minPly < b.minPly; });

  using namespace bookfile;
  char header[CountBytes];
  put32(header, static_cast<std::uint32_t>(chosen.size()));
  out.write(header, CountBytes);
  char entry[EntryBytes];
  for (const Chosen& c : chosen) {
    // The loop below fills only the 64 real squares; the other image bytes must be cleared to have
    // a defined value.
    std::memset(entry, 0, sizeof entry);
    const Key& key = c.slot->key;
    for (int index = 0; index < 64; ++index) {
      const int cell = static_cast<int>(
          (key.cells[index / CellsPerWord] >> (CellBits * (index % CellsPerWord))) & 0xF);
      entry[makeSquare(index % 8, index / 8)] = static_cast<char>(codeOfCell(cell));
    }
    entry[SideOffset] = static_cast<char>(key.rest & 0xFF);
    entry[CastlingOffset] = static_cast<char>((key.rest >> 8) & 0xFF);
    entry[EnPassantOffset] = static_cast<char>((key.rest >> 16) & 0xFF);
    put32(entry + MoveOffset, static_cast<std::uint32_t>(key.rest >> 32));
    out.write(entry, EntryBytes);
  }
  return chosen.size();
}

}  // namespace corvane
