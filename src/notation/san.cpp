/*
 * Turns moves into SAN text and SAN text back into moves, over one shared conversion between
 * square numbers and names. moveToSan and sanToMove work from a move list the caller supplies: the
 * first writes a full from-square when moves collide, the second splits that form by character
 * position and looks for a match in the list. standardSan needs the Board itself, because its
 * shorter from-square and its check mark depend on the legal moves before and after the move.
 * Squares are numbered 16 * rank + file, so e2 is 20.
 */
#include "notation/san.h"

#include <string_view>

namespace corvane {

namespace {

// A SAN piece letter: capitals only, and a pawn has none.
char sanLetter(int type) { return type == Pawn ? '\0' : pieceLetter(type); }

// Lower case is refused so that the b of bxc3 stays a file and is not taken for a bishop.
int pieceForLetter(char letter) {
  if (letter < 'A' || letter > 'Z' || letter == pieceLetter(Pawn)) return NoPiece;
  return pieceTypeOfLetter(letter);
}

// Character i of text, or '\0' past its end, so short texts never read out of bounds.
char at(std::string_view text, std::size_t i) { return i < text.size() ? text[i] : '\0'; }

// The copy gives parseSquare a terminated string, which a view does not promise. With one
// character left, the terminator fails the rank test and the result is -1.
int squareAt(std::string_view text, std::size_t i) {
  if (i >= text.size()) return -1;
  std::string buffer(text.substr(i, 2));
  return parseSquare(buffer.c_str());
}

}  // namespace

std::string moveToSan(Move move, const MoveList& list) {
  std::string san;
  if (move.isCastleKingside()) {
    san = "O-O";
  } else if (move.isCastleQueenside()) {
    san = "O-O-O";
  } else if (char letter = sanLetter(move.moverType()); letter != '\0') {
    san += letter;
  }

  bool wroteFrom = false;
  for (Move other : list) {
    // One rival settles it, as the whole from-square is written. A pawn's other promotions on the
    // same square count as rivals too, which gives e7e8=Q, a form sanToMove can split.
    if (other != move && other.to() == move.to() && other.mover() == move.mover()) {
      san += squareName(move.from());
      wroteFrom = true;
      break;
    }
  }

  if (move.captured() != 0) {
    if (move.moverType() == Pawn && !wroteFrom) san += static_cast<char>('a' + fileOf(move.from()));
    san += 'x';
  }
  if (!move.isCastle()) san += squareName(move.to());
  if (move.isPromotion()) {
    san += '=';
    san += sanLetter(move.promotionPiece());
  }
  return san;
}

std::string standardSan(Move move, Board& board) {
  const int side = board.sideToMove;
  MoveList legal;
  board.legalMoves(side, legal);
  std::string san;
  if (move.isCastleKingside()) {
    san = "O-O";
  } else if (move.isCastleQueenside()) {
    san = "O-O-O";
  } else {
    if (const char letter = sanLetter(move.moverType()); letter != '\0') san += letter;
    bool rival = false;
    bool rivalOnFile = false;
    bool rivalOnRank = false;
    for (const Move other : legal) {
      // Promotions of the same pawn share a from-square and are no rivals; pawns need no test,
      // since their captures always carry the file.
      if (other.from() == move.from() || other.to() != move.to() ||
          other.moverType() != move.moverType() || move.moverType() == Pawn)
        continue;
      rival = true;
      rivalOnFile |= fileOf(other.from()) == fileOf(move.from());
      rivalOnRank |= rankOf(other.from()) == rankOf(move.from());
    }
    const std::string from = squareName(move.from());
    // The file is preferred, the rank serves when a rival shares the file, and both are written
    // when rivals share each: a queen on h4 going to e1, with others on e4 and h1, gives Qh4e1.
    if (rival && (!rivalOnFile || rivalOnRank)) san += from[0];
    if (rival && rivalOnFile) san += from[1];
    if (move.captured() != 0) {
      if (move.moverType() == Pawn) san += from[0];
      san += 'x';
    }
    san += squareName(move.to());
    if (move.isPromotion()) {
      san += '=';
      san += sanLetter(move.promotionPiece());
    }
  }
  // The side is switched separately from the move, so both steps are needed before asking about
  // the opponent, and both are undone below in reverse order.
  board.makeMove(move);
  board.toggleSide();
  const int opponent = board.sideToMove;
  // Check is tested first because a side without replies that is not in check is stalemated and
  // gets no mark.
  if (board.inCheck(opponent) != 0) {
    MoveList replies;
    board.legalMoves(opponent, replies);
    san += replies.count == 0 ? '#' : '+';
  }
  board.toggleSide();
  board.unmakeMove(move);
  return san;
}

Move sanToMove(const char* text, const MoveList& list) {
  if (text == nullptr || list.count <= 0) return Move();
  std::string_view san(text);
  if (!san.empty() && (san.back() == '+' || san.back() == '#')) san.remove_suffix(1);

  // The first move decides the colour for the whole list, so the list must hold one side's moves
  // only.
  const int colourBits = list[0].isBlackMover() ? 8 : 0;
  int type = Pawn;
  int from = -1;
  // Kept apart from the square so that an unreadable from-square (-1) matches no move instead of
  // being ignored.
  bool fromGiven = false;
  int fromFile = -1;  // the short pawn capture's file, -1 when not given
  bool captureWanted = false;
  int target = -1;
  int promotion = NoPiece;

  if (san == "O-O" || san == "O-O-O") {
    type = King;
    const bool black = colourBits != 0;
    if (san == "O-O") {
      target = black ? sq::g8 : sq::g1;
    } else {
      target = black ? sq::c8 : sq::c1;
    }
  } else {
    std::size_t pos = 0;
    if (int piece = pieceForLetter(at(san, 0)); piece != NoPiece) {
      type = piece;
      pos = 1;
    } else if (at(san, 1) == 'x') {
      // Short pawn capture (exd5): the pawn of that file, whichever else could take.
      // The file is read as parseSquare reads one, in either case.
      const char file = static_cast<char>(at(san, 0) | ('a' ^ 'A'));
      if (file < 'a' || file > 'h') return Move();
      fromFile = file - 'a';
      pos = 2;
    }

    std::size_t targetPos;
    // The characters after the piece letter decide the form: Nxd5, Ng1xf3, Nf3, then Ng1f3.
    if (at(san, pos) == 'x') {
      captureWanted = true;
      targetPos = pos + 1;
    } else if (at(san, pos + 2) == 'x') {
      fromGiven = true;
      from = squareAt(san, pos);
      captureWanted = true;
      targetPos = pos + 3;
    } else if (at(san, pos + 2) == '\0') {
      targetPos = pos;
    } else {
      fromGiven = true;
      from = squareAt(san, pos);
      targetPos = pos + 2;
    }
    target = squareAt(san, targetPos);

    if (type == Pawn && at(san, targetPos + 2) == '=') {
      // Any letter but a knight's, bishop's or rook's promotes to a queen.
      const int piece = pieceForLetter(at(san, targetPos + 3));
      promotion = piece == Knight || piece == Bishop || piece == Rook ? piece : Queen;
    }
  }

  const int wantedMover = type | colourBits;
  for (Move candidate : list) {
    if (candidate.to() != target || candidate.mover() != wantedMover) continue;
    if (fromGiven && candidate.from() != from) continue;
    if (fromFile >= 0 && fileOf(candidate.from()) != fromFile) continue;
    // A written x must be a real capture, or the text is refused; a capture written without x is
    // still accepted.
    if (captureWanted && candidate.captured() == 0) return Move();
    // Without a promotion sign, the first matching move in list order is taken.
    if (promotion != NoPiece && candidate.promotionPiece() != promotion) continue;
    return candidate;
  }
  return Move();
}

int pieceOfSanLetter(char letter) { return pieceForLetter(letter); }

std::string squareName(int square) {
  if (square < 0 || square >= 120) return "??";
  // Each band runs from eight below a rank's a-file to its h-file, so off-board numbers count with
  // the rank above: 28 gives "?3".
  int rank = 0;
  while (square >= 8 + 16 * rank) ++rank;  // the rank index whose band holds square
  const int file = square - 16 * rank;
  std::string name;
  name += onBoard(square) ? static_cast<char>('a' + file) : '?';
  name += static_cast<char>('1' + rank);
  return name;
}

int parseSquare(const char* text) {
  if (text == nullptr) return -1;
  char file = text[0];
  if (file >= 'A' && file <= 'H') file = static_cast<char>(file - 'A' + 'a');
  if (file < 'a' || file > 'h') return -1;
  // Read only after a valid file letter, so an empty string is never read past its terminator.
  const char rank = text[1];
  if (rank < '1' || rank > '8') return -1;
  return makeSquare(file - 'a', rank - '1');
}

}  // namespace corvane
