// The bulk generator once more with the population-count instruction, chosen at
// run time (board/processor.h). Every header is read before the target switch
// so that shared inline code stays portable.
#include <bit>
#include <cstdint>

#include "board/processor.h"
#include "board/types.h"
#include "perft/bulkperft_tables.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC target("popcnt")
#define CORVANE_BULK_ISA popcnt
#include "perft/bulkperft_core.h"

namespace corvane::bulkperft {
CountFunction* populationCountVersion() {
  return processorFeatures().popcnt ? &popcnt::countLeaves : nullptr;
}
}  // namespace corvane::bulkperft

#else

namespace corvane::bulkperft {
CountFunction* populationCountVersion() { return nullptr; }
}  // namespace corvane::bulkperft

#endif
