// FEN text into the Board and back.
#include <algorithm>
#include <string>

#include "board/board.h"

namespace corvane {

namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Reads a decimal number the way the C library's text-to-long conversion does
// (leading white space, optional sign, digits up to the first other character),
// clamped so that the counters can still be raised move by move.
std::int32_t readCounter(const char* p, const char* end) {
  while (p != end && isSpace(*p)) ++p;
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::int64_t value = 0;
  for (; p != end && isDigit(*p); ++p) {
    value = value * 10 + (*p - '0');
    if (value > CounterLimit) value = CounterLimit;
  }
  return static_cast<std::int32_t>(negative ? -value : value);
}

// The en-passant field is read as a sum of per-character values ("e3" = 4 + 32).
// Returns -1 for a character that is not allowed.
int epValue(char c) {
  if (c == '-') return 0;
  if (c >= 'a' && c <= 'h') return c - 'a';
  if (c == '3') return 32;
  if (c == '6') return 80;
  return -1;
}

constexpr int EpSumLimit = 1 << 20;  // far off the board, but no overflow

// Only a square of the third or sixth rank can be written and read again.
bool hasWritableEnPassant(int square) {
  return square > 0 && square < 128 && onBoard(square) &&
         (rankOf(square) == 2 || rankOf(square) == 5);
}

}  // namespace

const char* describeFenError(FenResult result) {
  switch (result) {
    case FenBadChar:
      return "a character that is no piece, digit or '/'";
    case FenBadKings:
      return "each side needs exactly one king";
    case FenBadSide:
      return "the side to move must be w or b";
    default:
      return "malformed, or the side not to move is in check";
  }
}

