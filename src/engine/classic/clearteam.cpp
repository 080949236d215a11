/*
 * Splits the choice of an OpenMP team size into pure arithmetic and a wrapper holding process-wide
 * settings.
 */
#include "engine/classic/clearteam.h"

#include <omp.h>

#include <cstdlib>

namespace corvane {

int clearTeamFor(std::size_t bytes, bool threadsRequested, int runtimeThreads) {
  if (runtimeThreads < 1) runtimeThreads = 1;
  if (threadsRequested) return runtimeThreads;
  // Rounds down: 20 MiB gives two workers, 256 KiB gives zero and so one thread.
  const std::size_t workers = bytes / MinClearBytesPerWorker;
  if (workers < 1) return 1;
  return workers < static_cast<std::size_t>(runtimeThreads) ? static_cast<int>(workers)
                                                            : runtimeThreads;
}

int historyClearTeam(std::size_t bytes) {
  static const bool requested = [] {
    const char* setting = std::getenv("OMP_NUM_THREADS");
    // A variable set to an empty string counts as unset.
    return setting != nullptr && *setting != '\0';
  }();
  static const int runtimeThreads = omp_get_max_threads();
  return clearTeamFor(bytes, requested, runtimeThreads);
}

}  // namespace corvane
