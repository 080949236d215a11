#include "console/xboard.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ostream>

#include "console/commands.h"
#include "console/fischerandom.h"
#include "console/game.h"
#include "game/fixed_depth_player.h"
#include "game/full_player.h"
#include "notation/coordinate.h"

namespace corvane {

namespace {

// Clock values (milliseconds) that choose the depth of the clock rule.
constexpr int DeepClock = 40000;  // from here on the base depth is one deeper
constexpr int ShortClock = 5200;  // below this the depth is always ShortClockDepth
constexpr int BaseDepth = 6;
constexpr int DeepBaseDepth = 7;
constexpr int ShortClockDepth = 5;
// The protocol's unit of the clock and of the time a search took.
using Centiseconds = std::chrono::duration<std::int64_t, std::centi>;
// Its time words, which may have fractions.
using Seconds = std::chrono::duration<double>;
using Minutes = std::chrono::duration<double, std::ratio<60>>;
// The protocol's mate scores: this plus the moves to the mate.
constexpr int XboardMateScore = 100000;
// Clock values beyond this (about 24 days) are held to it.
constexpr std::chrono::duration<double, std::milli> LongestClock{2e9};

// A time as whole milliseconds, held to LongestClock; 0 unless positive.
std::int64_t wholeMs(Seconds time) {
  if (!(time.count() > 0)) return 0;
  return static_cast<std::int64_t>(
      std::min(std::chrono::duration<double, std::milli>(time), LongestClock).count());
}

// A time word in seconds (fractions allowed) as milliseconds, never negative.
std::int64_t secondsToMs(const std::string& word) {
  return wholeMs(Seconds(std::strtod(word.c_str(), nullptr)));
}

// "level"'s base: minutes, or minutes:seconds.
std::int64_t baseToMs(const std::string& word) {
  const std::size_t colon = word.find(':');
  const Minutes minutes(std::strtod(word.substr(0, colon).c_str(), nullptr));
  Seconds time = minutes.count() > 0 ? Seconds(minutes) : Seconds(0);
  if (colon != std::string::npos) time += Seconds(std::strtod(word.c_str() + colon + 1, nullptr));
  return wholeMs(time);
}

std::int64_t centisToMs(const std::string& word) {
  const Centiseconds time(std::max<std::int64_t>(readNumber(word), 0));
  return std::chrono::duration_cast<std::chrono::milliseconds>(time).count();
}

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
    game.player().setDepth(depth);
  }
  ++clockState.clockMoveCount;
}

}  // namespace

std::string xboardThinkingLine(const SearchProgress& line) {
  const int score = !line.mate       ? line.score
                    : line.score > 0 ? XboardMateScore + line.score
                                     : -XboardMateScore + line.score;
  std::string text =
      std::to_string(line.depth) + ' ' + std::to_string(score) + ' ' +
      std::to_string(std::chrono::duration_cast<Centiseconds>(line.elapsed).count()) + ' ' +
      std::to_string(line.nodes);
  for (const PlainMove m : line.pv) text += ' ' + coordinateText(m);
  return text;
}

void XboardThinking::thinking(const SearchProgress& line) {
  out_ << xboardThinkingLine(line) << '\n' << std::flush;
}

void enterXboardMode(Game& game, const CommandLine&) {
  game.xboardMode = 1;
  std::signal(SIGINT, SIG_IGN);
}

void xboardProtover(Game& game, const CommandLine&) {
  game.out << '\n' << (game.fullComputer ? kFullFeatureLine : kFeatureLine) << '\n';
}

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
  if (game.fullComputer) {
    game.fullComputer->clock().ownMs = centisToMs(line.args[0]);
    return;
  }
  clockRule(game, readNumber(line.args[0]), true);
}

void xboardLevel(Game& game, const CommandLine& line) {
  if (game.fullComputer) {
    PlayerClock& clock = game.fullComputer->clock();
    clock.movesPerSession = std::max(readNumber(line.args[0]), 0);
    clock.baseMs = baseToMs(line.args[1]);
    clock.incrementMs = secondsToMs(line.args[2]);
    clock.moveTimeMs = -1;
    clock.ownMs = NoClock;
    return;
  }
  // The base time comes in seconds; held to int so a huge value cannot overflow.
  const long long t = std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::duration<long long>(readNumber(line.args[1])))
                          .count();
  const int clamped = t > INT_MAX ? INT_MAX : (t < INT_MIN ? INT_MIN : static_cast<int>(t));
  clockRule(game, clamped, false);
}

void xboardPing(Game& game, const CommandLine& line) {
  game.out << "pong " << line.args[0] << '\n';
}

void xboardOtim(Game& game, const CommandLine& line) {
  if (!game.fullComputer) return xboardUnsupported(game, line);
  game.fullComputer->clock().opponentMs = centisToMs(line.args[0]);
}

void xboardSt(Game& game, const CommandLine& line) {
  if (!game.fullComputer) return xboardUnsupported(game, line);
  game.fullComputer->clock().moveTimeMs = secondsToMs(line.args[0]);
}

void xboardPost(Game& game, const CommandLine& line) {
  if (!game.fullComputer) return xboardUnsupported(game, line);
  game.postThinking(true);
}

void xboardNopost(Game& game, const CommandLine& line) {
  if (!game.fullComputer) return xboardUnsupported(game, line);
  game.postThinking(false);
}

void xboardMemory(Game& game, const CommandLine& line) {
  if (game.fullComputer) game.fullComputer->setHashMiB(readNumber(line.args[0]));
}

void xboardCores(Game& game, const CommandLine& line) {
  if (game.fullComputer) game.fullComputer->setThreads(readNumber(line.args[0]));
}

void xboardAnalyze(Game& game, const CommandLine& line) {
  if (!game.fullComputer) return xboardUnsupported(game, line);
  // The interface sends the moves to analyse; none of them is answered.
  xboardForce(game, line);
  game.analysing = true;
}

void xboardVariant(Game& game, const CommandLine& line) {
  const std::string& name = line.args[0];
  if (name == "normal") return;
  if (name != "fischerandom") {
    game.out << "Error (unsupported variant): " << name << '\n';
    return;
  }
  if (!game.fullComputer) {
    game.out << "Error (the classic search plays standard chess only; corvane --search full "
                "plays fischerandom): variant "
             << name << '\n';
    return;
  }
  if (playFischerandom(game) == FischerandomEnd::Quit) {
    sayGoodbye(game);
    game.quitRequested = true;
  }
}

void xboardUnsupported(Game& game, const CommandLine& line) {
  game.out << "Error (unknown command): " << line.command << '\n';
}

void xboardIgnore(Game&, const CommandLine&) {}

void xboardNoAction(Game& game, const CommandLine& line) {
  if (!game.fullComputer) xboardUnsupported(game, line);
}

}  // namespace corvane
