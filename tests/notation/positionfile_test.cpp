// The position-file format in memory: one FEN line written, the first line read.
#include "notation/positionfile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "board/board.h"
#include "notation/textline.h"

namespace corvane {
namespace {

TEST(PositionFileFormat, WritesOneLineAndReadsTheFirst) {
  Board board;
  // The counters 3 and 9 differ from those of a fresh game, so the written line shows that both
  // come from the board.
  ASSERT_EQ(board.setFromFen("4k3/8/8/8/8/8/8/4K3 b - - 3 9"), FenOk);
  std::ostringstream out;
  writePositionFile(out, board);
  EXPECT_EQ(out.str(), "4k3/8/8/8/8/8/8/4K3 b - - 3 9\n");

  const struct {
    std::string file;
    std::string line;
  } cases[] = {
      {out.str(), "4k3/8/8/8/8/8/8/4K3 b - - 3 9"},
      {"first\r\nsecond\n", "first"},
      {"no line end", "no line end"},
      {"", ""},
      {std::string(MaxLineLength + 1, 'x') + "\n", ""},
  };
  // An overlong line reads as empty instead of being cut, the same answer as for an empty file.
  // The message shows 40 characters at most to keep that case readable.
  for (const auto& c : cases) {
    std::istringstream in(c.file);
    EXPECT_EQ(readPositionFile(in), c.line) << c.file.substr(0, 40);
  }
}

}  // namespace
}  // namespace corvane
