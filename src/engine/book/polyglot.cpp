#include "engine/book/polyglot.h"

#include <algorithm>
#include <array>
#include <unordered_set>

namespace corvane {

namespace {

// The format's 781 published key numbers are the first results of ISAAC-64 with
// an all-zero seed, in the order its reference code hands them out (each block
// of 256 from its end); generated here rather than copied.
class Isaac64 {
 public:
  static constexpr int Size = 256;
  constexpr Isaac64() {
    std::uint64_t v[8];
    for (std::uint64_t& x : v) x = 0x9E3779B97F4A7C13ull;  // the golden ratio
    for (int i = 0; i < 4; ++i) mix(v);
    for (int pass = 0; pass < 2; ++pass) {
      for (int i = 0; i < Size; i += 8) {
        for (int j = 0; j < 8; ++j) v[j] += pass == 0 ? results[i + j] : memory[i + j];
        mix(v);
        for (int j = 0; j < 8; ++j) memory[i + j] = v[j];
      }
    }
    generate();
  }
  constexpr std::uint64_t next() {
    if (count == 0) generate();
    return results[--count];
  }

 private:
  static constexpr void mix(std::uint64_t* x) {
    x[0] -= x[4], x[5] ^= x[7] >> 9, x[7] += x[0];
    x[1] -= x[5], x[6] ^= x[0] << 9, x[0] += x[1];
    x[2] -= x[6], x[7] ^= x[1] >> 23, x[1] += x[2];
    x[3] -= x[7], x[0] ^= x[2] << 15, x[2] += x[3];
    x[4] -= x[0], x[1] ^= x[3] >> 14, x[3] += x[4];
    x[5] -= x[1], x[2] ^= x[4] << 20, x[4] += x[5];
    x[6] -= x[2], x[3] ^= x[5] >> 17, x[5] += x[6];
    x[7] -= x[3], x[4] ^= x[6] << 14, x[6] += x[7];
  }
  constexpr void generate() {
    std::uint64_t a = aa, b = bb + (++cc);
    int r = 0;
    for (int half = 0; half < 2; ++half) {
      const int base = half * Size / 2, other = (1 - half) * Size / 2;
      for (int k = 0; k < Size / 2; ++k) {
        const int m = base + k;
        switch (k % 4) {
          case 0:
            a = ~(a ^ (a << 21));
            break;
          case 1:
            a = a ^ (a >> 5);
            break;
          case 2:
            a = a ^ (a << 12);
            break;
          default:
            a = a ^ (a >> 33);
            break;
        }
        const std::uint64_t x = memory[m];
        a += memory[other + k];
        const std::uint64_t y = memory[(x >> 3) & (Size - 1)] + a + b;
        memory[m] = y;
        b = memory[(y >> 11) & (Size - 1)] + x;
        results[r++] = b;
      }
    }
    aa = a;
    bb = b;
    count = Size;
  }

