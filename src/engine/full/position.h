// The full search's position: bitboards per colour and piece type, a square
// array, and a 64-bit key kept up to date by every move. Copied on each move
// (the search keeps one per ply), so nothing is ever unmade.
#pragma once

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

#include "board/random.h"
#include "board/types.h"
#include "engine/full/attacks.h"

namespace corvane::full {

using Key = std::uint64_t;

// Colour indices and pieces: a piece is colour * 8 + type (Corvane's types
// Pawn..King), 0 for an empty square.
constexpr int WhiteSide = 0;
constexpr int BlackSide = 1;
constexpr int NoSquare = 64;
constexpr int makePiece(int colour, int type) { return colour * 8 + type; }
constexpr int typeOfPiece(int piece) { return piece & 7; }
constexpr int colourOfPiece(int piece) { return piece >> 3; }

// A move in 16 bits: from (0-5), to (6-11), kind (12-13), promotion (14-15:
// knight, bishop, rook, queen). A castling move goes from the king's square to
// its destination (g or c file), which may be its own square in Chess960; its
// rook comes from the position's table.
enum MoveKind : int { NormalMove = 0, PromotionMove = 1, EnPassantMove = 2, CastlingMove = 3 };
class Move {
 public:
  constexpr Move() = default;
  constexpr explicit Move(std::uint16_t bits) : bits_(bits) {}
  static constexpr Move make(int from, int to, MoveKind kind = NormalMove, int promoted = Knight) {
    return Move(
        static_cast<std::uint16_t>(from | to << 6 | kind << 12 | PromotionCode[promoted] << 14));
  }
  constexpr int from() const { return bits_ & 63; }
  constexpr int to() const { return (bits_ >> 6) & 63; }
  constexpr MoveKind kind() const { return static_cast<MoveKind>((bits_ >> 12) & 3); }
  constexpr int promoted() const { return PromotedType[bits_ >> 14]; }
  constexpr std::uint16_t bits() const { return bits_; }
  constexpr bool isNone() const { return bits_ == 0; }
  constexpr explicit operator bool() const { return bits_ != 0; }
  friend constexpr bool operator==(Move a, Move b) { return a.bits_ == b.bits_; }

 private:
  static constexpr int PromotionCode[8] = {0, 0, 1, 0, 2, 3, 0, 0};
  static constexpr int PromotedType[4] = {Knight, Bishop, Rook, Queen};
  std::uint16_t bits_ = 0;
};

// Enough for any position reachable in a game.
constexpr int MaxFullMoves = 256;
struct MoveList {
  Move moves[MaxFullMoves];
  int count = 0;
  void add(Move m) {
    if (count < MaxFullMoves) moves[count++] = m;
  }
};

// Random keys of the position's parts, fixed at compile time.
struct ZobristKeys {
  Key piece[16][64] = {};
  Key castling[16] = {};
  Key enPassantFile[8] = {};
  Key blackToMove = 0;
  constexpr ZobristKeys() {
    SplitMix random(0x2545F4914F6CDD1DULL);
    for (auto& row : piece)
      for (Key& k : row) k = random.next();
    for (Key& k : castling) k = random.next();
    for (Key& k : enPassantFile) k = random.next();
    blackToMove = random.next();
  }
};
inline constexpr ZobristKeys Zobrist{};

// A position's parts as a reader hands them over, before the position checks them.
struct Placement {
  std::uint8_t pieces[64] = {};  // makePiece(colour, type) on each square, 0 when empty
  int side = WhiteSide;
  int castling = 0;          // rights as given; those whose king or rook is not at home go
  int enPassant = NoSquare;  // the square a pawn passed; kept only where a pawn can take
  int halfmoves = 0;         // plies since a capture or a pawn move; negative counts as 0
  int fullmove = 1;          // the move number; negative counts as 0
};

// Why a FEN was refused.
enum class FenError {
  None,
  Placement,   // not eight ranks of eight squares of pieces and digits
  Kings,       // not exactly one king a side
  SideToMove,  // not w or b
  Castling,    // a letter that is no right, or (in Chess960) a right without its rook
  EnPassant,   // not - or a square of the third or sixth rank
  Counters,    // a halfmove or fullmove number out of range
  Check,       // the side not to move stands in check
};
const char* describeFenError(FenError error);

// How the writer names castling rights: X-FEN (KQkq for the outermost rooks,
// which is all of standard chess, a file letter for an inner one) or
// Shredder-FEN (always the rook's file).
enum class CastlingNotation { XFen, Shredder };

// The right bit (the Board's values) of a colour's wing.
constexpr int castlingRightOf(int colour, bool kingside) {
  return 1 << (2 * colour + (kingside ? 0 : 1));
}

class Position {
 public:
  // False when a side lacks its one king or the side not to move is in check.
  bool setFrom(const Placement& placement);
  // Reads a FEN whose castling field may be KQkq, X-FEN or Shredder-FEN; missing
  // counters read as 0 1, and anything after them (EPD operations) is passed
  // over. In standard chess a right counts only for a king on e1/e8 and its
  // rook on the corner, and any other is dropped as the game's board drops it;
  // with chess960 the king and rooks may stand on any back-rank files, and a
  // right without its rook is refused. On an error the position is unchanged.
  FenError readFen(std::string_view fen, bool chess960 = false);
  bool setFromFen(const char* fen) { return readFen(fen) == FenError::None; }
  std::string fen(CastlingNotation notation = CastlingNotation::XFen) const;

