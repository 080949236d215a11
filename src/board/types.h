// The vocabulary of the whole program: squares, colours, pieces and the move word.
//
// Squares use the 0x88 layout: index = file + 16 * rank, files a..h = 0..7,
// ranks 1..8 = 0..7 (a1 = 0, h1 = 7, e4 = 52, a8 = 112, h8 = 119). An index is a
// board square exactly when index & 0x88 == 0; the right half of each group of
// 16 is never occupied. One rank up (towards black) is +16, one file towards h +1.
//
// A piece code is colour + type: type in bits 0-2, colour in bits 5-6
// (white pawn 65 .. white king 70, black pawn 33 .. black king 38). These values
// are stored in opening book files, so they are fixed.
//
// The move word (32 bits, bit 0 least significant):
//   0-7   to             destination square
//   8-15  from           origin square
//   16-19 captured       type of the captured piece, 0 for none (Pawn for en passant)
//   20-22 mover type     type of the moving piece (Pawn for a promotion)
//   23    black mover    set when the moving piece is black
//   24    MoveDoublePush
//   25-27 promotionPiece type the pawn becomes, 0 when no promotion
//   28    MovePromotion
//   29    MoveCastleKingside
//   30    MoveCastleQueenside
//   31    MoveEnPassant
// Bits 20-23 read together are the 4-bit "mover": type, plus 8 for black.
// The word 0 means "no move"; no real move is 0.
#pragma once

#include <cstdint>

namespace corvane {

// Colours, and the side to move of "no game in progress".
constexpr int White = 64;
constexpr int Black = 32;
constexpr int NoGame = -1;

// Piece types.
constexpr int NoPiece = 0;
constexpr int Pawn = 1;
constexpr int Bishop = 2;
constexpr int Knight = 3;
constexpr int Rook = 4;
constexpr int Queen = 5;
constexpr int King = 6;

// Castling-right bits.
constexpr int WhiteKingside = 1;
constexpr int WhiteQueenside = 2;
constexpr int BlackKingside = 4;
constexpr int BlackQueenside = 8;
constexpr int AllCastlingRights = 15;

constexpr int pieceType(int code) { return code & 7; }

// The one piece-letter table: each piece type's letter in upper case, as FEN
// writes white's pieces and SAN names them.
inline constexpr char PieceLetters[] = " PBNRQK";
constexpr char pieceLetter(int type) {
  return type >= Pawn && type <= King ? PieceLetters[type] : '\0';
}
// The piece type a letter names in either case; NoPiece for any other character.
constexpr int pieceTypeOfLetter(char c) {
  const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
  for (int type = Pawn; type <= King; ++type) {
    if (PieceLetters[type] == upper) return type;
  }
  return NoPiece;
}
constexpr int pieceColour(int code) { return code & 96; }
// A piece code's colour as an index: 0 white, 1 black (the colour's bit 5).
constexpr int pieceColourIndex(int code) { return (code >> 5) & 1; }
constexpr int opponentOf(int colour) { return colour == White ? Black : White; }

constexpr bool onBoard(int square) { return (square & 0x88) == 0; }
constexpr int fileOf(int square) { return square & 7; }
constexpr int rankOf(int square) { return square >> 4; }
constexpr int makeSquare(int file, int rank) { return file + 16 * rank; }

namespace sq {
constexpr int a1 = 0, b1 = 1, c1 = 2, d1 = 3, e1 = 4, f1 = 5, g1 = 6, h1 = 7;
constexpr int a8 = 112, b8 = 113, c8 = 114, d8 = 115, e8 = 116, f8 = 117, g8 = 118, h8 = 119;
}  // namespace sq

// Flag bits of the move word that have no setter of their own.
constexpr std::uint32_t MoveDoublePush = 1u << 24;
constexpr std::uint32_t MovePromotion = 1u << 28;
constexpr std::uint32_t MoveCastleKingside = 1u << 29;
constexpr std::uint32_t MoveCastleQueenside = 1u << 30;
constexpr std::uint32_t MoveEnPassant = 1u << 31;
constexpr std::uint32_t MoveBlackMover = 1u << 23;
// Added to a piece type to make the 4-bit mover of a black piece.
constexpr int BlackMoverOffset = 8;

// A move as one packed word; see the layout above. Setters only OR their field
// in: a word is built by clearing it and setting each field once.
class Move {
 public:
  constexpr Move() = default;
  constexpr explicit Move(std::uint32_t word) : word_(word) {}

  constexpr std::uint32_t word() const { return word_; }
  constexpr bool isNone() const { return word_ == 0; }
  constexpr explicit operator bool() const { return word_ != 0; }
  friend constexpr bool operator==(Move a, Move b) { return a.word_ == b.word_; }

