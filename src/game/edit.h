// The record after a visit to edit mode.
#pragma once

#include "game/record.h"

namespace corvane {

// before: the board as the visit found it. A visit that moved no piece leaves
// the game exactly as it was; otherwise the edited position starts the record
// as its set-up position, in the colour it was edited in when no side was to move.
void finishEdit(GameRecord& record, const Board& before);

}  // namespace corvane
