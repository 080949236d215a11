// The whole program in-process: the input is the console's standard input for
// a fresh Game and its main loop, so every command, the protocol mode, edit
// mode, the questions and the file commands are reachable.
//
// The input is confined first (fuzz::confineSession): small depths, files
// only in the private directory.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>

#include "console/commands.h"
#include "console/game.h"
#include "fuzz_support.h"

using namespace corvane;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::privateDirectory();
  // Some protocol lines go straight to standard output; keep the fuzzer's log readable.
  if (std::freopen("/dev/null", "w", stdout) == nullptr) return 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::clearPrivateDirectory();
  const std::string input =
      fuzz::confineSession(std::string(reinterpret_cast<const char*>(data), size));
  std::istringstream in(input);
  std::ostringstream out;
  {
    Game game(in, out);
    runMainLoop(game);
    fuzz::requireConsistent(game.board, "the main loop");
  }
  return 0;
}