  int sideToMove() const { return side_; }
  int pieceOn(int s) const { return board_[s]; }
  Bitboard pieces(int colour) const { return byColour_[colour]; }
  Bitboard pieces(int colour, int type) const { return byColour_[colour] & byType_[type]; }
  Bitboard ofType(int type) const { return byType_[type]; }
  Bitboard occupied() const { return byColour_[0] | byColour_[1]; }
  // Masked: a position always has both kings, but the compiler cannot know it.
  int kingSquare(int colour) const { return lowestBit(pieces(colour, King)) & 63; }
  int castlingRights() const { return castling_; }
  // The square of the rook a right (one bit of castlingRights) castles with.
  int castlingRook(int right) const { return castlingRook_[std::countr_zero(unsigned(right))]; }
  int fullmoveNumber() const { return fullmove_; }
  void setFullmoveNumber(int n) { fullmove_ = n; }
  int enPassant() const { return ep_; }
  int halfmoveClock() const { return halfmove_; }
  Key key() const { return key_; }
  // Pieces of the side not to move that give check.
  Bitboard checkers() const { return checkers_; }
  bool inCheck() const { return checkers_ != 0; }

  // Every piece of either colour attacking s with the given occupancy.
  Bitboard attackersTo(int s, Bitboard occupied) const;

  // Pseudo-legal moves (captures and promotions only when capturesOnly; in
  // check, all moves whatever the flag).
  void generate(MoveList& list, bool capturesOnly) const;
  void generateLegal(MoveList& list) const;
  // Legality of a pseudo-legal move (its own king is not left attacked).
  bool isLegal(Move m) const;
  // Whether a move word (from a hash table or a killer slot) is pseudo-legal here.
  bool isPseudoLegal(Move m) const;
  // A castling king may land on its own rook's square, which is no capture.
  bool isCapture(Move m) const {
    return m.kind() == EnPassantMove || (board_[m.to()] != 0 && m.kind() != CastlingMove);
  }
  bool isTactical(Move m) const {
    return isCapture(m) || (m.kind() == PromotionMove && m.promoted() == Queen);
  }
  int movedPiece(Move m) const { return board_[m.from()]; }
  int capturedType(Move m) const {
    return m.kind() == EnPassantMove  ? Pawn
           : m.kind() == CastlingMove ? 0
                                      : typeOfPiece(board_[m.to()]);
  }
  bool givesCheck(Move m) const;

  // The position after a legal move (the caller keeps this one).
  void play(Move m, Position& next) const;
  // The position with the other side to move (not in check).
  void playNull(Position& next) const;

  // Static exchange: true when the capture sequence on the move's square gains
  // at least threshold centipawns for the mover.
  bool seeAtLeast(Move m, int threshold) const;

  // Neither side can mate: kings alone, or with a single minor piece.
  bool insufficientMaterial() const;
  bool hasNonPawnMaterial(int colour) const {
    return (pieces(colour) & ~byType_[Pawn] & ~byType_[King]) != 0;
  }
  // The key recomputed from the pieces (for checks).
  Key computeKey() const;

 private:
  void clear();
  void put(int piece, int s);
  void remove(int s);
  void finish();
  // Pieces of either colour that stand alone between the king of kingColour
  // and an enemy slider.
  Bitboard sliderBlockers(int kingColour) const;

  Bitboard byType_[8] = {};
  Bitboard byColour_[2] = {};
  std::uint8_t board_[64] = {};
  int side_ = WhiteSide;
  int castling_ = 0;
  int ep_ = NoSquare;
  int halfmove_ = 0;
  int fullmove_ = 1;
  // By right index (white kingside, white queenside, black kingside, black
  // queenside): the rook's square, NoSquare when the right was never given.
  std::uint8_t castlingRook_[4] = {NoSquare, NoSquare, NoSquare, NoSquare};
  Key key_ = 0;
  Bitboard checkers_ = 0;
  Bitboard pinned_ = 0;  // own pieces pinned to the side to move's king
  // Squares from which a piece of each type would check the enemy king, and
  // own pieces whose move may uncover a check.
  Bitboard checkSquares_[8] = {};
  Bitboard discoverers_ = 0;
};

constexpr int SeePieceValue[8] = {0, 100, 330, 320, 500, 950, 20000, 0};

}  // namespace corvane::full
