// A training position in 32 bytes, the unit of the self-play chunks: which
// squares are occupied, the occupants packed four bits each, the side to move,
// the castling rooks by file (so that Chess960 positions fit), the en-passant
// file, the clocks, the search's score and the game's result.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/full/position.h"

namespace corvane::training {

// The bytes, integers little-endian: 0-7 the occupied squares (bit s for
// square s, a1 = 0); 8-23 their pieces in square order, four bits each, the
// low half of a byte first (colour * 8 + type); 24-25 the score; 26 the
// result (bits 0-1), the side to move (bit 2), the en-passant file + 1 (bits
// 3-6, 0 for none); 27 the halfmove clock; 28-29 the castling rooks, four bits
// a slot in CastlingSlot order (8 + file, 0 for none); 30-31 the move number.
constexpr int RecordBytes = 32;
using PackedRecord = std::array<std::uint8_t, RecordBytes>;

// Castling slots: each colour's rook on the h side and on the a side of its king.
enum CastlingSlot : int { WhiteHSide = 0, WhiteASide = 1, BlackHSide = 2, BlackASide = 3 };
constexpr int NoFile = -1;

struct PositionRecord {
  std::uint8_t board[64] = {};  // full::Position's piece codes (colour * 8 + type), 0 empty
  std::uint8_t side = full::WhiteSide;
  std::int8_t castlingFile[4] = {NoFile, NoFile, NoFile, NoFile};  // by CastlingSlot
  std::int8_t enPassantFile = NoFile;
  std::uint8_t halfmove = 0;  // kept up to 255
  std::uint16_t fullmove = 1;
  std::int16_t score = 0;   // white's view, centipawns
  std::uint8_t result = 1;  // white's view: 0 loss, 1 draw, 2 win

  double whiteResult() const { return result * 0.5; }
  friend bool operator==(const PositionRecord&, const PositionRecord&) = default;
};

// The result code (0, 1, 2) of a result from white's view (0, 0.5, 1).
constexpr std::uint8_t resultCode(double whiteResult) {
  return whiteResult > 0.75 ? 2 : whiteResult < 0.25 ? 0 : 1;
}

// The record of a position (its castling rooks' files from the position's
// table, so Chess960 too). The score is cut to 16 bits.
PositionRecord recordOf(const full::Position& pos, int fullmove, int whiteScore,
                        double whiteResult);

// False when the record has more than 32 pieces or a code that is no piece.
bool pack(const PositionRecord& record, PackedRecord& out);
// False when the bytes hold no position (a piece code that is no piece, more
// than 32 occupied squares, a result or a file out of range).
bool unpack(const PackedRecord& in, PositionRecord& record);

// The record's position as FEN: KQkq when the rooks stand where standard
// chess has them, the rooks' file letters (HAha) otherwise.
std::string fenOf(const PositionRecord& record);

}  // namespace corvane::training
