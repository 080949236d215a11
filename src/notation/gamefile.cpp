#include "notation/gamefile.h"

#include <cctype>
#include <istream>
#include <ostream>

#include "notation/textline.h"

namespace corvane {

namespace {

constexpr int LineBreakColumn = 70;

struct Tag {
  const char* name;
  // The value written; present false leaves the line out of the file.
  std::string (*value)(const GameFileTags&);
  bool (*present)(const GameFileTags&);
  // Applied to a matching line's value; null: the line is not looked at.
  void (*read)(GameFileTags&, const std::string& value);
  // The value runs to the line's last double quote (a FEN may hold quotes of
  // its own, an EPD id), else to the next one.
  bool toLastQuote;
};

bool always(const GameFileTags&) { return true; }
std::string typeOf(bool human) { return human ? "human" : "program"; }

// An optional sign and digits, as a number is read; only whether it is 0 matters,
// so a long run of digits cannot overflow.
bool isNonZeroNumber(const std::string& text) {
  std::size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  bool nonZero = false;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) nonZero |= text[i] != '0';
  return nonZero;
}

// Every tag line of the file, in its order.
const Tag kTags[] = {
    {"Event", [](const GameFileTags&) -> std::string { return "CORVANE 1.0 Game"; }, always,
     nullptr, false},
    {"Site", [](const GameFileTags&) -> std::string { return "Unknown Computer"; }, always, nullptr,
     false},
    {"Date", [](const GameFileTags&) -> std::string { return "????.??.??"; }, always, nullptr,
     false},
    {"Round", [](const GameFileTags&) -> std::string { return "1"; }, always, nullptr, false},
    {"White", [](const GameFileTags& t) { return t.whiteName; }, always,
     [](GameFileTags& t, const std::string& v) { t.whiteName = v; }, false},
    {"WhiteType", [](const GameFileTags& t) { return typeOf(t.whiteHuman); }, always,
     [](GameFileTags& t, const std::string& v) { t.whiteHuman = v != "program"; }, false},
    {"Black", [](const GameFileTags& t) { return t.blackName; }, always,
     [](GameFileTags& t, const std::string& v) { t.blackName = v; }, false},
    {"BlackType", [](const GameFileTags& t) { return typeOf(t.blackHuman); }, always,
     [](GameFileTags& t, const std::string& v) { t.blackHuman = v != "program"; }, false},
    {"SetUp", [](const GameFileTags& t) { return std::to_string(t.setUp); }, always,
     [](GameFileTags& t, const std::string& v) { t.setUp = isNonZeroNumber(v) ? 1 : 0; }, false},
    {"FEN", [](const GameFileTags& t) { return t.fen; },
     [](const GameFileTags& t) { return t.setUp != 0; },
     [](GameFileTags& t, const std::string& v) { t.fen = v; }, true},
    {"Result", [](const GameFileTags& t) { return t.result; }, always,
     [](GameFileTags& t, const std::string& v) { t.result = v; }, false},
};

// The value of a tag line "[Name "value"...", or false when the line is no such
// tag or its value is empty. Without a closing quote it runs to the line end.
bool tagValue(const std::string& line, const Tag& tag, std::string& value) {
  const std::string head = std::string("[") + tag.name + " \"";
  if (line.compare(0, head.size(), head) != 0) return false;
  std::size_t end = tag.toLastQuote ? line.rfind('"') : line.find('"', head.size());
  if (end < head.size()) end = std::string::npos;
  value =
      line.substr(head.size(), end == std::string::npos ? std::string::npos : end - head.size());
  return !value.empty();
}

// Writes the move section and counts the characters of the current line, so
// that a line end follows the first text that takes a line to 70 or more.
class MoveSectionWriter {
 public:
  explicit MoveSectionWriter(std::ostream& out) : out_(out) {}

  void write(const std::string& text) {
    out_ << text;
    column_ += text.size();
  }
  void separate() {
    if (column_ < LineBreakColumn) {
      write(" ");
    } else {
      out_ << '\n';
      column_ = 0;
    }
  }

 private:
  std::ostream& out_;
  std::size_t column_ = 0;
};

}  // namespace

const char* resultToken(bool draw, bool whiteWon, bool blackWon) {
  if (draw) return "1/2-1/2";
  if (whiteWon) return "1-0";
  if (blackWon) return "0-1";
  return "*";
}

bool isFinishedResult(const std::string& token) {
  return token == "1/2-1/2" || token == "1-0" || token == "0-1";
}

void writeGameFile(std::ostream& out, const GameFileTags& tags,
                   std::span<const std::string> moveTexts, bool blackMovedFirst) {
  for (const Tag& tag : kTags) {
    if (tag.present(tags)) out << '[' << tag.name << " \"" << tag.value(tags) << "\"]\n";
  }
  out << '\n';
  const std::size_t count = moveTexts.size();
  MoveSectionWriter writer(out);
  std::size_t i = 0;
  int number = 1;
  if (count >= 1 && blackMovedFirst) {
    writer.write("1. ... " + moveTexts[0] + " ");
    i = 1;
    number = 2;
  }
  while (i < count) {
    writer.write(std::to_string(number) + ". " + moveTexts[i++]);
    writer.separate();
    if (i < count) {
      writer.write(moveTexts[i++]);
      writer.separate();
    }
    ++number;
  }
  out << tags.result << '\n';
}

GameFileTags readGameFileTags(std::istream& in, GameFileTags tags) {
  std::string line;
  std::string value;
  for (const Tag& tag : kTags) {
    if (!tag.present(tags)) continue;
    // A line too long to keep reads as empty and matches no tag.
    readLine(in, line);
    if (tag.read != nullptr && tagValue(line, tag, value)) tag.read(tags, value);
  }
  readLine(in, line);  // the empty line
  return tags;
}

MoveToken readMoveToken(std::istream& in) {
  MoveToken token;
  // peek() and get() turn a read error into a failed stream, never an exception.
  constexpr int EndOfFile = std::char_traits<char>::eof();
  const auto isSpace = [](int c) { return std::isspace(c) != 0; };
  int c;
  while ((c = in.peek()) != EndOfFile && isSpace(c)) in.get();
  // A longer word is read whole and cut: the SAN reader looks at its first few
  // characters only.
  while ((c = in.peek()) != EndOfFile && !isSpace(c)) {
    in.get();
    if (token.text.size() < MaxMoveWordLength) token.text.push_back(static_cast<char>(c));
  }
  if (token.text.empty()) {
    token.kind = MoveToken::End;
  } else if (token.text == "*") {
    token.kind = MoveToken::Finish;
  } else if (token.text[0] >= '0' && token.text[0] <= '9') {
    token.kind = MoveToken::Skip;
  } else if (token.text == "...") {
    token.kind = MoveToken::BlackFirst;
  } else {
    token.kind = MoveToken::San;
  }
  return token;
}

}  // namespace corvane
