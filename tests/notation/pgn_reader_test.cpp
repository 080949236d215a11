/*
 * Checks the way from PGN text to played positions in three separate stages. PgnReader cuts a
 * stream into PgnGame records without judging the chess, readSan turns one move text into a move
 * on a given board, and replayGame plays a record's moves and tells a PositionVisitor about each
 * position. The replay tests fill PgnGame by hand, so a failure there does not come from the
 * reader. They also pass one Board to several replays, which works because a replay sets up its
 * own starting position first.
 */
#include "notation/pgn_reader.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "board/board.h"
#include "notation/coordinate.h"
#include "support/positions.h"

namespace corvane {
namespace {

// A copy of what the tests compare, needed because readAll lets the reader fill the same PgnGame
// again for the next game.
struct ReadGame {
  std::uint64_t number;
  std::string moves;  // the kept move texts, blank-separated
  GameResult result;
  std::string fen;  // empty: the start position
};

// Reads until next returns false. Since one PgnGame serves all calls, next must clear what the
// game before left in it: in the SetUp case a FEN from game 1 would otherwise show up in game 2.
std::vector<ReadGame> readAll(const std::string& text, std::size_t maxMoves = 100) {
  std::istringstream in(text);
  PgnReader reader(in, maxMoves);
  std::vector<ReadGame> games;
  PgnGame game;
  while (reader.next(game)) {
    std::string moves;
    for (const std::string& m : game.moves) moves += (moves.empty() ? "" : " ") + m;
    // hasFen decides, not the text in fen, so a FEN switched off by SetUp 0 is recorded as empty.
    games.push_back({game.number, moves, game.result, game.hasFen ? game.fen : ""});
  }
  return games;
}

TEST(PgnReader, ReadsMovetextAsRealFilesWriteIt) {
  using R = GameResult;
  struct Case {
    const char* name;
    std::string pgn;
    std::vector<ReadGame> games;
  };
  // The moves need not form a playable game, as nothing is checked against a board. In the first
  // case 3. Bb5 is part of the line comment, so black's a6 follows Nc6 directly. Marks such as !?
  // and $1 are dropped, while + and # stay in the text. Numbers count the games found, so a
  // comment ahead of the first game uses none up.
  const Case cases[] = {
      {"tags in any order, comments, nested variations, NAGs and marks",
       "[Black \"B\"]\n[Event \"E\"]\n[Result \"1-0\"]\n\n"
       "1. e4 {a comment (not a variation) 2. d4} e5 (1... c5 2. Nf3 (2. c3 {x}) d6) "
       "2. Nf3 $1 Nc6!? ; to the line end 3. Bb5\n3... a6?! 4. Ba4 1-0\n",
       {{1, "e4 e5 Nf3 Nc6 a6 Ba4", R::WhiteWon, ""}}},
      {"move numbers glued to moves, black's numbers, check marks kept for the SAN reader",
       "1.e4 e5 2.Nf3 2...Nc6 3. ... Bc5 4.O-O+ 0-0 5.e8=Q# 0-1",
       {{1, "e4 e5 Nf3 Nc6 Bc5 O-O+ 0-0 e8=Q#", R::BlackWon, ""}}},
      {"% escape lines, CRLF line ends and a draw token",
       "%1. d4 is not read\r\n[Event \"x\"]\r\n\r\n1. c4 c5 1/2-1/2\r\n",
       {{1, "c4 c5", R::Draw, ""}}},
      {"a game without a result token ends at the next tag section",
       "[Event \"a\"]\n\n1. e4 e5\n\n[Event \"b\"]\n\n1. d4 *\n",
       {{1, "e4 e5", R::Unknown, ""}, {2, "d4", R::Unknown, ""}}},
      {"the Result tag counts when the movetext ends in *",
       "[Result \"0-1\"]\n1. f3 e5 2. g4 Qh4# *\n",
       {{1, "f3 e5 g4 Qh4#", R::BlackWon, ""}}},
      {"FEN with SetUp, and SetUp 0 switching a FEN off",
       "[SetUp \"1\"]\n[FEN \"4k3/8/8/8/8/8/8/4K2R w K - 0 1\"]\n1. O-O *\n"
       "[FEN \"8/8/8/8/8/8/8/8 w - - 0 1\"]\n[SetUp \"0\"]\n1. e4 *\n",
       {{1, "O-O", R::Unknown, "4k3/8/8/8/8/8/8/4K2R w K - 0 1"}, {2, "e4", R::Unknown, ""}}},
      {"the program's own game files",
       "[Event \"CORVANE 1.0 Game\"]\n[Site \"Unknown Computer\"]\n[Date \"????.??.??\"]\n"
       "[Round \"1\"]\n[White \"A\"]\n[WhiteType \"human\"]\n[Black \"B\"]\n"
       "[BlackType \"program\"]\n[SetUp \"1\"]\n"
       "[FEN \"rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1\"]\n"
       "[Result \"*\"]\n\n1. ... e5 2. Nf3 Nb8c6 *\n",
       {{1, "e5 Nf3 Nb8c6", R::Unknown,
         "rnbqkbnr/pppppppp/8/8/4P3/8/PPPP1PPP/RNBQKBNR b KQkq e3 0 1"}}},
      {"an opening comment before the first game is no game",
       "{ a file header\n[Event \"not a tag\"] }\n\n[Event \"e\"]\n\n1. e4 *",
       {{1, "e4", R::Unknown, ""}}},
      {"a byte-order mark, and en passant marked the old way",
       "\xEF\xBB\xBF%escaped\n[Event \"x\"]\n\n1. e4 d5 2. e5 f5 3. exf6 e.p. Nxf6 3. d4 ep *",
       {{1, "e4 d5 e5 f5 exf6 Nxf6 d4", R::Unknown, ""}}},
      {"nothing but comments and blank lines", "{x}\n;y\n\n", {}},
      {"a game that ends with the file", "1. e4 e5 2. Nf3", {{1, "e4 e5 Nf3", R::Unknown, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<ReadGame> games = readAll(c.pgn);
    // Stops the test on a wrong count, since the loop below indexes both lists with the same i.
    ASSERT_EQ(games.size(), c.games.size());
    for (std::size_t i = 0; i < games.size(); ++i) {
      EXPECT_EQ(games[i].number, c.games[i].number);
      EXPECT_EQ(games[i].moves, c.games[i].moves);
      EXPECT_EQ(games[i].result, c.games[i].result);
      EXPECT_EQ(games[i].fen, c.games[i].fen);
    }
  }
}

TEST(PgnReader, KeepsBoundedPiecesOfHostileInput) {
  // Only the wanted number of moves is kept, however long the game.
  std::string longGame;
  // Gives 20000 half-moves, of which the limit of 3 keeps the first three.
  for (int i = 0; i < 5000; ++i) longGame += "Nf3 Nf6 Ng1 Ng8 ";
  EXPECT_EQ(readAll(longGame + "*", 3).front().moves, "Nf3 Nf6 Ng1");

  // A huge token and a huge tag value are cut, and the games after them are read.
  const std::string huge(1 << 20, 'e');
  const std::vector<ReadGame> games =
      readAll("[FEN \"" + huge + "\"]\n1. " + huge + " *\n[Event \"next\"]\n1. d4 *");
  ASSERT_EQ(games.size(), 2u);
  // A tag value is cut to exactly its limit.
  EXPECT_EQ(games[0].fen.size(), PgnReader::MaxTagValueLength);
  // A token keeps one character more than its limit, so a word that was too long can still be told
  // from one that just fits.
  EXPECT_EQ(games[0].moves.size(), PgnReader::MaxTokenLength + 1);
  EXPECT_EQ(games[1].moves, "d4");

  // Deep nesting and unbalanced parentheses cost nothing and end at the next game.
  const std::vector<ReadGame> nested =
      readAll("1. e4 " + std::string(100000, '(') + " e5 ))) 2. Nf3 *\n[Event \"b\"]\n1. c4 *");
  ASSERT_EQ(nested.size(), 2u);
  // Three closing marks leave the nesting far from closed, so e5, Nf3 and even the * count as part
  // of the variation. The tag line is what ends this game.
  EXPECT_EQ(nested[0].moves, "e4");
  EXPECT_EQ(nested[1].moves, "c4");
}

// The three errors divide the failures: Unreadable for text that has no move form (Nf9, Zf3),
// Illegal for a proper form that no legal move fits (e5 for white at the start), Ambiguous when
// several legal moves fit. Check marks and comments such as !? are not verified, so Nf3+!? is
// accepted although it gives no check.
TEST(ReadSan, ReadsEveryUsualForm) {
  struct Case {
    const char* fen;
    const char* text;
    const char* move;  // coordinate text, or "" when there is none
    SanError error;
  };
  const char* start = "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1";
  // Both knights reach d2, so Nd2 needs a file, a rank or a whole square to choose between them.
  const char* knights = "4k3/8/8/8/8/5N2/8/1N2K3 w - - 0 1";
  // The rooks share the e-file, so the rank alone can tell them apart.
  const char* rooks = "6k1/8/8/8/4R3/8/8/4R1K1 w - - 0 1";
  // The pawn can push to e8 or take on d8. The letter is read with or without =, in either case,
  // and a missing one means a queen.
  const char* promote = "3r3k/4P3/8/8/8/8/8/4K3 w - - 0 1";
  const char* castles = "r3k2r/8/8/8/8/8/8/R3K2R b KQkq - 0 1";
  const Case cases[] = {
      {start, "e4", "e2e4", SanError::None},
      {start, "Nf3+!?", "g1f3", SanError::None},
      {start, "e2e4", "e2e4", SanError::None},
      {start, "Ng1-f3", "g1f3", SanError::None},
      {start, "e5", "", SanError::Illegal},
      {start, "Nf9", "", SanError::Unreadable},
      {start, "Zf3", "", SanError::Unreadable},
      {start, "--", "", SanError::Unreadable},
      {knights, "Nd2", "", SanError::Ambiguous},
      {knights, "Nbd2", "b1d2", SanError::None},
      {knights, "Nfd2", "f3d2", SanError::None},
      {knights, "Nf3d2", "f3d2", SanError::None},
      // The knight on e2 is pinned, so Nc3 names the b1 knight alone.
      {"4k3/4r3/8/8/8/8/4N3/1N2K3 w - - 0 1", "Nc3", "b1c3", SanError::None},
      {rooks, "R1e2", "e1e2", SanError::None},
      {rooks, "R4e2", "e4e2", SanError::None},
      {rooks, "Re2", "", SanError::Ambiguous},
      {"4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1", "exd6", "e5d6", SanError::None},
      {promote, "e8=Q", "e7e8q", SanError::None},
      {promote, "e8Q", "e7e8q", SanError::None},
      {promote, "e8=N+", "e7e8n", SanError::None},
      {promote, "e8r", "e7e8r", SanError::None},
      {promote, "exd8=B", "e7d8b", SanError::None},
      {promote, "exd8", "e7d8q", SanError::None},
      {promote, "e8=K", "", SanError::Unreadable},
      {castles, "O-O", "e8g8", SanError::None},
      {castles, "0-0-0+", "e8c8", SanError::None},
      {"r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1", "0-0", "e1g1", SanError::None},
      {"r3k2r/8/8/8/8/8/8/R3K2R w Qkq - 0 1", "O-O", "", SanError::Illegal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.fen) + " " + c.text);
    Board board = testing::boardFrom(c.fen);
    const std::string before = board.toFen();
    SanError error = SanError::None;
    const Move m = readSan(c.text, board, board.sideToMove, error);
    // A move that is none is shown as empty text instead of being passed to coordinateText.
    EXPECT_EQ(m ? coordinateText(m) : "", c.move);
    EXPECT_EQ(error, c.error);
    // Reading must leave the position as it was, in the failing cases too.
    EXPECT_EQ(board.toFen(), before);
  }
}

// Holds the position as FEN text, because the board it came from changes as the replay goes on.
struct Visit {
  std::string fen;
  int side;
  std::string move;
  int ply;
};

class Recorder : public PositionVisitor {
 public:
  // Runs before the move is played, so the FEN shows the position the move starts from.
  void position(const Board& board, int side, Move move, int ply) override {
    visits.push_back({board.toFen(), side, coordinateText(move), ply});
  }
  std::vector<Visit> visits;
};

TEST(ReplayGame, TellsEachPositionBeforeItsMoveAndStopsAtABadOne) {
  Board board;
  Recorder recorder;
  PgnGame game;
  game.moves = {"e4", "c5", "e5", "d5", "exd6", "Qxd6", "Kf7"};
  // Six moves can be played. The seventh, Kf7, is white's, whose king on e1 cannot reach f7, so
  // the replay stops there and returns the offending text.
  const ReplayOutcome outcome = replayGame(game, board, 100, recorder);
  EXPECT_EQ(outcome.kind, ReplayOutcome::BadMove);
  EXPECT_EQ(outcome.sanError, SanError::Illegal);
  // Plies count from zero, which makes the seventh move ply 6.
  EXPECT_EQ(outcome.ply, 6);
  EXPECT_EQ(outcome.text, "Kf7");
  ASSERT_EQ(recorder.visits.size(), 6u);
  EXPECT_EQ(recorder.visits[0].side, White);
  EXPECT_EQ(recorder.visits[0].move, "e2e4");
  // The board holds the en-passant square after every double step, as the program's does.
  Board afterE4 = testing::boardFrom(recorder.visits[1].fen);
  // Squares are 16 times the rank plus the file, both from zero: e3 is 2 * 16 + 4 = 36. It is set
  // although no black pawn could capture there.
  EXPECT_EQ(afterE4.epSquare, 36);
  EXPECT_EQ(recorder.visits[1].side, Black);
  // An en-passant capture: the pawn lands on d6 behind the black pawn that has just gone from d7
  // to d5.
  EXPECT_EQ(recorder.visits[4].move, "e5d6");
  EXPECT_EQ(recorder.visits[5].ply, 5);

  // The ply limit ends the replay without an error.
  Recorder limited;
  // The same bad move list passes because the limit of 2 is reached long before Kf7.
  EXPECT_EQ(replayGame(game, board, 2, limited).kind, ReplayOutcome::Complete);
  EXPECT_EQ(limited.visits.size(), 2u);
}

TEST(ReplayGame, StartsFromTheSetUpPositionAndRefusesWhatCannotBePlayed) {
  Board board;
  PgnGame game;
  game.hasFen = true;
  game.fen = "4k3/8/8/8/8/8/4p3/4K3 b - - 0 1";
  // Black is to move and its king stands on e8, far from e2, so this fails at the first move.
  game.moves = {"Kxe2"};
  Recorder recorder;
  EXPECT_EQ(replayGame(game, board, 10, recorder).kind, ReplayOutcome::BadMove);
  // White's king on e1 blocks the pawn, so the promotion is illegal until the next FEN moves that
  // king to a1.
  game.moves = {"e1=Q+"};
  EXPECT_EQ(replayGame(game, board, 10, recorder).kind, ReplayOutcome::BadMove);
  game.fen = "4k3/8/8/8/8/8/4p3/K7 b - - 0 1";
  EXPECT_EQ(replayGame(game, board, 10, recorder).kind, ReplayOutcome::Complete);
  // The recorder was shared by all three replays; the two bad ones stopped before reporting a
  // position.
  ASSERT_EQ(recorder.visits.size(), 1u);
  EXPECT_EQ(recorder.visits[0].side, Black);
  EXPECT_EQ(recorder.visits[0].move, "e2e1q");

  game.fen = "not a position";
  const ReplayOutcome bad = replayGame(game, board, 10, recorder);
  EXPECT_EQ(bad.kind, ReplayOutcome::BadSetUp);
  // For a bad set-up the text carries the FEN, where a bad move returns the move.
  EXPECT_EQ(bad.text, "not a position");
  // The unreadable FEN is still in the record but no longer counts. The variant is judged before
  // the moves, since e1=Q+ from the normal start would give BadMove.
  game.hasFen = false;
  game.variant = "chess960";
  EXPECT_EQ(replayGame(game, board, 10, recorder).kind, ReplayOutcome::Variant);
}

}  // namespace
}  // namespace corvane
