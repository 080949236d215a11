#include "notation/pgn_writer.h"

#include <span>

namespace corvane {

namespace {

constexpr std::size_t LineLimit = 79;

// Collects the movetext's words and breaks lines between them.
class WordWriter {
 public:
  explicit WordWriter(std::ostream& out) : out_(out) {}
  void word(std::string text) {
    text = pending_ + text;
    pending_.clear();
    if (column_ > 0 && column_ + 1 + text.size() > LineLimit) {
      out_ << '\n';
      column_ = 0;
    } else if (column_ > 0) {
      out_ << ' ';
      ++column_;
    }
    out_ << text;
    column_ += text.size();
  }
  // A comment is broken at its blanks like the rest of the movetext, but never
  // inside a bracketed command such as [%eval 0.45], which readers take whole.
  void comment(const std::string& text) {
    std::string clean = "{";
    for (const char c : text) clean += c == '}' || c == '\n' || c == '\r' ? ' ' : c;
    clean += '}';
    std::size_t start = 0;
    while (start < clean.size()) {
      std::size_t end = clean.find(' ', start);
      const std::size_t command = clean.find("[%", start);
      if (command != std::string::npos && command < end) {
        const std::size_t close = clean.find(']', command);
        if (close != std::string::npos) end = clean.find(' ', close);
      }
      if (end == std::string::npos) end = clean.size();
      if (end > start) word(clean.substr(start, end - start));
      start = end + 1;
    }
  }
  // Opens a variation on the next word, closes one on the last.
  void open() { pending_ += '('; }
  void close() {
    out_ << ')';
    ++column_;
  }
  void end() {
    if (column_ > 0) out_ << '\n';
    column_ = 0;
  }

 private:
  std::ostream& out_;
  std::size_t column_ = 0;
  std::string pending_;
};

std::string escaped(const std::string& value) {
  std::string out;
  for (const char c : value) {
    if (c == '"' || c == '\\') out += '\\';
    out += c == '\n' || c == '\r' ? ' ' : c;
  }
  return out;
}

// A line of moves; number and black give its first move's number and side. A
// black move carries "N..." when it opens the line or follows a comment or variation.
void writeLine(WordWriter& out, std::span<const PgnMoveText> moves, int number, bool black) {
  bool needNumber = true;
  for (const PgnMoveText& move : moves) {
    if (!black) {
      out.word(std::to_string(number) + ".");
    } else if (needNumber) {
      out.word(std::to_string(number) + "...");
    }
    out.word(move.san + move.mark);
    needNumber = false;
    if (!move.comment.empty()) {
      out.comment(move.comment);
      needNumber = true;
    }
    for (const std::vector<PgnMoveText>& line : move.variations) {
      if (line.empty()) continue;
      out.open();
      writeLine(out, line, number, black);
      out.close();
      needNumber = true;
    }
    if (black) ++number;
    black = !black;
  }
}

}  // namespace

const char* pgnResultToken(GameResult result) {
  switch (result) {
    case GameResult::WhiteWon:
      return "1-0";
    case GameResult::BlackWon:
      return "0-1";
    case GameResult::Draw:
      return "1/2-1/2";
    default:
      return "*";
  }
}

void writePgnGame(std::ostream& out, const PgnGameText& game) {
  for (const PgnTag& tag : game.tags)
    out << '[' << tag.name << " \"" << escaped(tag.value) << "\"]\n";
  out << '\n';
  WordWriter words(out);
  if (!game.comment.empty()) words.comment(game.comment);
  writeLine(words, game.moves, game.firstMoveNumber, game.blackFirst);
  words.word(game.result);
  words.end();
  out << '\n';
}

}  // namespace corvane
