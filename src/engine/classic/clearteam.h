// How many threads clear the history table. The clear writes 256 KiB, which one
// thread does in microseconds; starting or waking a team costs more than that,
// and the runtime's idle workers then spin on after the loop.
#pragma once

#include <cstddef>

namespace corvane {

// Below this much work per worker a team costs more than it saves.
constexpr std::size_t MinClearBytesPerWorker = std::size_t{8} << 20;

// The team for clearing bytes: the runtime's team of runtimeThreads when the user
// asked for one (OMP_NUM_THREADS set), else one thread unless each worker would
// get at least MinClearBytesPerWorker.
int clearTeamFor(std::size_t bytes, bool threadsRequested, int runtimeThreads);

// clearTeamFor with this process's environment and runtime, read once.
int historyClearTeam(std::size_t bytes);

}  // namespace corvane
