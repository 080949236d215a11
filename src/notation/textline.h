// The one rule for reading a line of text, from the console or from a file, and
// the escaped form in which text from a file is quoted back to the terminal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace corvane {

// The longest line kept (1 MiB): enough for any command or file line, small
// enough that an endless line cannot take the program's memory.
constexpr std::size_t MaxLineLength = std::size_t{1} << 20;

enum class LineRead {
  End,      // nothing was left to read
  Whole,    // a line, without its line end
  TooLong,  // a line over MaxLineLength characters: read to its end, not kept
};

// Reads one line without its line end; a '\r' ending it (CRLF text) is dropped
// too. A line over MaxLineLength characters leaves `line` empty.
LineRead readLine(std::istream& in, std::string& line);

// The text with every byte outside printable ASCII written as \xHH, so that a
// file's bytes cannot drive the terminal they are quoted to.
std::string visibleText(const std::string& text);

// A whole decimal number: digits, a '-' before them or not, nothing else (no
// blank, no '+'), at most 18 characters so that it cannot overflow; nothing
// for any other word.
std::optional<std::int64_t> parseWholeNumber(std::string_view word);

}  // namespace corvane
