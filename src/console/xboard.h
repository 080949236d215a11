// The xboard protocol commands. The command table (commands.cpp) calls these
// only while the game is in xboard mode; outside it the words are no command.
#pragma once

#include <iosfwd>
#include <string>

#include "engine/search_backend.h"
#include "game/full_player.h"

namespace corvane {

class Game;
struct CommandLine;

// The clock rule's bookkeeping, kept by the game for the whole run.
struct ClockBookkeeping {
  bool depthToggle = true;
  int lastClockDepth = 0;
  int clockMoveCount = 1;
};

// The reply to "protover", between its outer quotes.
inline const std::string kFeatureLine =
    "feature myname=\"Corvane 1.1\" setboard=1 ping=1 playother=1 colors=1 draw=1 ics=0 "
    "pause=0 analyze=0 san=0 time=1 reuse=0 done=1";

// The reply to "protover" with the full search: what its analysis, hash size
// and threads need besides.
inline const std::string kFullFeatureLine =
    "feature myname=\"Corvane 1.1\" setboard=1 ping=1 playother=1 colors=1 draw=1 ics=0 "
    "pause=0 analyze=1 san=0 time=1 reuse=0 memory=1 smp=1 variants=\"normal,fischerandom\" "
    "done=1";

// A finished depth as the protocol's thinking line: ply, score (centipawns;
// a mate in n 100000 + n, being mated in n -100000 - n), time (centiseconds),
// nodes and the line in coordinates.
std::string xboardThinkingLine(const SearchProgress& line);

// Writes the full search's thinking lines to the interface.
class XboardThinking final : public ThinkingListener {
 public:
  explicit XboardThinking(std::ostream& out) : out_(out) {}
  void thinking(const SearchProgress& line) override;

 private:
  std::ostream& out_;
};

// "xboard": xboard mode for the rest of the run. Also ignores SIGINT from now
// on, since an interface interrupts its engine before each opponent move.
void enterXboardMode(Game& game, const CommandLine& line);

void xboardProtover(Game& game, const CommandLine& line);
void xboardForce(Game& game, const CommandLine& line);
void xboardWhite(Game& game, const CommandLine& line);
void xboardBlack(Game& game, const CommandLine& line);
void xboardPlayOther(Game& game, const CommandLine& line);
void xboardName(Game& game, const CommandLine& line);
void xboardTime(Game& game, const CommandLine& line);
void xboardLevel(Game& game, const CommandLine& line);
void xboardPing(Game& game, const CommandLine& line);
// With the full search: the clock's other words, thinking output, the hash
// and threads, and the analysis; with the fixed one, what they always were.
void xboardOtim(Game& game, const CommandLine& line);
void xboardSt(Game& game, const CommandLine& line);
void xboardPost(Game& game, const CommandLine& line);
void xboardNopost(Game& game, const CommandLine& line);
void xboardMemory(Game& game, const CommandLine& line);
void xboardCores(Game& game, const CommandLine& line);
void xboardAnalyze(Game& game, const CommandLine& line);
// "variant": normal, or fischerandom with the full search (played in a session
// of its own until "new"); the classic search refuses it.
void xboardVariant(Game& game, const CommandLine& line);
// Requests this program does not support: "Error (unknown command): " and the word.
void xboardUnsupported(Game& game, const CommandLine& line);
// Words the program accepts and answers with nothing.
void xboardIgnore(Game& game, const CommandLine& line);
// A command of the protocol that asks nothing of the engine (random, hard,
// easy, rating, ics, result): taken silently by the full search, unknown to
// the classic one as it always was.
void xboardNoAction(Game& game, const CommandLine& line);

}  // namespace corvane