FenResult Board::setFromFen(const char* text) {
  if (text == nullptr) return FenInvalid;
  if (text[0] == 'D' && text[1] == '\0') text = StartPositionFen;

  nonPawnPlies = 0;
  blackPlies = 0;
  epSquare = 0;
  for (int e = 0; e < PieceSlots; ++e) pieces[e] = PieceEntry{};
  for (SquareSlot& slot : squares) slot = SquareSlot{};
  clearCaches();
  // Stale references into the cleared table would name the wrong pieces.
  whiteKing = blackKing = NoEntry;

  // A successful read ends with the set-up repaired; a position whose side not to
  // move stands in check would let the search take a king, so it is refused.
  const auto finish = [this]() {
    if (!hasWritableEnPassant(epSquare)) epSquare = 0;
    repairSetUp();
    if (inCheck(sideToMove == Black ? White : Black)) return FenInvalid;
    return FenOk;
  };

  // Placement: one stream of squares from a8; ranks are not counted.
  const char* p = text;
  int square = sq::a8;
  int nextEntry = 0;
  int whiteKings = 0;
  int blackKings = 0;
  for (;;) {
    const char c = *p;
    if (c == '\0') return FenInvalid;
    const bool upper = c >= 'A' && c <= 'Z';
    const int type = pieceTypeOfLetter(c);
    if (type != NoPiece) {
      // The square counter goes negative once the stream has run past h1.
      if (square < 0 || nextEntry >= PieceSlots) return FenInvalid;
      const int colour = upper ? White : Black;
      placeAt(nextEntry, type + colour, square);
      if (type == King) {
        if (colour == White) {
          whiteKing = nextEntry;
          ++whiteKings;
        } else {
          blackKing = nextEntry;
          ++blackKings;
        }
      }
      ++nextEntry;
      square = onBoard(square + 1) ? square + 1 : square - 23;
    } else if (c >= '1' && c <= '8') {
      const int n = c - '0';
      if (square < 0 || (rankOf(square) == 0 && fileOf(square) + n > 8)) return FenInvalid;
      square += n - 1;
      square = onBoard(square + 1) ? square + 1 : square - 23;
    } else if (c != '/' && c != '-' && c != ':') {
      return FenBadChar;
    }
    ++p;
    if (*p == ' ') break;
  }

  if (whiteKings != 1 || blackKings != 1) return FenBadKings;

  // Side to move, right after the blank.
  ++p;
  if (*p == '\0') return FenInvalid;
  if (*p == 'w') {
    sideToMove = White;
  } else if (*p == 'b') {
    sideToMove = Black;
  } else {
    return FenBadSide;
  }
  castlingRights = 0;
  ++p;
  if (*p == '\0') return FenInvalid;
  ++p;  // the separator, unseen

  // Castling: the first character always, then up to the next blank; a letter
  // that names no right is passed over.
  do {
    if (*p == '\0') return FenInvalid;
    for (const auto& colour : CastlingRules)
      for (const CastlingRule& rule : colour)
        if (*p == rule.letter) castlingRights |= rule.right;
    ++p;
  } while (*p != ' ');

  // En passant: a running sum; the text may end here.
  ++p;
  for (; *p != ' '; ++p) {
    if (*p == '\0') return finish();
    const int v = epValue(*p);
    if (v < 0) return FenInvalid;
    epSquare = epSquare + v > EpSumLimit ? EpSumLimit : epSquare + v;
  }
  ++p;

  if (p[0] == 'b' && p[1] == 'm') {
    // An EPD operation list: "bm" <operand> ";" <five characters> <id> '"'; not kept.
    p += 2;
    if (*p == '\0') return FenInvalid;
    ++p;
    if (*p == '\0') return FenInvalid;
    for (++p; *p != ';'; ++p) {
      if (*p == '\0') return FenInvalid;
    }
    for (int i = 0; i < 5; ++i) {
      ++p;
      if (*p == '\0') return FenInvalid;
    }
    ++p;
    if (*p == '\0') return FenInvalid;
    for (++p; *p != '"'; ++p) {
      if (*p == '\0') return FenInvalid;
    }
    return finish();
  }
  if (!isDigit(*p)) return finish();

  const char* halfmove = p;
  while (*p != ' ') {
    if (*p == '\0') return FenInvalid;
    ++p;
  }
  const char* halfmoveEnd = p;
  ++p;
  if (*p == '\0') return FenInvalid;
  const char* fullmove = p;
  while (*p != '\0') ++p;
  nonPawnPlies = readCounter(halfmove, halfmoveEnd);
  blackPlies = readCounter(fullmove, p);
  return finish();
}

std::string Board::toFen() const {
  std::string out;
  for (int rank = 7; rank >= 0; --rank) {
    int run = 0;
    for (int file = 0; file < 8; ++file) {
      const int code = squares[makeSquare(file, rank)].code;
      if (code == 0) {
        ++run;
        continue;
      }
      if (run != 0) out += static_cast<char>('0' + run);
      run = 0;
      char letter = pieceLetter(pieceType(code));
      if (pieceColour(code) == Black) letter = static_cast<char>(letter - 'A' + 'a');
      out += letter;
    }
    if (run != 0) out += static_cast<char>('0' + run);
    if (rank != 0) out += '/';
  }
  out += sideToMove == Black ? " b " : " w ";
  if ((castlingRights & AllCastlingRights) == 0) out += '-';
  for (const auto& colour : CastlingRules)
    for (const int wing : {Kingside, Queenside})
      if (castlingRights & colour[wing].right) out += colour[wing].letter;
  // Written as the reader keeps it, so that every reachable position reads back:
  // a first-rank pawn's double step passes a square no capture can use, and the
  // counters can have grown past what the reader keeps.
  out += ' ';
  if (hasWritableEnPassant(epSquare)) {
    out += static_cast<char>('a' + fileOf(epSquare));
    out += static_cast<char>('1' + rankOf(epSquare));
  } else {
    out += '-';
  }
  out += ' ';
  out += std::to_string(std::min(nonPawnPlies, CounterLimit));
  out += ' ';
  out += std::to_string(std::min(blackPlies, CounterLimit));
  return out;
}

}  // namespace corvane
