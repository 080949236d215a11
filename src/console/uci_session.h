// The UCI protocol, entered by "uci" at the prompt for the rest of the run: a
// front end over the search service, which searches on a thread of its own so
// that "stop" and "isready" are answered while it thinks. No prompt and no
// console chatter follow it.
#pragma once

namespace corvane {

class Game;
struct CommandLine;

// "uci": answers the handshake, then reads commands from the game's input until
// "quit" or the end of input.
void enterUciMode(Game& game, const CommandLine& line);

}  // namespace corvane