  std::uint64_t memory[Size] = {};
  std::uint64_t results[Size] = {};
  std::uint64_t aa = 0, bb = 0, cc = 0;
  int count = 0;
};

constexpr int RandomCount = 781;
constexpr int CastleOffset = 768;
constexpr int EnPassantOffset = 772;
constexpr int TurnOffset = 780;

constexpr std::array<std::uint64_t, RandomCount> makeRandom64() {
  std::array<std::uint64_t, RandomCount> numbers{};
  Isaac64 isaac;
  for (std::uint64_t& n : numbers) n = isaac.next();
  return numbers;
}
constexpr std::array<std::uint64_t, RandomCount> Random64 = makeRandom64();
static_assert(Random64[0] == 0x9D39247E33776D41ull && Random64[780] == 0xF8D626AAAF278509ull);

// Polyglot's piece kinds: black pawn 0, white pawn 1, black knight 2, ... white king 11.
constexpr int KindOfType[7] = {-1, 0, 2, 1, 3, 4, 5};  // indexed by our piece type
constexpr int kindOf(int code) {
  return 2 * KindOfType[pieceType(code)] + (pieceColour(code) == White ? 1 : 0);
}

// Polyglot's promotion numbers: 1 knight, 2 bishop, 3 rook, 4 queen.
constexpr int PromotionOf[8] = {NoPiece, Knight, Bishop, Rook, Queen, NoPiece, NoPiece, NoPiece};

std::uint64_t readBigEndian(const unsigned char* bytes, int size) {
  std::uint64_t v = 0;
  for (int i = 0; i < size; ++i) v = v << 8 | bytes[i];
  return v;
}

}  // namespace

std::uint64_t polyglotKey(const Board& board, int side) {
  std::uint64_t key = 0;
  for (int rank = 0; rank < 8; ++rank) {
    for (int file = 0; file < 8; ++file) {
      const int code = board.codeAt(makeSquare(file, rank));
      if (code != 0) key ^= Random64[64 * kindOf(code) + 8 * rank + file];
    }
  }
  // The key's order: white kingside, white queenside, black kingside, black queenside.
  int index = CastleOffset;
  for (const auto& colour : CastlingRules) {
    for (const int wing : {Kingside, Queenside}) {
      if (board.castlingRights & colour[wing].right) key ^= Random64[index];
      ++index;
    }
  }
  if (const int ep = board.epSquare; ep != 0 && onBoard(ep)) {
    // The pawn that stepped stands one rank beyond the target, seen from side.
    const int stepped = side == White ? ep - 16 : ep + 16;
    const int ownPawn = Pawn + (side == White ? White : Black);
    bool capturer = false;
    for (const int beside : {stepped - 1, stepped + 1})
      if (onBoard(stepped) && onBoard(beside) && rankOf(beside) == rankOf(stepped) &&
          board.codeAt(beside) == ownPawn)
        capturer = true;
    if (capturer) key ^= Random64[EnPassantOffset + fileOf(ep)];
  }
  if (side == White) key ^= Random64[TurnOffset];
  return key;
}

PolyglotRead readPolyglotBook(std::istream& in) {
  PolyglotRead read;
  unsigned char bytes[PolyglotEntryBytes];
  for (;;) {
    in.read(reinterpret_cast<char*>(bytes), PolyglotEntryBytes);
    const auto got = static_cast<std::size_t>(in.gcount());
    if (got < PolyglotEntryBytes) {
      read.trailingBytes = got;
      break;
    }
    if (read.entries.size() == MaxPolyglotEntries) {
      read.truncated = true;
      break;
    }
    PolyglotEntry e;
    e.key = readBigEndian(bytes, 8);
    e.move = static_cast<std::uint16_t>(readBigEndian(bytes + 8, 2));
    e.weight = static_cast<std::uint16_t>(readBigEndian(bytes + 10, 2));
    e.learn = static_cast<std::uint32_t>(readBigEndian(bytes + 12, 4));
    read.entries.push_back(e);
  }
  // Books are sorted by key, but a damaged one must not defeat the search.
  std::stable_sort(read.entries.begin(), read.entries.end(),
                   [](const PolyglotEntry& a, const PolyglotEntry& b) { return a.key < b.key; });
  return read;
}

Move fromPolyglotMove(std::uint16_t move, Board& board, int side, const MoveList& moves) {
  const int to = makeSquare(move & 7, (move >> 3) & 7);
  int target = to;
  const int from = makeSquare((move >> 6) & 7, (move >> 9) & 7);
  const int promotion = PromotionOf[(move >> 12) & 7];
  const int colour = side == White ? White : Black;
  // Castling is written as the king taking its own rook.
  if (board.codeAt(from) == King + colour && board.codeAt(to) == Rook + colour) {
    for (const CastlingRule& rule : CastlingRules[side == White ? 0 : 1])
      if (from == rule.kingFrom && to == rule.rookFrom) target = rule.kingTo;
  }
  for (const Move m : moves) {
    if (m.from() != from || m.to() != target || m.promotionPiece() != promotion) continue;
    board.makeMove(m);
    const bool legal = board.inCheck(side) == 0;
    board.unmakeMove(m);
    return legal ? m : Move();
  }
  return Move();
}

namespace {

// Each key's run of entries, found by open addressing; also whether the walk has
// met the key's position, told apart by its en-passant square (the key leaves
// that square out when no pawn stands beside the one that stepped).
class KeyIndex {
 public:
  explicit KeyIndex(const std::vector<PolyglotEntry>& entries) {
    std::size_t keys = 0;
    for (std::size_t i = 0; i < entries.size(); ++i)
      keys += i == 0 || entries[i].key != entries[i - 1].key;
    std::size_t size = 16;
    while (size < 2 * keys) size *= 2;
    slots_.resize(size);
    mask_ = size - 1;
    for (std::size_t i = 0; i < entries.size(); ++i) {
      Slot& slot = find(entries[i].key);
      if (slot.count++ == 0) {
        slot.key = entries[i].key;
        slot.first = static_cast<std::uint32_t>(i);
      }
    }
  }
  struct Slot {
    std::uint64_t key = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;    // 0: no entries
    std::int32_t firstEp = -1;  // the en-passant square of the first position met
  };
  Slot& find(std::uint64_t key) {
    std::size_t i = (key ^ key >> 32) & mask_;
    while (slots_[i].count != 0 && slots_[i].key != key) i = (i + 1) & mask_;
    return slots_[i];
  }
  // True the first time the position (key and en-passant square) is met.
  bool firstVisit(Slot& slot, int epSquare) {
    if (slot.firstEp < 0) {
      slot.firstEp = epSquare;
      return true;
    }
    return slot.firstEp != epSquare &&
           others_.insert(slot.key ^ std::uint64_t(epSquare) << 57).second;
  }

