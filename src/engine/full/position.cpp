/*
 * Keeps a chess position as an array of squares plus bitboards by type and by colour, with a
 * Zobrist key updated as pieces come and go. setFrom and readFen build a position, play and
 * playNull derive the next one, and all four call finish once pieces and side are set, to compute
 * checkers, pins and checking squares for the side to move. generate reads those sets and lists
 * pseudo-legal moves, from which isLegal rejects those that leave the king attacked. givesCheck
 * relies on the same sets, so a change to the board or the side needs finish again.
 */
#include "engine/full/position.h"

#include <algorithm>
#include <utility>

namespace corvane::full {

namespace {}  // namespace

void Position::clear() { *this = Position(); }

// Expects s to be empty: a piece already there would vanish from board_ but leave its bits in
// byType_ and byColour_ and its number in key_.
void Position::put(int piece, int s) {
  board_[s] = static_cast<std::uint8_t>(piece);
  byType_[typeOfPiece(piece)] |= bitAt(s);
  byColour_[colourOfPiece(piece)] |= bitAt(s);
  key_ ^= Zobrist.piece[piece][s];
}

// The piece is read before its square is cleared, and the XOR that put used to add its number to
// key_ takes it out again.
void Position::remove(int s) {
  const int piece = board_[s];
  board_[s] = 0;
  byType_[typeOfPiece(piece)] &= ~bitAt(s);
  byColour_[colourOfPiece(piece)] &= ~bitAt(s);
  key_ ^= Zobrist.piece[piece][s];
}

// Finds pieces of either colour that stand alone between this king and an enemy slider; finish
// masks them by colour into pinned pieces or discoverers.
Bitboard Position::sliderBlockers(int kingColour) const {
  const int k = kingSquare(kingColour);
  const int them = kingColour ^ 1;
  // Attacks from the king on an empty board reach every slider lined up with it, whatever stands
  // between.
  Bitboard snipers = (rookAttacks(k, 0) & (pieces(them, Rook) | pieces(them, Queen))) |
                     (bishopAttacks(k, 0) & (pieces(them, Bishop) | pieces(them, Queen)));
  Bitboard blockers = 0;
  const Bitboard occ = occupied();
  while (snipers) {
    const int s = popLowest(snipers);
    const Bitboard between = betweenBits(k, s) & occ;
    // between & (between - 1) drops the lowest bit, so zero means a single piece. With none
    // between, the slider already gives check; with two, either may leave and the line stays shut.
    if (between && !(between & (between - 1))) blockers |= between;
  }
  return blockers;
}

// Needs side_ and all pieces in place, both kings included. The sets hold for this side to move
// only, which is why playNull calls it too although no piece moves.
void Position::finish() {
  const int k = kingSquare(side_);
  checkers_ = attackersTo(k, occupied()) & pieces(side_ ^ 1);
  pinned_ = sliderBlockers(side_) & pieces(side_);
  const int them = side_ ^ 1;
  const int theirKing = kingSquare(them);
  const Bitboard occ = occupied();
  // Pawn attacks mirror with the colour swapped: the squares an enemy pawn on the king's square
  // would attack are those from which our pawn checks it.
  checkSquares_[Pawn] = pawnAttacks(them, theirKing);
  checkSquares_[Knight] = knightAttacks(theirKing);
  checkSquares_[Bishop] = bishopAttacks(theirKing, occ);
  checkSquares_[Rook] = rookAttacks(theirKing, occ);
  checkSquares_[Queen] = checkSquares_[Bishop] | checkSquares_[Rook];
  // A king checks only by uncovering a slider, which discoverers_ covers.
  checkSquares_[King] = 0;
  // Seen from the enemy king the snipers are our own sliders, so our blockers are the pieces whose
  // departure can give check.
  discoverers_ = sliderBlockers(them) & pieces(side_);
}

// Builds in place, so after false the object is cleared or partly filled, unlike readFen, which
// leaves it as it was.
bool Position::setFrom(const Placement& placement) {
  clear();
  if (placement.side != WhiteSide && placement.side != BlackSide) return false;
  for (int s = 0; s < 64; ++s) {
    if (placement.pieces[s] != 0) put(placement.pieces[s], s);
  }
  // The king squares used from here on, in finish and in the last test, need exactly one king a
  // side.
  if (bitCount(pieces(WhiteSide, King)) != 1 || bitCount(pieces(BlackSide, King)) != 1) {
    return false;
  }
  side_ = placement.side;
  if (side_ == BlackSide) key_ ^= Zobrist.blackToMove;
  // Rights whose king or rook is not at home cannot be used.
  int rights = placement.castling & AllCastlingRights;
  for (int colour : {WhiteSide, BlackSide}) {
    const int base = colour == WhiteSide ? 0 : 56;
    for (bool kingside : {true, false}) {
      const int right = castlingRightOf(colour, kingside);
      const int rook = base + (kingside ? 7 : 0);
      if (board_[base + 4] != makePiece(colour, King) || board_[rook] != makePiece(colour, Rook)) {
        rights &= ~right;
      } else if (rights & right) {
        // A right is a single bit and its bit number is the index into castlingRook_; play goes
        // back from index to right with 1 << i.
        castlingRook_[std::countr_zero(unsigned(right))] = static_cast<std::uint8_t>(rook);
      }
    }
  }
  castling_ = rights;
  // XORed in even with no rights left, because play takes out the number for castling_ without a
  // test.
  key_ ^= Zobrist.castling[castling_];
  // An en-passant square counts only when a pawn can take there (as the key
  // of a repetition must see it).
  const int ep = placement.enPassant;
  if (ep >= 0 && ep < 64) {
    const int expectedRank = side_ == WhiteSide ? 5 : 2;
    // The same mirrored pawn attack: an enemy pawn on the square would hit exactly the squares our
    // pawns could take from.
    if (rankOfBit(ep) == expectedRank && (pawnAttacks(side_ ^ 1, ep) & pieces(side_, Pawn))) {
      ep_ = ep;
      key_ ^= Zobrist.enPassantFile[fileOfBit(ep)];
    }
  }
  halfmove_ = placement.halfmoves < 0 ? 0 : placement.halfmoves;
  fullmove_ = placement.fullmove < 0 ? 0 : placement.fullmove;
  finish();
  // The side not to move may not be in check.
  if (attackersTo(kingSquare(side_ ^ 1), occupied()) & pieces(side_)) return false;
  return true;
}

const char* describeFenError(FenError error) {
  switch (error) {
    case FenError::None:
      return "no error";
    case FenError::Placement:
      return "the placement is not eight ranks of eight squares";
    case FenError::Kings:
      return "each side needs exactly one king";
    case FenError::SideToMove:
      return "the side to move must be w or b";
    case FenError::Castling:
      return "a castling right names no rook of its side";
    case FenError::EnPassant:
      return "the en-passant square must be - or a square of the third or sixth rank";
    case FenError::Counters:
      return "the move counters must be whole numbers";
    case FenError::Check:
      return "the side not to move is in check";
  }
  // Reached only by a value that none of the cases names.
  return "malformed";
}

namespace {

// The next field of text separated by blanks, empty at the end.
std::string_view nextField(std::string_view& text) {
  // Consumes what it returns: from "  w KQkq" it gives "w" and leaves " KQkq" in text. A missing
  // field therefore comes back empty, and each caller decides what that means.
  const std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string_view::npos) {
    text = {};
    return {};
  }
  text.remove_prefix(start);
  // find_first_of gives npos for the last field; min turns that into the rest of the text.
  const std::size_t end = std::min(text.find_first_of(" \t\r\n"), text.size());
  const std::string_view field = text.substr(0, end);
  text.remove_prefix(end);
  return field;
}

// A whole number of at most nine digits, or -1.
int readCount(std::string_view field) {
  // Nine digits reach at most 999999999, which a 32-bit int holds, so the sum below cannot
  // overflow.
  if (field.empty() || field.size() > 9) return -1;
  int value = 0;
  for (const char c : field) {
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// Sets no limit on length, so a ten-digit counter is still taken for a counter and then refused by
// readCount, not passed over as other text.
bool isDigitText(std::string_view field) {
  return !field.empty() && field.find_first_not_of("0123456789") == std::string_view::npos;
}

}  // namespace

// Parses into a local position and copies it over *this only after the last test, so an error
// leaves the old position intact. The kings are counted before castling is read, since that step
// asks for their squares.
FenError Position::readFen(std::string_view text, bool chess960) {
  Position p;
  std::string_view placement = nextField(text);
  int rank = 7, file = 0;
  for (const char c : placement) {
    if (c == '/') {
      // A rank must be full when its slash comes, and a slash after the last rank would start a
      // ninth.
      if (file != 8 || rank == 0) return FenError::Placement;
      --rank;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
      if (file > 8) return FenError::Placement;
    } else {
      const int type = pieceTypeOfLetter(c);
      if (type == NoPiece || file > 7) return FenError::Placement;
      p.put(makePiece(c >= 'a' ? BlackSide : WhiteSide, type), 8 * rank + file);
      ++file;
    }
  }
  // Catches both too few ranks and a short last one.
  if (rank != 0 || file != 8) return FenError::Placement;
  if (bitCount(p.pieces(WhiteSide, King)) != 1 || bitCount(p.pieces(BlackSide, King)) != 1)
    return FenError::Kings;

  const std::string_view side = nextField(text);
  if (side != "w" && side != "b") return FenError::SideToMove;
  p.side_ = side == "w" ? WhiteSide : BlackSide;
  if (p.side_ == BlackSide) p.key_ ^= Zobrist.blackToMove;

  std::string_view castling = nextField(text);
  // A missing field is treated like "-": no rights.
  if (castling == "-") castling = {};
  for (const char c : castling) {
    const int colour = c >= 'a' ? BlackSide : WhiteSide;
    const char upper = colour == BlackSide ? static_cast<char>(c - 'a' + 'A') : c;
    const int base = colour == WhiteSide ? 0 : 56;
    const int king = p.kingSquare(colour);
    const int rookPiece = makePiece(colour, Rook);
    int rook = NoSquare;
    if (upper == 'K' || upper == 'Q') {
      // X-FEN: the outermost rook on that wing.
      const int step = upper == 'K' ? 1 : -1;
      // Walks from the corner towards the king, so with the king on e1 and rooks on f1 and h1, K
      // means h1. A king off its home rank ends the loop at once and rook stays NoSquare.
      for (int s = base + (upper == 'K' ? 7 : 0); rankOfBit(king) == rankOfBit(base) && s != king;
           s -= step) {
        if (p.board_[s] == rookPiece) {
          rook = s;
          break;
        }
      }
    } else if (upper >= 'A' && upper <= 'H') {
      rook = base + (upper - 'A');
      if (p.board_[rook] != rookPiece || rankOfBit(king) != rankOfBit(base) || rook == king)
        rook = NoSquare;
    } else {
      return FenError::Castling;
    }
    const bool standard = king == base + 4 && (rook == base || rook == base + 7);
    // In Chess960 a right without its rook is an error. Otherwise it is dropped, and so is a right
    // whose king or rook is not on its usual square.
    if (rook == NoSquare || (!chess960 && !standard)) {
      if (chess960) return FenError::Castling;
      continue;  // a right the game's board would drop
    }
    // The wing follows from the rook's side of the king, not from the letter, as file letters do
    // not name it.
    const int right = castlingRightOf(colour, rook > king);
    const int index = std::countr_zero(unsigned(right));
    // Repeating a right for the same rook is harmless, but there is one rook per right: with the
    // king on e1, HG names two kingside rooks and fails.
    if ((p.castling_ & right) && p.castlingRook_[index] != rook) return FenError::Castling;
    p.castling_ |= right;
    p.castlingRook_[index] = static_cast<std::uint8_t>(rook);
  }
  p.key_ ^= Zobrist.castling[p.castling_];

  const std::string_view ep = nextField(text);
  if (!ep.empty() && ep != "-") {
    if (ep.size() != 2 || ep[0] < 'a' || ep[0] > 'h' || (ep[1] != '3' && ep[1] != '6'))
      return FenError::EnPassant;
    // It counts only when a pawn can take there (as the key of a repetition
    // must see it).
    const int square = (ep[0] - 'a') + 8 * (ep[1] - '1');
    const int expectedRank = p.side_ == WhiteSide ? 5 : 2;
    // A well-formed square that fails this test is ignored, not refused: e3 with White to move
    // leaves ep_ unset.
    if (rankOfBit(square) == expectedRank &&
        (pawnAttacks(p.side_ ^ 1, square) & p.pieces(p.side_, Pawn))) {
      p.ep_ = square;
      p.key_ ^= Zobrist.enPassantFile[fileOfBit(square)];
    }
  }

  const std::string_view halfmove = nextField(text);
  // The counters are optional: when the next field is not all digits, both keep their defaults and
  // the rest of the text is ignored. A halfmove count alone gives fullmove 1.
  if (isDigitText(halfmove)) {
    const std::string_view fullmove = nextField(text);
    p.halfmove_ = readCount(halfmove);
    p.fullmove_ = fullmove.empty() ? 1 : readCount(fullmove);
    if (p.halfmove_ < 0 || p.fullmove_ < 0) return FenError::Counters;
  }

  p.finish();
  // Tested for the side that has just moved: its king could be taken at once.
  if (p.attackersTo(p.kingSquare(p.side_ ^ 1), p.occupied()) & p.pieces(p.side_))
    return FenError::Check;
  *this = p;
  return FenError::None;
}

// Writes the fields readFen reads. The en-passant square is the one kept in ep_, so a square that
// was dropped as untakeable comes out as "-".
std::string Position::fen(CastlingNotation notation) const {
  std::string out;
  for (int rank = 7; rank >= 0; --rank) {
    int empty = 0;
    for (int file = 0; file < 8; ++file) {
      const int piece = board_[8 * rank + file];
      if (piece == 0) {
        ++empty;
        continue;
      }
      // Empty squares are written when a piece or the end of the rank stops the run: a lone white
      // pawn on e4 gives "4P3".
      if (empty) out += static_cast<char>('0' + empty);
      empty = 0;
      const char letter = pieceLetter(typeOfPiece(piece));
      out += colourOfPiece(piece) == WhiteSide ? letter : static_cast<char>(letter - 'A' + 'a');
    }
    if (empty) out += static_cast<char>('0' + empty);
    if (rank) out += '/';
  }
  out += side_ == WhiteSide ? " w " : " b ";
  for (int colour : {WhiteSide, BlackSide}) {
    for (bool kingside : {true, false}) {
      const int right = castlingRightOf(colour, kingside);
      if (!(castling_ & right)) continue;
      const int rook = castlingRook(right);
      char letter = static_cast<char>('A' + fileOfBit(rook));
      if (notation == CastlingNotation::XFen) {
        // An inner rook needs its file: another rook stands beyond it.
        const int base = rook & ~7;
        bool outermost = true;
        // Looks at the squares beyond the rook on its own wing. With rooks on f1 and h1 and the
        // right on f1, the one on h1 is found and the letter stays F; K would be read back as h1.
        for (int s = kingside ? rook + 1 : base; s < (kingside ? base + 8 : rook); ++s) {
          if (board_[s] == makePiece(colour, Rook)) outermost = false;
        }
        if (outermost) letter = kingside ? 'K' : 'Q';
      }
      out += colour == WhiteSide ? letter : static_cast<char>(letter - 'A' + 'a');
    }
  }
  if (!castling_) out += '-';
  out += ' ';
  if (ep_ == NoSquare) {
    out += '-';
  } else {
    out += static_cast<char>('a' + fileOfBit(ep_));
    out += static_cast<char>('1' + rankOfBit(ep_));
  }
  out += ' ' + std::to_string(halfmove_) + ' ' + std::to_string(fullmove_);
  return out;
}

// Builds from scratch the value that key_ must hold after any sequence of moves. A new ingredient
// of the key has to be added here as well as in setFrom, readFen, play and playNull.
Key Position::computeKey() const {
  Key k = 0;
  for (int s = 0; s < 64; ++s) {
    if (board_[s]) k ^= Zobrist.piece[board_[s]][s];
  }
  if (side_ == BlackSide) k ^= Zobrist.blackToMove;
  k ^= Zobrist.castling[castling_];
  if (ep_ != NoSquare) k ^= Zobrist.enPassantFile[fileOfBit(ep_)];
  return k;
}

// Gives attackers of both colours. occ only decides how far sliders see: a piece missing from occ
// is still returned as an attacker, so a caller that removes pieces must mask the result, as
// seeAtLeast does.
Bitboard Position::attackersTo(int s, Bitboard occ) const {
  return (pawnAttacks(BlackSide, s) & pieces(WhiteSide, Pawn)) |
         (pawnAttacks(WhiteSide, s) & pieces(BlackSide, Pawn)) |
         (knightAttacks(s) & byType_[Knight]) | (kingAttacks(s) & byType_[King]) |
         (rookAttacks(s, occ) & (byType_[Rook] | byType_[Queen])) |
         (bishopAttacks(s, occ) & (byType_[Bishop] | byType_[Queen]));
}

namespace {

void addPromotions(MoveList& list, int from, int to, bool capturesOnly) {
  list.add(Move::make(from, to, PromotionMove, Queen));
  // The capture list takes the queen alone; generate clears capturesOnly in check, so evasions
  // include all four pieces.
  if (capturesOnly) return;
  list.add(Move::make(from, to, PromotionMove, Knight));
  list.add(Move::make(from, to, PromotionMove, Rook));
  list.add(Move::make(from, to, PromotionMove, Bishop));
}

}  // namespace

// Lists moves without looking at pins or at attacks on the king's new square; isLegal does that.
// Check is already answered here for the other pieces, through targets.
void Position::generate(MoveList& list, bool capturesOnly) const {
  list.count = 0;
  const int us = side_, them = side_ ^ 1;
  const Bitboard occ = occupied();
  const Bitboard enemies = pieces(them);
  // In check every evasion is wanted, quiet ones too.
  if (checkers_) capturesOnly = false;
  // In double check only the king moves.
  const bool doubleCheck = checkers_ & (checkers_ - 1);
  Bitboard targets = capturesOnly ? enemies : ~pieces(us);
  if (checkers_ && !doubleCheck) {
    const int checker = lowestBit(checkers_);
    // A single check is met by blocking or by taking the checker. A rook on e8 against a king on
    // e1 leaves e2 to e8; a knight leaves only its own square.
    targets &= betweenBits(kingSquare(us), checker) | checkers_;
  }
  if (!doubleCheck) {
    // Pawns.
    const Bitboard pawns = pieces(us, Pawn);
    const int forward = us == WhiteSide ? 8 : -8;
    const Bitboard lastRank = us == WhiteSide ? Rank8 : Rank1;
    const Bitboard thirdRank = us == WhiteSide ? rankMask(2) : rankMask(5);
    Bitboard single = (us == WhiteSide ? northOne(pawns) : southOne(pawns)) & ~occ;
    // Taken from single before that is cut down to targets: when e4 blocks a check and e3 does
    // not, e2-e4 must still be found.
    Bitboard doubles =
        (us == WhiteSide ? northOne(single & thirdRank) : southOne(single & thirdRank)) & ~occ &
        targets;
    // A push to the last rank belongs to the capture list too, as a promotion.
    single &= targets | (capturesOnly ? lastRank : 0);
    if (checkers_) single &= targets;
    Bitboard promo = single & lastRank;
    Bitboard quiet = single & ~lastRank;
    while (promo) {
      const int to = popLowest(promo);
      addPromotions(list, to - forward, to, capturesOnly);
    }
    if (!capturesOnly) {
      while (quiet) {
        const int to = popLowest(quiet);
        list.add(Move::make(to - forward, to));
      }
      while (doubles) {
        const int to = popLowest(doubles);
        list.add(Move::make(to - 2 * forward, to));
      }
    }
    // The file mask stops a wrap round the edge: a pawn on a2 (8) shifted by 7 would land on 15,
    // which is h2.
    Bitboard left =
        (us == WhiteSide ? (pawns & ~FileA) << 7 : (pawns & ~FileA) >> 9) & enemies & targets;
    Bitboard right =
        (us == WhiteSide ? (pawns & ~FileH) << 9 : (pawns & ~FileH) >> 7) & enemies & targets;
    // Subtracting the step leads back to the origin: a white capture on a3 (16) gives 16 - 7 = 9,
    // b2.
    const int leftStep = us == WhiteSide ? 7 : -9;
    const int rightStep = us == WhiteSide ? 9 : -7;
    for (auto [set, step] : {std::pair{left, leftStep}, std::pair{right, rightStep}}) {
      while (set) {
        const int to = popLowest(set);
        if (bitAt(to) & lastRank) {
          addPromotions(list, to - step, to, capturesOnly);
        } else {
          list.add(Move::make(to - step, to));
        }
      }
    }
    if (ep_ != NoSquare) {
      // In check, en passant helps only when it takes the checking pawn.
      const int victim = ep_ - forward;
      if (!checkers_ || (checkers_ & bitAt(victim))) {
        Bitboard takers = pawnAttacks(them, ep_) & pawns;
        while (takers) list.add(Move::make(popLowest(takers), ep_, EnPassantMove));
      }
    }
    // Pieces.
    for (int type : {Knight, Bishop, Rook, Queen}) {
      Bitboard set = pieces(us, type);
      while (set) {
        const int from = popLowest(set);
        Bitboard moves = type == Knight   ? knightAttacks(from)
                         : type == Bishop ? bishopAttacks(from, occ)
                         : type == Rook   ? rookAttacks(from, occ)
                                          : queenAttacks(from, occ);
        moves &= targets;
        while (moves) list.add(Move::make(from, popLowest(moves)));
      }
    }
  }
  // King.
  const int k = kingSquare(us);
  // The king does not use targets: blocking squares mean nothing to it, and it may also leave the
  // line of a check.
  Bitboard kingMoves = kingAttacks(k) & (capturesOnly ? enemies : ~pieces(us));
  while (kingMoves) list.add(Move::make(k, popLowest(kingMoves)));
  if (!capturesOnly && !checkers_) {
    // Every square between king and destination and between rook and
    // destination is empty but for the two, and none the king stands on on
    // its way is attacked once its rook has left (a slider behind the rook).
    for (bool kingside : {true, false}) {
      const int right = castlingRightOf(us, kingside);
      if (!(castling_ & right)) continue;
      const int rook = castlingRook(right);
      const int base = us == WhiteSide ? 0 : 56;
      const int kingTo = base + (kingside ? 6 : 2);
      const int rookTo = base + (kingside ? 5 : 3);
      const Bitboard kingPath = betweenBits(k, kingTo) | bitAt(kingTo);
      // With king e1 and rook a1 the king's path is d1 and c1, and the rook's way adds b1. So b1
      // must be empty, yet it may be attacked, since only kingPath is tested below. King and rook
      // are left out, as they may stand on each other's way.
      const Bitboard path =
          (kingPath | betweenBits(rook, rookTo) | bitAt(rookTo)) & ~bitAt(k) & ~bitAt(rook);
      if (occ & path) continue;
      const Bitboard withoutRook = occ ^ bitAt(rook);
      bool safe = true;
      for (Bitboard b = kingPath; b && safe;) {
        safe = !(attackersTo(popLowest(b), withoutRook) & pieces(them));
      }
      if (safe) list.add(Move::make(k, kingTo, CastlingMove));
    }
  }
}

void Position::generateLegal(MoveList& list) const {
  MoveList all;
  generate(all, false);
  list.count = 0;
  for (int i = 0; i < all.count; ++i) {
    if (isLegal(all.moves[i])) list.add(all.moves[i]);
  }
}

// Expects a move that generate lists for this position. Castling is accepted untested, and a piece
// other than the king is checked for its pin alone, so a move that ignores a check would pass.
bool Position::isLegal(Move m) const {
  const int us = side_;
  const int from = m.from(), to = m.to();
  const int k = kingSquare(us);
  if (m.kind() == EnPassantMove) {
    const int victim = to + (us == WhiteSide ? -8 : 8);
    // En passant empties two squares of one rank at once, which pinned_ cannot show: with king a5,
    // pawns b5 and c5 and an enemy rook on h5, two pieces stand between and neither counts as
    // pinned. So the lines are looked at again on the board after the capture.
    const Bitboard occ = (occupied() ^ bitAt(from) ^ bitAt(victim)) | bitAt(to);
    const int them = us ^ 1;
    return !(rookAttacks(k, occ) & (pieces(them, Rook) | pieces(them, Queen))) &&
           !(bishopAttacks(k, occ) & (pieces(them, Bishop) | pieces(them, Queen)));
  }
  if (from == k) {
    if (m.kind() == CastlingMove) return true;  // its squares were tested when generated
    // The king is lifted off first, or it would hide squares behind itself: checked on e2 by a
    // rook on e8, it could seem free to step back to e1.
    const Bitboard occ = occupied() ^ bitAt(from);
    return !(attackersTo(to, occ) & pieces(us ^ 1));
  }
  // A pinned piece may still move along the line through its king, up to taking the pinning
  // slider.
  return !(pinned_ & bitAt(from)) || (lineBits(from, to) & bitAt(k));
}

// Takes a move that may not belong to this position and tells whether generate would list it.
// isLegal must still follow.
bool Position::isPseudoLegal(Move m) const {
  if (m.isNone()) return false;
  const int from = m.from(), to = m.to();
  const int piece = board_[from];
  if (piece == 0 || colourOfPiece(piece) != side_) return false;
  // Rare enough to check by generating: castling, en passant, promotions, and
  // every move while in check.
  if (m.kind() != NormalMove || checkers_ || typeOfPiece(piece) == Pawn) {
    MoveList list;
    generate(list, false);
    for (int i = 0; i < list.count; ++i) {
      if (list.moves[i] == m) return true;
    }
    return false;
  }
  if ((pieces(side_) & bitAt(to)) || (m.bits() >> 14) != 0) return false;
  const Bitboard occ = occupied();
  // Left here are normal moves of pieces other than pawns, out of check, so reaching a square free
  // of own pieces is all that counts.
  switch (typeOfPiece(piece)) {
    case Knight:
      return knightAttacks(from) & bitAt(to);
    case Bishop:
      return bishopAttacks(from, occ) & bitAt(to);
    case Rook:
      return rookAttacks(from, occ) & bitAt(to);
    case Queen:
      return queenAttacks(from, occ) & bitAt(to);
    case King:
      return kingAttacks(from) & bitAt(to);
    default:
      return false;
  }
}

bool Position::givesCheck(Move m) const {
  const int from = m.from(), to = m.to();
  // These moves change more than a from and a to square (a rook, a victim, a new piece type), so
  // the cached sets do not answer and the move is played out.
  if (m.kind() != NormalMove) {
    Position next;
    play(m, next);
    return next.inCheck();
  }
  if (checkSquares_[typeOfPiece(board_[from])] & bitAt(to)) return true;
  // A discoverer opens its line unless it moves along it, with the enemy king still on the line
  // through from and to.
  return (discoverers_ & bitAt(from)) && !(lineBits(from, to) & pieces(side_ ^ 1, King));
}

// Copies the position, then changes the copy. The old castling and en-passant numbers leave the
// key first and the new ones enter once known; put and remove look after the pieces' share.
void Position::play(Move m, Position& next) const {
  next = *this;
  const int us = side_, them = side_ ^ 1;
  const int from = m.from(), to = m.to();
  const int piece = board_[from];
  const int type = typeOfPiece(piece);
  next.key_ ^= Zobrist.castling[castling_];
  if (ep_ != NoSquare) next.key_ ^= Zobrist.enPassantFile[fileOfBit(ep_)];
  next.ep_ = NoSquare;
  ++next.halfmove_;
  if (m.kind() == CastlingMove) {
    // Both leave first: in Chess960 the king may land where its rook stood.
    const bool kingside = fileOfBit(to) == 6;
    const int rookFrom = castlingRook(castlingRightOf(us, kingside));
    next.remove(from);
    next.remove(rookFrom);
    next.put(piece, to);
    next.put(makePiece(us, Rook), (to & ~7) + (kingside ? 5 : 3));
  } else {
    if (m.kind() == EnPassantMove) {
      next.remove(to + (us == WhiteSide ? -8 : 8));
      next.halfmove_ = 0;
    } else if (board_[to]) {
      next.remove(to);
      next.halfmove_ = 0;
    }
    next.remove(from);
    next.put(m.kind() == PromotionMove ? makePiece(us, m.promoted()) : piece, to);
  }
  if (type == Pawn) {
    next.halfmove_ = 0;
    // Only a double step differs in just this bit: e2 (12) and e4 (28) give 16, and their mean,
    // 20, is e3, the square passed over.
    if ((to ^ from) == 16) {
      const int passed = (from + to) / 2;
      // Only a square an enemy pawn can take on goes into the key.
      if (pawnAttacks(us, passed) & pieces(them, Pawn)) {
        next.ep_ = passed;
        next.key_ ^= Zobrist.enPassantFile[fileOfBit(passed)];
      }
    }
  }
  if (castling_) {
    // A king's move loses both its rights, a rook's move or capture its own.
    int lost = type == King ? castlingRightOf(us, true) | castlingRightOf(us, false) : 0;
    for (int i = 0; i < 4; ++i) {
      // Comparing to as well as from covers the capture of a rook at home. Clearing a right that
      // is already gone changes nothing.
      if (castlingRook_[i] == from || castlingRook_[i] == to) lost |= 1 << i;
    }
    next.castling_ = castling_ & ~lost;
  }
  next.key_ ^= Zobrist.castling[next.castling_];
  next.fullmove_ += us;
  next.side_ = them;
  next.key_ ^= Zobrist.blackToMove;
  // Comes last, as it reads the new pieces and the new side.
  next.finish();
}

// Expects the side to move not to be in check: next would have a king that can be taken. Castling
// rights stay, so their part of the key does too.
void Position::playNull(Position& next) const {
  next = *this;
  if (ep_ != NoSquare) next.key_ ^= Zobrist.enPassantFile[fileOfBit(ep_)];
  next.ep_ = NoSquare;
  ++next.halfmove_;
  next.side_ = side_ ^ 1;
  next.key_ ^= Zobrist.blackToMove;
  next.finish();
}

// Plays out the captures on the target square, least valuable piece first, and tells whether side_
// ends with at least threshold. Pins play no part. Say a pawn is 100 and a rook 500: rook takes
// pawn at threshold 0 gives swap 100, then 500 - 100 = 400; a defending pawn makes it 100 - 400 =
// -300, below result 0, so the answer is false.
bool Position::seeAtLeast(Move m, int threshold) const {
  if (m.kind() == CastlingMove) return threshold <= 0;
  const int from = m.from(), to = m.to();
  int swap = SeePieceValue[capturedType(m)] - threshold;
  if (m.kind() == PromotionMove) swap += SeePieceValue[m.promoted()] - SeePieceValue[Pawn];
  // Even if nothing takes back, the gain falls short.
  if (swap < 0) return false;
  const int firstMover = m.kind() == PromotionMove ? m.promoted() : typeOfPiece(board_[from]);
  swap = SeePieceValue[firstMover] - swap;
  // Even if the moving piece is lost for nothing, the threshold is met.
  if (swap <= 0) return true;
  Bitboard occ = occupied() ^ bitAt(from) ^ bitAt(to);
  // The victim stands beside the target, not on it, and its departure can open a line.
  if (m.kind() == EnPassantMove) occ ^= bitAt(to + (side_ == WhiteSide ? -8 : 8));
  Bitboard attackers = attackersTo(to, occ) & occ;
  int stm = side_;
  int result = 1;
  const Bitboard diagonal = byType_[Bishop] | byType_[Queen];
  const Bitboard straight = byType_[Rook] | byType_[Queen];
  while (true) {
    stm ^= 1;
    // Drops pieces already used up, which the slider lookups further down could bring back.
    attackers &= occ;
    const Bitboard mine = attackers & pieces(stm);
    if (!mine) break;
    // result names who wins if the exchange stops here: 1 for side_, 0 for the opponent.
    result ^= 1;
    int type = Pawn;
    for (; type <= King; ++type) {
      if (mine & byType_[type]) break;
    }
    if (type == King) {
      // The king may take only when nothing defends the square.
      return (attackers & pieces(stm ^ 1)) ? result ^ 1 : result;
    }
    swap = SeePieceValue[type] - swap;
    // The mover stays ahead even if this capturer is lost, so the outcome is settled. Comparing
    // with result gives ties to side_: at exactly 0 the opponent must go on, while side_ may stop.
    if (swap < result) break;
    const Bitboard taker = mine & byType_[type];
    // taker & (~taker + 1) keeps the lowest bit, so one piece is used: 1100 becomes 0100.
    occ ^= taker & (~taker + 1);
    // A capturer that came along a line may uncover a slider behind it. A knight shares no line
    // with the target, so it opens none.
    if (type == Pawn || type == Bishop || type == Queen)
      attackers |= bishopAttacks(to, occ) & diagonal;
    if (type == Rook || type == Queen) attackers |= rookAttacks(to, occ) & straight;
  }
  return result;
}

bool Position::insufficientMaterial() const {
  if (byType_[Pawn] | byType_[Rook] | byType_[Queen]) return false;
  // Counts the minor pieces of both sides together: a single one cannot mate, while two count as
  // enough, even one on each side.
  return bitCount(byType_[Knight] | byType_[Bishop]) <= 1;
}

}  // namespace corvane::full
