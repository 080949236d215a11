/*
 * Reads PGN games from a stream one at a time and replays their moves on a board. PgnReader::next
 * splits the bytes into tags, comments, variations and symbols and fills a PgnGame whose moves are
 * still plain text; no board is involved yet. replayGame then sets up the position and has readSan
 * match each text against the generated moves, showing the visitor each position on the way.
 * Between calls the reader keeps its buffer, the line-start flag and a pending tag, so each call
 * of next goes on where the last one stopped.
 */
#include "notation/pgn_reader.h"

#include <algorithm>

#include "notation/san.h"

namespace corvane {

namespace {

constexpr std::size_t ChunkBytes = std::size_t{1} << 18;
constexpr int End = -1;
constexpr std::size_t MaxTagNameLength = 32;

bool isSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}
bool isDigit(int c) { return c >= '0' && c <= '9'; }
bool isFile(int c) { return c >= 'a' && c <= 'h'; }
bool isRank(int c) { return c >= '1' && c <= '8'; }

// Characters that end a movetext symbol besides white space.
bool isDelimiter(int c) {
  // The characters - / = + # are not in the list, so "1/2-1/2", "O-O" and "e8=Q+" each stay one
  // symbol.
  switch (c) {
    case '{':
    case '}':
    case '(':
    case ')':
    case '[':
    case ']':
    case ';':
    case '$':
    case '.':
    case '"':
    case '*':
      return true;
    default:
      return isSpace(c);
  }
}

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
           return lower(x) == lower(y);
         });
}

// A promotion letter after the target square; upper or lower case.
int promotionOfLetter(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  const int piece = pieceOfSanLetter(c);
  return piece == King ? NoPiece : piece;
}

// Plays the move and asks whether the mover's own king is then in check; the move is taken back
// before returning.
bool isLegal(Board& board, Move m, int side) {
  board.makeMove(m);
  const bool legal = board.inCheck(side) == 0;
  board.unmakeMove(m);
  return legal;
}

}  // namespace

PgnReader::PgnReader(std::istream& in, std::size_t maxMoves)
    : in_(in), maxMoves_(maxMoves), buffer_(ChunkBytes) {}

// The last chunk usually comes up short and leaves the stream failed, but gcount still tells how
// many bytes arrived; the next call then returns false. pos_ equals end_ at that point, so peek
// and get go on answering End.
bool PgnReader::refill() {
  if (!in_) return false;
  in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  end_ = static_cast<std::size_t>(in_.gcount());
  pos_ = 0;
  return end_ > 0;
}

int PgnReader::peek() {
  if (pos_ == end_ && !refill()) return End;
  return static_cast<unsigned char>(buffer_[pos_]);
}

int PgnReader::get() {
  if (pos_ == end_ && !refill()) return End;
  const int c = static_cast<unsigned char>(buffer_[pos_++]);
  ++consumed_;
  atLineStart_ = c == '\n';
  return c;
}

void PgnReader::skipLine() {
  for (int c = get(); c != End && c != '\n'; c = get()) {
  }
}

void PgnReader::skipBraceComment() {
  for (int c = get(); c != End && c != '}'; c = get()) {
  }
}

void PgnReader::readTag(PgnGame& game) {
  int c = get();
  while (c == ' ' || c == '\t') c = get();
  std::string name;
  for (; c != End && !isSpace(c) && c != '"' && c != ']' && c != '\n'; c = get())
    if (name.size() < MaxTagNameLength) name += static_cast<char>(c);
  while (c == ' ' || c == '\t') c = get();
  std::string value;
  if (c == '"') {
    for (c = get(); c != End && c != '"' && c != '\n'; c = get()) {
      if (c == '\\') {
        // A backslash is dropped only before a quote or another backslash: \" gives a quote that
        // does not end the value, while a\b keeps its backslash.
        const int escaped = peek();
        if (escaped == '"' || escaped == '\\') c = get();
      }
      if (value.size() < MaxTagValueLength) value += static_cast<char>(c);
    }
  }
  // The rest of the tag up to its bracket (or the line end of a broken one).
  while (c != End && c != ']' && c != '\n') c = get();

  // A repeated tag keeps its first place and takes the last value. New tags beyond MaxTags are not
  // stored, yet the checks below still act on them.
  if (!name.empty()) {
    const auto same = std::find_if(game.tags.begin(), game.tags.end(),
                                   [&](const PgnTag& tag) { return tag.name == name; });
    if (same != game.tags.end()) {
      same->value = value;
    } else if (game.tags.size() < MaxTags) {
      game.tags.push_back({name, value});
    }
  }

  if (name == "FEN") {
    game.fen = value;
    game.hasFen = true;
  } else if (name == "SetUp" && value == "0") {
    // Tag order counts: SetUp "0" discards a FEN read before it, while a FEN that follows sets
    // hasFen again.
    game.fen.clear();
    game.hasFen = false;
  } else if (name == "Result") {
    if (value == "1-0") game.result = GameResult::WhiteWon;
    if (value == "0-1") game.result = GameResult::BlackWon;
    if (value == "1/2-1/2") game.result = GameResult::Draw;
  } else if (name == "Variant") {
    const bool standard = value.empty() || equalsIgnoringCase(value, "standard") ||
                          equalsIgnoringCase(value, "chess") || equalsIgnoringCase(value, "normal");
    game.variant = standard ? "" : value;
  }
}

