/*
 * Ties the service to chosen_, so useClassic switches searches without rebuilding it.
 */
#include "game/full_engine.h"

namespace corvane {

FullEngine::FullEngine(FixedDepthSearch& classic, const OpeningBook* book)
    : classic_(classic), service_(chosen_, book) {}

}  // namespace corvane