  constexpr void clear() { word_ = 0; }
  constexpr void setTo(int square) { word_ |= static_cast<std::uint32_t>(square); }
  constexpr void setFrom(int square) { word_ |= static_cast<std::uint32_t>(square) << 8; }
  constexpr void setCaptured(int type) { word_ |= static_cast<std::uint32_t>(type) << 16; }
  constexpr void setMover(int mover) { word_ |= static_cast<std::uint32_t>(mover) << 20; }
  constexpr void setPromotionPiece(int type) { word_ |= static_cast<std::uint32_t>(type) << 25; }
  constexpr void setPromotion() { word_ |= MovePromotion; }
  constexpr void setEnPassant() { word_ |= MoveEnPassant; }
  constexpr void setFlags(std::uint32_t flags) { word_ |= flags; }

  constexpr int to() const { return static_cast<int>(word_ & 0xFF); }
  constexpr int from() const { return static_cast<int>((word_ >> 8) & 0xFF); }
  constexpr int fromTo() const { return static_cast<int>(word_ & 0xFFFF); }
  constexpr int captured() const { return static_cast<int>((word_ >> 16) & 0xF); }
  constexpr int mover() const { return static_cast<int>((word_ >> 20) & 0xF); }
  constexpr int moverType() const { return static_cast<int>((word_ >> 20) & 0x7); }
  constexpr bool isBlackMover() const { return (word_ & MoveBlackMover) != 0; }
  constexpr int moverColour() const { return isBlackMover() ? Black : White; }
  constexpr int promotionPiece() const { return static_cast<int>((word_ >> 25) & 0x7); }
  constexpr bool isPromotion() const { return (word_ & MovePromotion) != 0; }
  constexpr bool isDoublePush() const { return (word_ & MoveDoublePush) != 0; }
  constexpr bool isCastleKingside() const { return (word_ & MoveCastleKingside) != 0; }
  constexpr bool isCastleQueenside() const { return (word_ & MoveCastleQueenside) != 0; }
  constexpr bool isCastle() const {
    return (word_ & (MoveCastleKingside | MoveCastleQueenside)) != 0;
  }
  constexpr bool isEnPassant() const { return (word_ & MoveEnPassant) != 0; }
  // 0 for a white mover, 1 for a black one: an index for tables kept per colour.
  constexpr int colourIndex() const { return static_cast<int>((word_ >> 23) & 1); }
  // Bits 16-22: the captured type plus 16 times the mover's type (capture ordering).
  constexpr int capturedAndMoverType() const { return static_cast<int>((word_ >> 16) & 0x7F); }
  // True when any of the given flag bits is set.
  constexpr bool hasAnyFlag(std::uint32_t flags) const { return (word_ & flags) != 0; }

  // Copies with one more field ORed in, for building words in expressions.
  constexpr Move withTo(int square) const {
    return Move(word_ | static_cast<std::uint32_t>(square));
  }
  constexpr Move withCaptured(int type) const {
    return Move(word_ | static_cast<std::uint32_t>(type) << 16);
  }
  constexpr Move withPromotionPiece(int type) const {
    return Move(word_ | static_cast<std::uint32_t>(type) << 25 | MovePromotion);
  }
  constexpr Move withFlags(std::uint32_t flags) const { return Move(word_ | flags); }
  // The fields every move of one piece shares: its square and the 4-bit mover.
  static constexpr Move ofPiece(int from, int mover) {
    return Move(static_cast<std::uint32_t>(from) << 8 | static_cast<std::uint32_t>(mover) << 20);
  }

 private:
  std::uint32_t word_ = 0;
};

// A move as the searches report it and the protocols write it: its squares and
// the piece a pawn becomes (NoPiece: none). The game's own Move of it, with
// the fields only a legal generation knows, is looked up where the game plays it.
struct PlainMove {
  std::uint8_t from = 0;
  std::uint8_t to = 0;
  std::uint8_t promotion = NoPiece;

  constexpr bool isNone() const { return from == to; }
  constexpr explicit operator bool() const { return from != to; }
  friend constexpr bool operator==(PlainMove, PlainMove) = default;
};

constexpr PlainMove plainOf(Move m) {
  return {static_cast<std::uint8_t>(m.from()), static_cast<std::uint8_t>(m.to()),
          static_cast<std::uint8_t>(m.promotionPiece())};
}

// Capacity of a move list and of the game record.
constexpr int MaxMoves = 510;

// A fixed block of move words; never grown. Appends beyond the capacity are
// dropped, so a list can never be written past (only positions built by hand
// can hold that many moves).
struct MoveList {
  Move entries[MaxMoves];
  int count = 0;

  void clear() {
    for (Move& m : entries) m.clear();
    count = 0;
  }
  void append(Move m) {
    if (count < MaxMoves) entries[count++] = m;
  }
  Move operator[](int i) const { return entries[i]; }
  const Move* begin() const { return entries; }
  const Move* end() const { return entries + count; }
};

// The most plies a search makes on a board below the game: the bound of the
// undo stacks and of the fixed-depth search's move lists.
constexpr int MaxSearchPly = 14;

}  // namespace corvane
