/*
 * Describes the flat weight vector table by table, deriving each name, start and extent from the
 * EvalWeights declaration itself so they follow changes to its array sizes.
 */
#include "engine/full_weights.h"

namespace corvane::full {

// The size counts scores over all rows, so a row's length is size / rows: 448 / 7 = 64 for
// pieceSquare.
#define CORVANE_TABLE(member, rows)                                           \
  {                                                                           \
#member, CORVANE_WEIGHT_INDEX(member),                                    \
        static_cast < int>(sizeof(EvalWeights::member) / sizeof(Score)), rows \
  }

// Keep declaration order: each first is then the previous first plus size, as in 0 + 7 = 7, then 7
// + 448 = 455.
const WeightTableInfo WeightTables[] = {
    CORVANE_TABLE(material, 1),         CORVANE_TABLE(pieceSquare, 7),
    CORVANE_TABLE(knightMobility, 1),   CORVANE_TABLE(bishopMobility, 1),
    CORVANE_TABLE(rookMobility, 1),     CORVANE_TABLE(queenMobility, 1),
    CORVANE_TABLE(passedPawn, 1),       CORVANE_TABLE(passedFreePath, 1),
    CORVANE_TABLE(passedOwnKing, 1),    CORVANE_TABLE(passedEnemyKing, 1),
    CORVANE_TABLE(connectedPawn, 1),    CORVANE_TABLE(isolatedPawn, 1),
    CORVANE_TABLE(doubledPawn, 1),      CORVANE_TABLE(backwardPawn, 1),
    CORVANE_TABLE(kingZoneAttack, 1),   CORVANE_TABLE(safeCheck, 1),
    CORVANE_TABLE(pawnShield, 1),       CORVANE_TABLE(kingOpenFile, 1),
    CORVANE_TABLE(threatByPawn, 1),     CORVANE_TABLE(threatByMinor, 1),
    CORVANE_TABLE(threatByRook, 1),     CORVANE_TABLE(hangingPiece, 1),
    CORVANE_TABLE(bishopPair, 1),       CORVANE_TABLE(rookOpenFile, 1),
    CORVANE_TABLE(rookHalfOpenFile, 1), CORVANE_TABLE(tempo, 1),
};
// Must follow the array's definition, as the header's declaration leaves its bound open.
const int WeightTableCount = static_cast<int>(sizeof(WeightTables) / sizeof(WeightTables[0]));

#undef CORVANE_TABLE

}  // namespace corvane::full
