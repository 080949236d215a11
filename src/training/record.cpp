/*
 * Converts positions between the engine's full form, a plain PositionRecord, the 32-byte packed
 * form and FEN text. recordOf fills a record from a live position, pack and unpack translate it to
 * and from bytes, and fenOf prints it. The castling slots run white kingside, white queenside,
 * black kingside, black queenside throughout, and the functions must agree on that order. pack and
 * unpack both validate, and return false for values outside the format.
 */
#include "training/record.h"

#include <algorithm>
#include <bit>

namespace corvane::training {

namespace {

// Looks at the low three bits alone, so pack has to bound the whole code itself.
constexpr bool isPieceCode(int code) {
  const int type = code & 7;
  return type >= Pawn && type <= King;
}

// A full position's piece code as FEN writes it.
char fenLetter(int code) {
  const char letter = pieceLetter(full::typeOfPiece(code));
  return full::colourOfPiece(code) == full::WhiteSide ? letter
                                                      : static_cast<char>(letter - 'A' + 'a');
}

}  // namespace

// Numbers are clamped before they are narrowed, since a plain cast would wrap: a halfmove clock of
// 256 would be stored as 0 instead of 255. The & 7 reduces a square to its file.
PositionRecord recordOf(const full::Position& pos, int fullmove, int whiteScore,
                        double whiteResult) {
  PositionRecord r;
  for (int s = 0; s < 64; ++s) r.board[s] = static_cast<std::uint8_t>(pos.pieceOn(s));
  r.side = static_cast<std::uint8_t>(pos.sideToMove());
  constexpr int Rights[4] = {WhiteKingside, WhiteQueenside, BlackKingside, BlackQueenside};
  for (int slot = 0; slot < 4; ++slot)
    if (pos.castlingRights() & Rights[slot])
      r.castlingFile[slot] = static_cast<std::int8_t>(pos.castlingRook(Rights[slot]) & 7);
  if (pos.enPassant() != full::NoSquare)
    r.enPassantFile = static_cast<std::int8_t>(pos.enPassant() & 7);
  r.halfmove = static_cast<std::uint8_t>(std::clamp(pos.halfmoveClock(), 0, 255));
  r.fullmove = static_cast<std::uint16_t>(std::clamp(fullmove, 1, 65535));
  r.score = static_cast<std::int16_t>(std::clamp(whiteScore, -32768, 32767));
  r.result = resultCode(whiteResult);
  return r;
}

// Layout: bytes 0-7 occupied squares, 8-23 piece codes at four bits each in square order, 24-25
// score, 26 result, side and en passant, 27 halfmove clock, 28-29 castling, 30-31 fullmove number.
// When it returns false, out may be partly filled.
bool pack(const PositionRecord& record, PackedRecord& out) {
  out.fill(0);
  std::uint64_t occupied = 0;
  int count = 0;
  for (int s = 0; s < 64; ++s) {
    const int code = record.board[s];
    if (code == 0) continue;
    // The count is tested before storing, because a 33rd piece would land in byte 24, on the
    // score.
    if (!isPieceCode(code) || code > 15 || count == 32) return false;
    occupied |= std::uint64_t{1} << s;
    // Even counts take the low half of a byte and odd ones the high half: the third piece (count
    // 2) goes low in byte 9, the fourth high in the same byte.
    out[8 + count / 2] |= static_cast<std::uint8_t>(code << (count % 2 * 4));
    ++count;
  }
  for (int i = 0; i < 8; ++i) out[i] = static_cast<std::uint8_t>(occupied >> (8 * i));
  const auto score = static_cast<std::uint16_t>(record.score);
  out[24] = static_cast<std::uint8_t>(score);
  out[25] = static_cast<std::uint8_t>(score >> 8);
  if (record.result > 2 || record.side > 1 || record.enPassantFile < NoFile ||
      record.enPassantFile > 7)
    return false;
  // Result in bits 0-1, side in bit 2, en-passant file plus one from bit 3, so no file is stored
  // as 0. Result 2, side 1 and file 4 give 2 + 4 + 40 = 46.
  out[26] =
      static_cast<std::uint8_t>(record.result | record.side << 2 | (record.enPassantFile + 1) << 3);
  out[27] = record.halfmove;
  std::uint16_t castling = 0;
  for (int slot = 0; slot < 4; ++slot) {
    const int file = record.castlingFile[slot];
    if (file < NoFile || file > 7) return false;
    // The 8 marks the right as present, which tells file 0 from no right at all: file 7 is stored
    // as 15, file 0 as 8.
    if (file != NoFile) castling |= static_cast<std::uint16_t>((8 | file) << (4 * slot));
  }
  out[28] = static_cast<std::uint8_t>(castling);
  out[29] = static_cast<std::uint8_t>(castling >> 8);
  out[30] = static_cast<std::uint8_t>(record.fullmove);
  out[31] = static_cast<std::uint8_t>(record.fullmove >> 8);
  return true;
}

// When it returns false, record may be partly filled and must not be used.
bool unpack(const PackedRecord& in, PositionRecord& record) {
  record = PositionRecord();
  std::uint64_t occupied = 0;
  for (int i = 0; i < 8; ++i) occupied |= std::uint64_t{in[i]} << (8 * i);
  // More than 32 pieces would make the loop read codes past byte 23.
  if (std::popcount(occupied) > 32) return false;
  int count = 0;
  // Takes the lowest set bit each time, the same ascending square order in which pack stored the
  // codes.
  for (std::uint64_t b = occupied; b; b &= b - 1, ++count) {
    const int code = in[8 + count / 2] >> (count % 2 * 4) & 15;
    if (!isPieceCode(code)) return false;
    record.board[std::countr_zero(b)] = static_cast<std::uint8_t>(code);
  }
  // The cast restores the sign: bytes FF FF make 65535, which becomes -1.
  record.score = static_cast<std::int16_t>(in[24] | in[25] << 8);
  record.result = in[26] & 3;
  record.side = in[26] >> 2 & 1;
  const int ep = in[26] >> 3 & 15;
  if (record.result > 2 || ep > 8 || in[26] >> 7) return false;
  record.enPassantFile = static_cast<std::int8_t>(ep - 1);
  record.halfmove = in[27];
  const int castling = in[28] | in[29] << 8;
  for (int slot = 0; slot < 4; ++slot) {
    const int nibble = castling >> (4 * slot) & 15;
    record.castlingFile[slot] = static_cast<std::int8_t>(nibble & 8 ? nibble & 7 : NoFile);
    // A file without its marker bit is something pack never writes.
    if (nibble && !(nibble & 8)) return false;
  }
  record.fullmove = static_cast<std::uint16_t>(in[30] | in[31] << 8);
  return true;
}

std::string fenOf(const PositionRecord& record) {
  std::string fen;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = record.board[rank * 8 + file];
      if (code == 0) {
        ++empty;
        continue;
      }
      // A run of empty squares is written as one digit, before the next piece or at the end of the
      // rank.
      if (empty) fen += static_cast<char>('0' + empty);
      empty = 0;
      fen += fenLetter(code);
    }
    if (empty) fen += static_cast<char>('0' + empty);
    if (rank) fen += '/';
  }
  fen += record.side == full::WhiteSide ? " w " : " b ";
  // Standard when each rook is on its corner and its king on e.
  bool standard = true;
  constexpr int Corner[4] = {7, 0, 7, 0};
  for (int slot = 0; slot < 4; ++slot) {
    const int file = record.castlingFile[slot];
    if (file == NoFile) continue;
    const int colour = slot / 2;
    const int kingSquare = colour == full::WhiteSide ? 4 : 60;
    // One right off its usual squares switches the whole field to rook-file letters: white rooks
    // on h and b give "HB", not "KQ".
    if (file != Corner[slot] || record.board[kingSquare] != full::makePiece(colour, King))
      standard = false;
  }
  std::string rights;
  constexpr char Standard[4] = {'K', 'Q', 'k', 'q'};
  for (int slot = 0; slot < 4; ++slot) {
    const int file = record.castlingFile[slot];
    if (file == NoFile) continue;
    const char letter = static_cast<char>((slot < 2 ? 'A' : 'a') + file);
    rights += standard ? Standard[slot] : letter;
  }
  fen += rights.empty() ? "-" : rights;
  fen += ' ';
  if (record.enPassantFile == NoFile) {
    fen += '-';
  } else {
    fen += static_cast<char>('a' + record.enPassantFile);
    // The target lies behind the pawn the other side has just advanced, so with white to move it
    // is on rank 6.
    fen += record.side == full::WhiteSide ? '6' : '3';
  }
  fen += ' ' + std::to_string(record.halfmove) + ' ' + std::to_string(record.fullmove);
  return fen;
}

}  // namespace corvane::training
