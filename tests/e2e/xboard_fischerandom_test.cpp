// The xboard protocol's fischerandom with the full search, through pipes as
// an interface drives it: castling as O-O / O-O-O both ways (and read as the
// king taking its rook), the game's end, and "new" back to standard chess.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <string>

#include "support/process.h"

namespace corvane {
namespace {

using testing::Child;
using testing::TempDir;

// The text the program wrote after the mark, up to and with wanted.
std::string after(Child& child, std::size_t& mark, const std::string& wanted) {
  EXPECT_TRUE(child.readUntil(wanted, 30000, mark)) << wanted << "\n" << child.output();
  const std::size_t end = child.output().find(wanted, mark);
  if (end == std::string::npos) return "";
  const std::string text = child.output().substr(mark, end + wanted.size() - mark);
  mark = end + wanted.size();
  return text;
}

TEST(XboardFischerandom, CastlesBothWaysAndGoesBackToStandardChess) {
  TempDir dir;
  Child child(CORVANE_PROGRAM, dir.path, {"--search", "full"});
  std::size_t mark = 0;
  child.send("xboard\nprotover 2\n");
  EXPECT_NE(after(child, mark, "done=1").find("variants=\"normal,fischerandom\""),
            std::string::npos);
  // Only castling mates: the king stays on g1, the rook comes to f1.
  child.send(
      "new\nvariant fischerandom\nforce\nsetboard 4rkr1/4p1p1/8/8/8/8/8/6KR w K - 0 1\n"
      "sd 4\ngo\n");
  EXPECT_NE(after(child, mark, "1-0 {White mates}\n").find("move O-O\n"), std::string::npos);
  // Black castles queenside as the interface writes it (the rook to d8), then
  // mates on d1; the same castling as king takes rook.
  for (const char* castling : {"O-O-O", "b8a8"}) {
    child.send(std::string("force\nsetboard rk5r/ppp5/8/8/8/8/5PPP/6K1 b kq - 0 1\n") + castling +
               "\ng1h1\ngo\n");
    EXPECT_NE(after(child, mark, "0-1 {Black mates}\n").find("move d8d1\n"), std::string::npos)
        << castling;
  }
  child.send("force\nsetboard rk5r/ppp5/8/8/8/8/5PPP/6K1 b kq - 0 1\nb8d8\nping 1\n");
  EXPECT_NE(after(child, mark, "pong 1\n").find("Illegal move: b8d8\n"), std::string::npos);
  // New is standard chess again, with its castling as the king's two squares.
  child.send("new\nforce\ne2e4\ne7e5\ng1f3\nb8c6\nf1c4\ng8f6\ne1g1\nping 2\n");
  EXPECT_EQ(after(child, mark, "pong 2\n").find("Illegal"), std::string::npos);
  child.send("quit\n");
  const int status = child.wait();
  EXPECT_TRUE(WIFEXITED(status)) << status;
}

}  // namespace
}  // namespace corvane
