// The full search's and its time manager's tunable numbers, one line each:
// CORVANE_PARAMETER(name, value, min, max, step). Read through parameters.h,
// which includes this list once for each thing it makes of it.
// clang-format off

// The search.
CORVANE_PARAMETER(AspirationDepth, 4, 2, 8, 1)             // first depth searched with a window
CORVANE_PARAMETER(AspirationDelta, 16, 5, 60, 3)           // its initial half-width
CORVANE_PARAMETER(ReverseFutilityDepth, 8, 4, 12, 1)       // deepest node pruned by its static score
CORVANE_PARAMETER(ReverseFutilityMargin, 75, 30, 150, 6)   // per ply of depth
CORVANE_PARAMETER(NullMoveDepth, 3, 1, 6, 1)               // shallowest null-move search
CORVANE_PARAMETER(NullMoveBase, 3, 1, 6, 1)                // reduction, plus depth / NullMoveDivisor,
CORVANE_PARAMETER(NullMoveDivisor, 3, 2, 6, 1)
CORVANE_PARAMETER(NullMoveEvalDivisor, 200, 80, 400, 15)   // plus one per this much above beta,
CORVANE_PARAMETER(NullMoveEvalCap, 3, 0, 6, 1)             // at most this many
CORVANE_PARAMETER(RazorDepth, 2, 0, 5, 1)
CORVANE_PARAMETER(RazorMargin, 300, 100, 600, 25)          // per ply
CORVANE_PARAMETER(FutilityDepth, 8, 3, 12, 1)
CORVANE_PARAMETER(FutilityBase, 100, 30, 250, 10)
CORVANE_PARAMETER(FutilityPerPly, 90, 30, 200, 8)
CORVANE_PARAMETER(QuietSeeMargin, 25, 5, 60, 3)            // times depth squared
CORVANE_PARAMETER(CaptureSeeDepth, 8, 3, 12, 1)
CORVANE_PARAMETER(CaptureSeeMargin, 90, 30, 200, 8)        // times depth
CORVANE_PARAMETER(DeltaMargin, 200, 50, 400, 15)           // quiescence: a capture must be able to reach alpha
CORVANE_PARAMETER(HistoryPruneDepth, 4, 1, 8, 1)           // deepest reduced depth at which a quiet move
CORVANE_PARAMETER(HistoryPruneMargin, 3000, 500, 8000, 300) // is skipped for a history this far under 0, per ply
CORVANE_PARAMETER(LateMoveBase, 3, 0, 10, 1)               // quiet moves tried: (this + depth^2), halved unless improving
CORVANE_PARAMETER(LmrMinDepth, 3, 2, 6, 1)
CORVANE_PARAMETER(LmrHistoryDivisor, 8192, 2048, 16384, 600) // one ply less per this much history
CORVANE_PARAMETER(ReductionBase, 75, 0, 150, 8)            // reduction: this / 100 + ln depth x ln moves
CORVANE_PARAMETER(ReductionDivisor, 225, 150, 400, 12)     //   / (this / 100)
CORVANE_PARAMETER(HistoryMax, 16384, 8192, 30000, 1000)    // bound of every history entry
CORVANE_PARAMETER(HistoryBonusQuadratic, 8, 2, 16, 1)      // a cutoff's bonus: this x depth^2
CORVANE_PARAMETER(HistoryBonusLinear, 64, 16, 160, 8)      //   + this x depth,
CORVANE_PARAMETER(HistoryBonusCap, 1536, 512, 4096, 150)   //   at most this
CORVANE_PARAMETER(SingularDepth, 8, 4, 12, 1)              // shallowest node whose table move may be singular
CORVANE_PARAMETER(SingularTableSlack, 3, 1, 6, 1)          // the table's result may be this much shallower
CORVANE_PARAMETER(SingularMarginPerPly, 2, 1, 6, 1)        // the others must fall this far short, per ply

// The time manager (shares and factors in hundredths).
CORVANE_PARAMETER(MovesToGoGuess, 25, 10, 50, 2)           // moves still to play when the interface does not say
CORVANE_PARAMETER(HardClockShare, 75, 40, 90, 4)           // the most of the clock a control's last move takes, in %,
CORVANE_PARAMETER(HardShareTimes, 5, 2, 10, 1)             // and how many times its share
CORVANE_PARAMETER(HardClockParts, 4, 2, 8, 1)              // any other move: 1 / this of the clock at most
CORVANE_PARAMETER(ClockReserve, 200, 0, 1000, 25)          // ms of the clock no share touches
CORVANE_PARAMETER(IncrementShare, 75, 40, 100, 5)          // of the increment, in %
CORVANE_PARAMETER(StabilityBase, 125, 100, 160, 4)         // the soft share: this - step x stable iterations,
CORVANE_PARAMETER(StabilityStep, 8, 0, 16, 1)
CORVANE_PARAMETER(StabilityCap, 6, 2, 10, 1)               // counted up to this many;
CORVANE_PARAMETER(BestShareBase, 160, 100, 250, 8)         // times this - weight x the best move's node share,
CORVANE_PARAMETER(BestShareWeight, 120, 40, 200, 8)
CORVANE_PARAMETER(BestShareMin, 60, 30, 100, 5)            // within min and max;
CORVANE_PARAMETER(BestShareMax, 160, 100, 250, 8)
CORVANE_PARAMETER(ScoreDropLarge, 40, 20, 80, 4)           // a score this far under the last iteration's
CORVANE_PARAMETER(ScoreDropLargeFactor, 130, 100, 200, 6)  // stretches it by this,
CORVANE_PARAMETER(ScoreDropSmall, 15, 5, 40, 2)            // one this far under
CORVANE_PARAMETER(ScoreDropSmallFactor, 112, 100, 150, 3)  // by this

// clang-format on
