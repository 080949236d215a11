#include "console/xboard.h"

#include <climits>
#include <csignal>
#include <cstdio>
#include <ostream>

#include "console/commands.h"
#include "console/game.h"
#include "game/fixed_depth_player.h"

namespace corvane {

namespace {

// Clock values (milliseconds) that choose the depth of the clock rule.
constexpr int DeepClock = 40000;  // from here on the base depth is one deeper
constexpr int ShortClock = 5200;  // below this the depth is always ShortClockDepth
constexpr int BaseDepth = 6;
constexpr int DeepBaseDepth = 7;
constexpr int ShortClockDepth = 5;
constexpr int MillisecondsPerSecond = 1000;

// One printf-formatted report line of the clock rule (short: a label and a number).
template <typename... Args>
void report(Game& game, const char* format, Args... args) {
  char text[64];
  std::snprintf(text, sizeof text, format, args...);
  game.out << text;
}

// t: the engine's clock in milliseconds; reportMoveCount: "time" reports the count.
void clockRule(Game& game, int t, bool reportMoveCount) {
  ClockBookkeeping& clockState = game.clock;
  report(game, "[corvane] time = %d\n", t);
  const int base = t >= DeepClock ? DeepBaseDepth : BaseDepth;
  int depth;
  if (clockState.depthToggle) {
    clockState.depthToggle = false;
    depth = base - 1;
  } else {
    clockState.depthToggle = true;
    depth = base;
  }
  if (t < ShortClock) depth = ShortClockDepth;
  report(game, "[corvane] maxdepth set to %d\n", depth);
  if (reportMoveCount) report(game, "[corvane] movecount = %d\n", clockState.clockMoveCount);
  // A depth that "sd" changed since stays as it is until the rule picks another one.
  if (depth != clockState.lastClockDepth) {
    clockState.lastClockDepth = depth;
    game.computer->setDepth(depth);
  }
  ++clockState.clockMoveCount;
}

}  // namespace

void enterXboardMode(Game& game, const CommandLine&) {
  game.xboardMode = 1;
  std::signal(SIGINT, SIG_IGN);
}

void xboardProtover(Game& game, const CommandLine&) { game.out << '\n' << kFeatureLine << '\n'; }

void xboardForce(Game& game, const CommandLine&) {
  game.blackPlayer.isHuman = 1;
  game.whitePlayer.isHuman = 1;
}

void xboardWhite(Game& game, const CommandLine& line) {
  game.board.setSideToMove(White);
  xboardForce(game, line);
}

void xboardBlack(Game& game, const CommandLine& line) {
  game.board.setSideToMove(Black);
  xboardForce(game, line);
}

void xboardPlayOther(Game& game, const CommandLine&) {
  // With no side to move, opponentOf gives white.
  game.playerFor(opponentOf(game.board.sideToMove)).isHuman = 0;
}

void xboardName(Game& game, const CommandLine& line) {
  Player& seat = game.whitePlayer.isHuman ? game.whitePlayer : game.blackPlayer;
  seat.setName(line.args[0]);
}

void xboardTime(Game& game, const CommandLine& line) {
  clockRule(game, readNumber(line.args[0]), true);
}

void xboardLevel(Game& game, const CommandLine& line) {
  // The base time comes in seconds; held to int so a huge value cannot overflow.
  const long long t = static_cast<long long>(readNumber(line.args[1])) * MillisecondsPerSecond;
  const int clamped = t > INT_MAX ? INT_MAX : (t < INT_MIN ? INT_MIN : static_cast<int>(t));
  clockRule(game, clamped, false);
}

void xboardPing(Game& game, const CommandLine& line) {
  game.out << "pong " << line.args[0] << '\n';
}

void xboardUnsupported(Game& game, const CommandLine& line) {
  game.out << "Error (unknown command): " << line.command << '\n';
}

void xboardIgnore(Game&, const CommandLine&) {}

}  // namespace corvane