void PgnReader::readSymbol(int first, std::string& token) {
  token.clear();
  token += static_cast<char>(first);
  // Old files mark en passant as "e.p.", dots and all.
  const auto inEnPassantMark = [&](int c) { return c == '.' && (token == "e" || token == "e.p"); };
  for (int c = peek(); c != End && (!isDelimiter(c) || inEnPassantMark(c)); c = peek()) {
    get();
    // The token may grow to one character over MaxTokenLength, which lets readSan refuse an
    // overlong word instead of reading its cut start as a move. The rest of the word is still
    // consumed.
    if (token.size() <= MaxTokenLength) token += static_cast<char>(c);
  }
}

bool PgnReader::takeSymbol(std::string& token, PgnGame& game) {
  if (token == "1-0" || token == "0-1" || token == "1/2-1/2") {
    game.result = token == "1-0"   ? GameResult::WhiteWon
                  : token == "0-1" ? GameResult::BlackWon
                                   : GameResult::Draw;
    return true;
  }
  // Move numbers end here: "12.Nf3" arrives as "12", a dot and "Nf3". Castling written "0-0" holds
  // a dash and passes on as a move.
  if (std::all_of(token.begin(), token.end(), [](char c) { return isDigit(c); })) return false;
  if (token == "e.p." || token == "ep") return false;
  while (!token.empty() && (token.back() == '!' || token.back() == '?')) token.pop_back();
  if (token.empty()) return false;
  // Past maxMoves_ the texts are dropped but reading goes on to the game's end, so the following
  // call starts at the next game.
  if (game.moves.size() < maxMoves_) {
    game.moves.push_back(token);
  } else {
    game.movesCut = true;
  }
  return false;
}

bool PgnReader::next(PgnGame& game) {
  game.number = 0;
  game.hasFen = false;
  game.fen.clear();
  game.variant.clear();
  game.result = GameResult::Unknown;
  game.tags.clear();
  game.moves.clear();
  game.movesCut = false;

  bool started = false;
  bool movetext = false;
  std::uint64_t depth = 0;
  std::string token;
  const auto start = [&]() {
    if (!started) game.number = ++games_;
    started = true;
  };
  // A byte-order mark opens some files written on other systems.
  if (consumed_ == 0 && peek() == 0xEF) {
    for (const int mark : {0xEF, 0xBB, 0xBF})
      if (peek() == mark) get();
    // Reading the mark cleared the flag, and a "%" line directly after it would no longer be
    // recognised.
    atLineStart_ = true;
  }
  if (pendingTag_) {
    // The previous call already consumed the "[", so the tag's name comes next.
    pendingTag_ = false;
    start();
    readTag(game);
  }
  for (;;) {
    // Saved first, because get() overwrites the flag with the state after c.
    const bool lineStart = atLineStart_;
    const int c = get();
    if (c == End) return started;
    if (isSpace(c)) continue;
    if (lineStart && c == '%') {
      skipLine();
      continue;
    }
    switch (c) {
      case '{':
        skipBraceComment();
        break;
      case ';':
        skipLine();
        break;
      case '[':
        // A tag after moves opens the next game: this one had no result token.
        if (movetext) {
          // This holds inside an unclosed variation too, and depth is local to the call, so a
          // missing ")" does not swallow the tagged games that follow.
          pendingTag_ = true;
          return true;
        }
        start();
        readTag(game);
        break;
      case '(':
        ++depth;
        break;
      case ')':
        if (depth > 0) --depth;
        break;
      case '*':
        if (depth > 0) break;
        start();
        return true;
      case '$':
        while (isDigit(peek())) get();
        break;
      case '.':
      case ']':
      case '}':
      case '"':
        break;
      default:
        readSymbol(c, token);
        if (depth > 0) break;
        start();
        movetext = true;
        if (takeSymbol(token, game)) return true;
        break;
    }
  }
}

