// The game-file format in memory: what the writer writes, and that the reader
// takes back every tag the writer wrote.
#include "notation/gamefile.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace corvane {
namespace {

// setUp and fen keep the values GameFileTags starts with, for which the writer puts out SetUp 0
// and no FEN line. The names and player types are repeated in kHeader, so both must change
// together.
GameFileTags sampleTags() {
  GameFileTags tags;
  tags.whiteName = "Ann";
  tags.whiteHuman = true;
  tags.blackName = "Corvane AI";
  tags.blackHuman = false;
  tags.result = "*";
  return tags;
}

std::string written(const GameFileTags& tags, const std::vector<std::string>& moves,
                    bool blackFirst = false) {
  std::ostringstream out;
  writeGameFile(out, tags, moves, blackFirst);
  return out.str();
}

// Stops before the SetUp tag because what follows differs from case to case.
const std::string kHeader =
    "[Event \"CORVANE 1.0 Game\"]\n[Site \"Unknown Computer\"]\n[Date \"????.??.??\"]\n"
    "[Round \"1\"]\n[White \"Ann\"]\n[WhiteType \"human\"]\n[Black \"Corvane AI\"]\n"
    "[BlackType \"program\"]\n";

TEST(GameFileFormat, Writes) {
  GameFileTags setUp = sampleTags();
  setUp.setUp = 1;
  setUp.fen = "4k3/8/8/8/8/8/8/4K3 b - - 0 1";
  setUp.result = "1-0";
  std::vector<std::string> long_;
  // Twelve half-moves make six numbered pairs of 11 characters with their blanks, 66 in all, so
  // with the final * the line has 67 and stays whole.
  for (int i = 0; i < 12; ++i) long_.push_back(i % 2 ? "Nf6" : "Nf3");
  const struct {
    std::string text;
    std::string expected;
  } cases[] = {
      {written(sampleTags(), {}), kHeader + "[SetUp \"0\"]\n[Result \"*\"]\n\n*\n"},
      {written(sampleTags(), {"e4", "e5", "Nf3", "Nc6"}),
       kHeader + "[SetUp \"0\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 *\n"},
      {written(setUp, {"Kd7", "Ke2"}, true),
       kHeader + "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K3 b - - 0 1\"]\n[Result \"1-0\"]\n\n"
                 "1. ... Kd7 2. Ke2 1-0\n"},
      // A line end follows the first text that takes a line to 70 or more.
      {written(sampleTags(), long_),
       kHeader + "[SetUp \"0\"]\n[Result \"*\"]\n\n"
                 "1. Nf3 Nf6 2. Nf3 Nf6 3. Nf3 Nf6 4. Nf3 Nf6 5. Nf3 Nf6 6. Nf3 Nf6 *\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
  std::vector<std::string> longer(24, "Qxh7+");
  // A pair such as "6. Qxh7+ Qxh7+ " takes 15 characters. Four pairs and "10. Qxh7+" make 69, so
  // the line stays open; black's tenth move takes it to 75 and ends it. The comparison starts at
  // move 5, the last on the first line.
  const std::string text = written(sampleTags(), longer);
  EXPECT_TRUE(
      text.ends_with("5. Qxh7+ Qxh7+\n6. Qxh7+ Qxh7+ 7. Qxh7+ Qxh7+ 8. Qxh7+ Qxh7+ 9. Qxh7+ "
                     "Qxh7+ 10. Qxh7+ Qxh7+\n11. Qxh7+ Qxh7+ 12. Qxh7+ Qxh7+ *\n"))
      << text;
}

TEST(GameFileFormat, ReadsBackEveryTagItWrote) {
  GameFileTags setUp = sampleTags();
  // Both player types are the reverse of sampleTags, so a reader that left either flag at its
  // default would fail in one of the two runs.
  setUp.whiteHuman = false;
  setUp.blackHuman = true;
  setUp.setUp = 1;
  // The quotes inside the FEN must come back unchanged, although a quote ends a player's name.
  setUp.fen = "4k3/8/8/8/8/8/8/4K3 w - - bm Kd2; id \"quoted\"";
  for (const GameFileTags& tags : {sampleTags(), setUp}) {
    std::istringstream in(written(tags, {"e4"}));
    GameFileTags defaults;
    const GameFileTags read = readGameFileTags(in, defaults);
    EXPECT_EQ(read.whiteName, tags.whiteName);
    EXPECT_EQ(read.whiteHuman, tags.whiteHuman);
    EXPECT_EQ(read.blackName, tags.blackName);
    EXPECT_EQ(read.blackHuman, tags.blackHuman);
    EXPECT_EQ(read.setUp, tags.setUp);
    EXPECT_EQ(read.fen, tags.fen);
    EXPECT_EQ(read.result, tags.result);
    EXPECT_EQ(readMoveToken(in).kind, MoveToken::Skip);  // the section follows at once
  }
}

// Tags are taken by line position: a line that does not match keeps the value
// the reader was given, and a value ends at its first double quote.
TEST(GameFileFormat, ForeignTagLinesKeepTheGivenValues) {
  // The four empty lines take the places of Event, Site, Date and Round, which puts White on the
  // fifth line. Blackish sits where Black belongs and so leaves the given name alone.
  std::istringstream in(
      "\n\n\n\n[White \"Al \"the\" Great\"]\n[WhiteType \"robot\"]\n[Blackish \"x\"]\n"
      "[BlackType \"\"]\n[SetUp \"-00\"]\n[Result \"0-1\"]\n\n");
  GameFileTags defaults = sampleTags();
  const GameFileTags read = readGameFileTags(in, defaults);
  EXPECT_EQ(read.whiteName, "Al ");
  EXPECT_TRUE(read.whiteHuman);
  EXPECT_EQ(read.blackName, "Corvane AI");
  EXPECT_FALSE(read.blackHuman);
  EXPECT_EQ(read.setUp, 0);
  EXPECT_EQ(read.result, "0-1");
  EXPECT_TRUE(isFinishedResult(read.result));
}

TEST(GameFileFormat, MoveSectionTokens) {
  // Braces mean nothing here: {x} counts as a move text. A 1-0 in mid-section is skipped, and the
  // * finishes.
  std::istringstream in("1. ... e5\r\n2. Nf3 {x} 1-0 " + std::string(500, 'a') + " *");
  const std::vector<MoveToken::Kind> kinds = {
      MoveToken::Skip, MoveToken::BlackFirst, MoveToken::San, MoveToken::Skip,   MoveToken::San,
      MoveToken::San,  MoveToken::Skip,       MoveToken::San, MoveToken::Finish, MoveToken::End};
  std::vector<std::string> texts;
  for (MoveToken::Kind kind : kinds) {
    const MoveToken token = readMoveToken(in);
    EXPECT_EQ(token.kind, kind) << token.text;
    texts.push_back(token.text);
  }
  EXPECT_EQ(texts[2], "e5");
  // The 500 letters come back as one token cut to this length; the rest is dropped, as the next
  // token is already the *.
  EXPECT_EQ(texts[7], std::string(MaxMoveWordLength, 'a'));
  EXPECT_STREQ(resultToken(true, true, false), "1/2-1/2");
  EXPECT_STREQ(resultToken(false, false, true), "0-1");
  EXPECT_STREQ(resultToken(false, false, false), "*");
}

}  // namespace
}  // namespace corvane
