/*
 * Checks the way from PGN text to a judged game: loadGame turns a parsed game into moves and SAN
 * texts or an error, judgeGame turns position scores into losses and classes, and analyseGames
 * runs the search that supplies such scores. The judging tests feed scores written by hand, so
 * they do not depend on the engine. A game of n moves has n + 1 positions: position i is the one
 * before move i, and the last follows the final move. Scores belong to the side to move, so the
 * sign flips from one position to the next.
 */
#include "game/analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "notation/pgn_reader.h"

namespace corvane {
namespace {

// Given to the reader and to loadGame alike. MaxPlies / 2 + 1 full moves make 1202 plies, two past
// the limit, which is how the long-game test provokes the error.
constexpr int MaxPlies = 1200;

// Every game of text as loadGame takes it; junk is left out.
std::vector<GameLoad> loadAll(const std::string& text) {
  std::istringstream in(text);
  PgnReader reader(in, MaxPlies);
  PgnGame pgn;
  std::vector<GameLoad> games;
  // The same pgn object is filled again on the next pass, so loadGame has to take what it needs
  // first. A game with an error is kept, which lets a test count failed games in their place.
  while (reader.next(pgn)) {
    GameLoad load = loadGame(pgn, MaxPlies);
    if (!load.junk) games.push_back(std::move(load));
  }
  return games;
}

// Builds a legal game of 2 * moves plies. Four plies bring the pieces home again, so the cycle can
// repeat as long as wanted: with moves = 300, i ends at 599, and 599 % 4 = 3 makes the last move
// Ng8.
std::string longGame(int moves) {
  // Knights out and back: no capture, no pawn move; the fifty-move rule is the
  // arbiter's, not the reader's.
  const char* const cycle[] = {"Nf3", "Nf6", "Ng1", "Ng8"};
  std::string text = "[Event \"long\"]\n\n";
  for (int i = 0; i < 2 * moves; ++i) {
    // Even i is a white move and gets the number: i = 4 writes "3. ", while black's moves follow
    // without one.
    if (i % 2 == 0) text += std::to_string(i / 2 + 1) + ". ";
    text += std::string(cycle[i % 4]) + " ";
  }
  return text + "1/2-1/2\n";
}

TEST(AnalysisLoad, ReadsAwkwardPgnAsThePlayerMeantIt) {
  // What one game should give. When error is set, plies and firstSan are not compared, so the
  // table puts 0 and an empty string there; white is compared either way, because a game that
  // fails still keeps its tags.
  struct Game {
    std::size_t plies;
    std::string white;  // the White tag as read
    std::string firstSan;
    std::string error;  // a part of the message; empty: the game loads
  };
  struct Case {
    const char* name;
    std::string pgn;
    std::vector<Game> games;
  };
  const Case cases[] = {
      {"comments in braces and to the line end, nested variations, NAGs",
       "[White \"A\"]\n\n1. e4 {best (by test)} e5 ; 1... c5\n2. Nf3 (2. f4 exf4 (2... d5))"
       " $1 Nc6!? $14 3. Bb5 a6 *\n",
       {{6, "A", "e4", ""}}},
      {"escaped quotes and backslashes in a tag",
       "[White \"Ann \\\"Rook\\\" \\\\ Lee\"]\n\n1. d4 *\n",
       {{1, "Ann \"Rook\" \\ Lee", "d4", ""}}},
      {"no result token, then the next game",
       "[White \"a\"]\n\n1. e4 e5\n\n[White \"b\"]\n\n1. c4 1-0\n",
       {{2, "a", "e4", ""}, {1, "b", "c4", ""}}},
      {"Windows line ends", "[White \"w\"]\r\n\r\n1. e4 e5\r\n2. Nf3 *\r\n", {{3, "w", "e4", ""}}},
      {"a game from a FEN, black first, check marks left off and e.p.",
       "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/3Pp3/8/8/4K3 b - d3 0 40\"]\n\n40... exd3 e.p. 41. Kd2 "
       "Kd7 42. Kxd3 *\n",
       {{4, "", "exd3", ""}}},
      {"castling with zeros, a promotion without =, check marks given",
       "[White \"z\"]\n\n1. e4 d5 2. exd5 c6 3. dxc6 Nf6 4. cxb7 Nbd7 5. Nf3 e6 6. Be2 Bd6 "
       "7. 0-0 0-0 8. bxa8Q Qb6 *\n",
       {{16, "z", "e4", ""}}},
      {"the program's own saved game",
       "[Event \"CORVANE 1.0 Game\"]\n[Site \"Unknown Computer\"]\n[Date \"????.??.??\"]\n"
       "[Round \"1\"]\n[White \"Ann\"]\n[WhiteType \"human\"]\n[Black \"Corvane\"]\n"
       "[BlackType \"program\"]\n[SetUp \"1\"]\n"
       "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"]\n"
       "[Result \"*\"]\n\n1. ... e5 2. Nf3 Nb8c6 *\n",
       {{3, "Ann", "e5", ""}}},
      {"junk between games is skipped, the games around it are read",
       "[White \"a\"]\n\n1. e4 1-0\n\nDownloaded from somewhere. Enjoy!\n\n[White \"b\"]\n\n"
       "1. d4 0-1\n",
       {{1, "a", "e4", ""}, {1, "b", "d4", ""}}},
      {"an illegal move names the game's move; the next game is still read",
       "[White \"bad\"]\n\n1. e4 e5 2. Nf3 Qxd5 3. Bc4 *\n[White \"good\"]\n\n1. e4 *\n",
       {{0, "bad", "", "move 2... Qxd5 is illegal"}, {1, "good", "e4", ""}}},
      {"an unreadable and an ambiguous move",
       "[White \"u\"]\n\n1. e4 zz9 *\n[FEN \"4k3/8/8/8/8/8/4N3/4K2N w - - 0 7\"]\n\n7. Ng3 *\n",
       {{0, "u", "", "move 1... zz9 is unreadable"}, {0, "", "", "move 7. Ng3 is ambiguous"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<GameLoad> games = loadAll(c.pgn);
    // A wrong count ends the whole test, since the loop below indexes c.games with positions taken
    // from games.
    ASSERT_EQ(games.size(), c.games.size());
    for (std::size_t i = 0; i < games.size(); ++i) {
      const Game& want = c.games[i];
      EXPECT_EQ(games[i].game.tag("White"), want.white);
      if (!want.error.empty()) {
        EXPECT_NE(games[i].error.find(want.error), std::string::npos) << games[i].error;
        continue;
      }
      EXPECT_EQ(games[i].error, "");
      EXPECT_EQ(games[i].game.moves.size(), want.plies);
      // Has to stop on a mismatch: front() on an empty list is undefined.
      ASSERT_EQ(games[i].game.sans.size(), want.plies);
      EXPECT_EQ(games[i].game.sans.front(), want.firstSan);
    }
  }
}

TEST(AnalysisLoad, KeepsLongGamesWholeAndNumbersMovesFromTheSetUp) {
  const std::vector<GameLoad> games = loadAll(longGame(300));
  ASSERT_EQ(games.size(), 1u);
  EXPECT_EQ(games[0].error, "");
  EXPECT_EQ(games[0].game.moves.size(), 600u);
  EXPECT_EQ(games[0].game.sans.back(), "Ng8");

  const std::vector<GameLoad> tooLong = loadAll(longGame(MaxPlies / 2 + 1));
  ASSERT_EQ(tooLong.size(), 1u);
  EXPECT_NE(tooLong[0].error.find("longer than"), std::string::npos);

  // Black moves first at move 12, so index 0 is named "12..." and index 1, white's reply, is
  // already 13. After castling, the rook on f1 checks the king on f7, hence the plus sign.
  const GameLoad fen =
      loadAll("[FEN \"4k3/8/8/8/8/8/8/4K2R b K - 0 12\"]\n\n12... Kf7 13. O-O+ *")[0];
  EXPECT_EQ(fen.game.moveName(1, fen.game.sans[1]), "13. O-O+");
  EXPECT_EQ(fen.game.moveName(0, fen.game.sans[0]), "12... Kf7");
}

// Verdicts by hand: cp for the side to move, best the move the search preferred.
PositionVerdict verdict(int cp, Move best = Move(), bool mate = false) {
  PositionVerdict v;
  // With mate set, the second field counts moves to the mate instead of centipawns: verdict(3,
  // Move(), true) is a mate in 3 for the side to move.
  v.eval = {mate, cp};
  if (best) v.line.push_back(best);
  return v;
}

TEST(AnalysisJudge, MarksByTheDropInExpectedScoreAndSumsThePlayersUp) {
  // The element is copied out of the temporary vector, so the references below point into load and
  // stay valid.
  GameLoad load = loadAll("1. e4 e5 2. Nf3 Nc6 3. Bc4 *")[0];
  const GameToAnalyse& game = load.game;
  const std::vector<Move>& m = game.moves;
  // Each score is the side to move's.
  std::vector<PositionVerdict> positions = {
      verdict(30, m[0]),         // e4, the search's own move: no loss though the score falls
      verdict(20),               // e5: black from +20 to -50
      verdict(50),               // Nf3, not the search's move, keeps +50: no loss
      verdict(-50),              // Nc6: black from -50 to -400, a blunder
      verdict(400),              // Bc4 walks into a mate from +400
      verdict(3, Move(), true),  // black mates in 3
  };
  const GameAnalysis a = judgeGame(game, positions);
  ASSERT_EQ(a.moves.size(), 5u);
  EXPECT_TRUE(a.moves[0].best);
  // The score goes from +30 to -20, yet playing the search's own move costs nothing.
  EXPECT_EQ(a.moves[0].drop, 0);
  EXPECT_EQ(a.moves[0].lossCp, 0);
  EXPECT_EQ(a.moves[1].lossCp, 70);  // +20 to -50 for black
  EXPECT_EQ(a.moves[2].moveClass, MoveClass::Good);
  EXPECT_EQ(a.moves[2].lossCp, 0);
  EXPECT_EQ(a.moves[3].moveClass, MoveClass::Blunder);
  EXPECT_EQ(a.moves[3].lossCp, 350);
  // A mate against is the largest score: the loss is capped, the drop is all of it.
  EXPECT_EQ(a.moves[4].moveClass, MoveClass::Blunder);
  // The mate counts as -LossScoreCap after the move. The 1400 in white's average below fits a cap
  // of 1000.
  EXPECT_EQ(a.moves[4].lossCp, 400 + LossScoreCap);
  EXPECT_NEAR(a.moves[4].expectedAfter, 0.0, 1e-12);
  for (const MoveVerdict& v : a.moves) EXPECT_EQ(classifyDrop(v.drop), v.moveClass);

  EXPECT_EQ(a.white.moves, 3);
  EXPECT_EQ(a.white.blunders, 1);
  EXPECT_NEAR(a.white.averageLossCp, (0 + 0 + 1400) / 3.0, 1e-9);
  double accuracy = 0;
  // White's moves sit at the even indices. A drop of 0 adds the full 100, and the accuracy is the
  // plain mean over the player's moves.
  for (const int i : {0, 2, 4}) accuracy += 100 * std::exp(-AccuracyDecay * a.moves[i].drop);
  EXPECT_NEAR(a.white.accuracy, accuracy / 3, 1e-9);
  EXPECT_EQ(a.black.moves, 2);
  EXPECT_EQ(a.black.blunders, 1);
}

TEST(AnalysisJudge, ExpectedScoreFollowsTheScoreAndTheMaterial) {
  const Board start = [] {
    Board b;
    b.setFromFen(StartPositionFen);
    return b;
  }();
  // Fits the usual 9, 5, 3, 3 and 1: 39 for each side without the king, and both sides are
  // counted.
  EXPECT_EQ(materialOf(start), 78);
  EXPECT_NEAR(expectedScore({false, 0}, 78), 0.5, 1e-9);
  EXPECT_GT(expectedScore({false, 100}, 78), expectedScore({false, 50}, 78));
  // What one side expects the other lacks, so mirrored scores at equal material add up to 1.
  EXPECT_NEAR(expectedScore({false, 120}, 20) + expectedScore({false, -120}, 20), 1.0, 1e-9);
  // Mates are compared exactly: they give 1 or 0 itself, whatever the distance and the material.
  EXPECT_EQ(expectedScore({true, 4}, 78), 1.0);
  EXPECT_EQ(expectedScore({true, -4}, 78), 0.0);
  // A mate in 0 has no sign to tell the winner, so it has to count as lost for the side to move.
  EXPECT_EQ(expectedScore({true, 0}, 0), 0.0);  // checkmated
}

// A node limit, unlike a time limit, cuts the search at the same point on a fast and on a slow
// machine.
AnalysisSettings fixedNodes(std::int64_t nodes, int threads) {
  AnalysisSettings s;
  s.limits.nodes = nodes;
  s.threads = threads;
  s.hashMiB = 2;
  return s;
}

TEST(AnalysisSearch, AHungQueenIsABlunderAndTheLineWinsIt) {
  // 2. Qg4 puts the queen where the c8 bishop takes it; 2... Nf6 lets it go.
  const GameLoad load = loadAll("1. e4 d5 2. Qg4 Nf6 3. Qf4 *")[0];
  std::vector<std::size_t> order;
  AnalysisProgress progress;
  std::size_t lastDone = 0;
  // Progress has to run 1, 2 and so on up to 6 without a gap or a repeat; five plies have six
  // positions.
  progress.positionDone = [&](std::size_t done, std::size_t total) {
    EXPECT_EQ(done, lastDone + 1);
    EXPECT_EQ(total, 6u);
    lastDone = done;
  };
  progress.gameDone = [&](std::size_t index, const GameAnalysis&) { order.push_back(index); };
  const std::vector<GameAnalysis> result =
      analyseGames({load.game}, fixedNodes(20000, 1), progress);
  ASSERT_EQ(result.size(), 1u);
  EXPECT_EQ(order, std::vector<std::size_t>{0});
  const GameAnalysis& a = result[0];
  ASSERT_EQ(a.positions.size(), 6u);
  EXPECT_EQ(a.moves[2].moveClass, MoveClass::Blunder);  // 2. Qg4??
  EXPECT_EQ(a.moves[3].moveClass, MoveClass::Blunder);  // 2... Nf6??
  // Position 3 follows 2. Qg4 with black to move, so its line starts with the capture on g4 and
  // the score above 500 is black's.
  const std::vector<Move>& line = a.positions[3].line;
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line[0].to(), load.game.moves[2].to());  // the bishop takes the queen
  EXPECT_EQ(line[0].captured(), Queen);
  EXPECT_GT(a.positions[3].eval.value, 500);
  EXPECT_EQ(a.white.blunders, 1);
  EXPECT_EQ(a.black.blunders, 1);
}

TEST(AnalysisSearch, TheSameNodesGiveTheSameVerdictsOnAnyNumberOfThreads) {
  std::vector<GameToAnalyse> games;
  for (const GameLoad& g : loadAll("1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n"
                                   "[FEN \"6k1/5ppp/8/8/8/8/5PPP/R5K1 w - - 0 1\"]\n1. Ra8# 1-0\n"))
    games.push_back(g.game);
  std::vector<std::size_t> order;
  AnalysisProgress progress;
  progress.gameDone = [&](std::size_t index, const GameAnalysis&) { order.push_back(index); };
  const std::vector<GameAnalysis> one = analyseGames(games, fixedNodes(3000, 1), {});
  const std::vector<GameAnalysis> three = analyseGames(games, fixedNodes(3000, 3), progress);
  // With three threads the one-move game could be finished first; gameDone still has to report in
  // the order of the input.
  EXPECT_EQ(order, (std::vector<std::size_t>{0, 1}));
  ASSERT_EQ(one.size(), 2u);
  ASSERT_EQ(three.size(), 2u);
  for (std::size_t g = 0; g < one.size(); ++g) {
    ASSERT_EQ(one[g].positions.size(), three[g].positions.size());
    for (std::size_t p = 0; p < one[g].positions.size(); ++p) {
      EXPECT_EQ(one[g].positions[p].eval, three[g].positions[p].eval);
      EXPECT_EQ(one[g].positions[p].line, three[g].positions[p].line);
    }
  }
  // The mated side's last position: no move, mated now.
  EXPECT_TRUE(one[1].positions.back().line.empty());
  EXPECT_EQ(one[1].positions.back().eval, (Evaluation{true, 0}));
  // From the start of the same game white mates in 1, so the count falls from 1 to 0 over the
  // single move.
  EXPECT_EQ(one[1].positions.front().eval, (Evaluation{true, 1}));
}

TEST(AnalysisSearch, AMateIsNeverAMistakeWhicheverMateTheSearchPrefers) {
  // Two rooks, two mates: at least one of them is not the search's own move.
  std::vector<GameToAnalyse> games;
  // Both games start from the same position and differ only in the rook that mates.
  for (const char* mate : {"Ra8#", "Rb8#"})
    games.push_back(loadAll(std::string("[FEN \"6k1/5ppp/8/8/8/8/5PPP/RR4K1 w - - 0 1\"]\n1. ") +
                            mate + " 1-0\n")[0]
                        .game);
  const std::vector<GameAnalysis> result = analyseGames(games, fixedNodes(3000, 1), {});
  ASSERT_EQ(result.size(), 2u);
  // The same position and node limit should make the search prefer the same mate twice, so exactly
  // one of the two games played it.
  EXPECT_NE(result[0].moves[0].best, result[1].moves[0].best);
  for (const GameAnalysis& a : result) {
    EXPECT_EQ(a.moves[0].moveClass, MoveClass::Good);
    EXPECT_EQ(a.moves[0].lossCp, 0);
    // The mated side expects 0 after the move, which leaves the mover 1 with either rook.
    EXPECT_EQ(a.moves[0].expectedAfter, 1.0);
  }
}

}  // namespace
}  // namespace corvane
