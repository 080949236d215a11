/*
 * Reads lines of bounded length, parses whole numbers and escapes text for display. The functions
 * keep no state between calls, and the first two report unusable input through their return value.
 */
#include "notation/textline.h"

#include <istream>
#include <streambuf>

namespace corvane {

std::optional<std::int64_t> parseWholeNumber(std::string_view word) {
  // Even 18 nines stay below 2^63, about 9.2e18, so the sum below needs no overflow check.
  constexpr std::size_t MaxNumberLength = 18;
  if (word.empty() || word.size() > MaxNumberLength) return std::nullopt;
  const bool negative = word[0] == '-';
  std::size_t i = negative ? 1 : 0;
  if (i == word.size()) return std::nullopt;
  std::int64_t value = 0;
  for (; i < word.size(); ++i) {
    if (word[i] < '0' || word[i] > '9') return std::nullopt;
    value = value * 10 + (word[i] - '0');
  }
  return negative ? -value : value;
}

LineRead readLine(std::istream& in, std::string& line) {
  line.clear();
  // Room for the '\r' of a CRLF line of the longest length.
  constexpr std::size_t Kept = MaxLineLength + 1;
  bool readAny = false;
  bool tooLong = false;
  // get() rather than the stream buffer: a read error then fails the stream
  // instead of throwing.
  char c = '\0';
  while (in.get(c)) {
    readAny = true;
    if (c == '\n') break;
    if (line.size() < Kept) {
      line.push_back(c);
    } else {
      // Reading goes on to the newline so that the next call starts on a fresh line.
      tooLong = true;
    }
  }
  // A bare newline counts as read, so an empty line comes back as Whole.
  if (!readAny) return LineRead::End;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  // The size test catches a line one character too long that had no carriage return to drop.
  if (tooLong || line.size() > MaxLineLength) {
    line.clear();
    return LineRead::TooLong;
  }
  return LineRead::Whole;
}

std::string visibleText(const std::string& text) {
  static constexpr char Hex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f) {
      out += c;
    } else {
      out += "\\x";
      out += Hex[byte >> 4];
      out += Hex[byte & 15];
    }
  }
  return out;
}

}  // namespace corvane