Move readSan(std::string_view text, Board& board, int side, SanError& error) {
  error = SanError::Unreadable;
  while (!text.empty() &&
         (text.back() == '+' || text.back() == '#' || text.back() == '!' || text.back() == '?'))
    text.remove_suffix(1);
  if (text.empty() || text.size() > PgnReader::MaxTokenLength) return Move();

  int type = Pawn;
  int to = -1;
  int fromFile = -1;
  int fromRank = -1;
  int promotion = NoPiece;
  int castle = 0;  // 1 king side, 2 queen side
  if (text == "O-O" || text == "0-0" || text == "o-o") {
    castle = 1;
  } else if (text == "O-O-O" || text == "0-0-0" || text == "o-o-o") {
    castle = 2;
  } else {
    if (const int piece = pieceOfSanLetter(text[0]); piece != NoPiece) {
      type = piece;
      text.remove_prefix(1);
    }
    // With "exd8=N" the N counts as a promotion because "=" stands before it, leaving "exd8";
    // "exd8N" works through the rank digit.
    if (type == Pawn && text.size() >= 3) {
      const int piece = promotionOfLetter(text.back());
      const char before = text[text.size() - 2];
      if (piece != NoPiece && (isRank(before) || before == '=' || before == '/')) {
        promotion = piece;
        text.remove_suffix(1);
        if (text.back() == '=' || text.back() == '/') text.remove_suffix(1);
      }
    }
    if (text.size() < 2 || !isFile(text[text.size() - 2]) || !isRank(text.back())) return Move();
    to = makeSquare(text[text.size() - 2] - 'a', text.back() - '1');
    text.remove_suffix(2);
    if (!text.empty() && (text.back() == 'x' || text.back() == ':' || text.back() == '-'))
      text.remove_suffix(1);
    if (text.size() > 2) return Move();
    // What is left names the origin, file before rank: "Nbd7" leaves "b" (file 1), "R1e2" leaves
    // "1" (rank 0), "e2-e4" leaves "e2" (both).
    for (const char c : text) {
      if (isFile(c) && fromFile < 0 && fromRank < 0) {
        fromFile = c - 'a';
      } else if (isRank(c) && fromRank < 0) {
        fromRank = c - '1';
      } else {
        return Move();
      }
    }
  }

  MoveList list;
  board.generate(side, list);
  Move found;
  int legal = 0;
  for (const Move m : list) {
    if (castle != 0) {
      if (!(castle == 1 ? m.isCastleKingside() : m.isCastleQueenside())) continue;
    } else {
      if (m.to() != to || m.moverType() != type) continue;
      if (fromFile >= 0 && fileOf(m.from()) != fromFile) continue;
      if (fromRank >= 0 && rankOf(m.from()) != fromRank) continue;
      // A promotion with no piece named is read as a queen, and a piece named on a move that does
      // not promote rules that move out.
      if (m.isPromotion() ? m.promotionPiece() != (promotion ? promotion : Queen) : promotion != 0)
        continue;
    }
    // Legality decides between look-alikes: if two knights reach d7 and one is pinned, "Nd7"
    // counts one legal move and is not ambiguous.
    if (!isLegal(board, m, side)) continue;
    if (legal++ == 0) found = m;
  }
  if (legal == 1) {
    error = SanError::None;
    return found;
  }
  error = legal == 0 ? SanError::Illegal : SanError::Ambiguous;
  return Move();
}

ReplayOutcome replayGame(const PgnGame& game, Board& board, int maxPlies,
                         PositionVisitor& visitor) {
  ReplayOutcome outcome;
  if (!game.variant.empty()) {
    outcome.kind = ReplayOutcome::Variant;
    outcome.text = game.variant;
    return outcome;
  }
  if (board.setFromFen(game.hasFen ? game.fen.c_str() : StartPositionFen) != FenOk) {
    outcome.kind = ReplayOutcome::BadSetUp;
    outcome.text = game.fen;
    return outcome;
  }
  // A negative maxPlies becomes 0 before the cast, which would otherwise turn it into a huge
  // count.
  const int plies = static_cast<int>(
      std::min(game.moves.size(), static_cast<std::size_t>(std::max(maxPlies, 0))));
  for (int ply = 0; ply < plies; ++ply) {
    const int side = board.sideToMove;
    SanError error = SanError::None;
    const Move m = readSan(game.moves[ply], board, side, error);
    if (!m) {
      outcome.kind = ReplayOutcome::BadMove;
      outcome.sanError = error;
      outcome.ply = ply;
      outcome.text = game.moves[ply];
      return outcome;
    }
    // The visitor gets the board before m is played and must leave the position so, as m is made
    // on it next.
    visitor.position(board, side, m, ply);
    board.makeMove(m);
    // The next ply reads its side from the board, so the turn must pass here before the loop goes
    // round.
    board.toggleSide();
  }
  return outcome;
}

const char* sanErrorName(SanError error) {
  switch (error) {
    case SanError::Illegal:
      return "illegal";
    case SanError::Ambiguous:
      return "ambiguous";
    default:
      return "unreadable";
  }
}

}  // namespace corvane
