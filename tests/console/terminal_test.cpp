// The single key read from input that is no terminal.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include "support/session.h"

namespace corvane {
namespace {

TEST(ReadKey, ReadsOneCharacterAtATimeUntilTheEnd) {
  testing::Session s("n\n\xff");
  EXPECT_EQ(readKey(s.game), 'n');
  EXPECT_EQ(readKey(s.game), '\n');
  EXPECT_EQ(readKey(s.game), 0xff) << "a byte above 127 is no end of input";
  EXPECT_EQ(readKey(s.game), -1);
  EXPECT_EQ(readKey(s.game), -1);
}

}  // namespace
}  // namespace corvane