 private:
  std::vector<Slot> slots_;
  std::size_t mask_ = 0;
  std::unordered_set<std::uint64_t> others_;
};

}  // namespace

PolyglotWalk walkPolyglotBook(const std::vector<PolyglotEntry>& entries, int maxPlies,
                              PolyglotVisitor& visitor) {
  PolyglotWalk walk;
  struct Node {
    int parent;
    int depth;
    Move move;
    KeyIndex::Slot* slot;
  };
  KeyIndex index(entries);
  Board board;
  board.setFromFen(StartPositionFen);
  std::vector<Node> nodes;
  std::vector<int> frontier;
  KeyIndex::Slot& start = index.find(polyglotKey(board, White));
  if (start.count != 0 && index.firstVisit(start, board.epSquare)) {
    nodes.push_back({-1, 0, Move(), &start});
    frontier.push_back(0);
  }
  // The nodes whose moves are made on the board, from the root down. A frontier
  // lists siblings together, so moving to the next node is mostly one unmake
  // and one make.
  std::vector<int> onBoard{0};
  std::vector<int> path;
  MoveList moves;
  for (int ply = 0; ply < maxPlies && !frontier.empty(); ++ply) {
    std::vector<int> next;
    for (const int at : frontier) {
      // Up from the node to the deepest of its ancestors already on the board.
      path.clear();
      int n = at;
      for (; !(static_cast<std::size_t>(nodes[n].depth) < onBoard.size() &&
               onBoard[static_cast<std::size_t>(nodes[n].depth)] == n);
           n = nodes[n].parent)
        path.push_back(n);
      while (onBoard.size() > static_cast<std::size_t>(nodes[n].depth) + 1) {
        board.unmakeMove(nodes[onBoard.back()].move);
        onBoard.pop_back();
      }
      for (auto it = path.rbegin(); it != path.rend(); ++it) {
        board.makeMove(nodes[*it].move);
        onBoard.push_back(*it);
      }

      const int side = ply % 2 == 0 ? White : Black;
      const KeyIndex::Slot& slot = *nodes[at].slot;
      bool any = false;
      moves.count = 0;
      board.generate(side, moves);
      for (std::size_t e = slot.first; e < std::size_t{slot.first} + slot.count; ++e) {
        const PolyglotEntry& entry = entries[e];
        if (entry.weight == 0) continue;
        const Move m = fromPolyglotMove(entry.move, board, side, moves);
        if (!m) {
          ++walk.unusedMoves;
          continue;
        }
        any = true;
        visitor.move(board, side, m, ply, entry.weight);
        if (ply + 1 >= maxPlies) continue;
        board.makeMove(m);
        KeyIndex::Slot& child = index.find(polyglotKey(board, opponentOf(side)));
        const int childEp = board.epSquare;
        board.unmakeMove(m);
        if (child.count != 0 && index.firstVisit(child, childEp)) {
          nodes.push_back({at, ply + 1, m, &child});
          next.push_back(static_cast<int>(nodes.size()) - 1);
        }
      }
      if (any) ++walk.positions;
    }
    frontier.swap(next);
  }
  return walk;
}

}  // namespace corvane
