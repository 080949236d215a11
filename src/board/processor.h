// What the processor offers beyond the x86-64 baseline, asked once at run time:
// a build must not assume the processor it runs on.
//
// Three places use these answers, each with the idiom its code calls for:
// - the search's frontier key scan is inlined into the search itself, which is
//   built for the baseline; a per-engine flag picks one of two instances of the
//   scan, and the SSE4.1 one writes its instruction out in inline assembly;
// - the evaluation's pawn terms run once a pawn-cache miss, behind a call: a
//   function built with the popcnt target attribute answers when the
//   processor has it;
// - the bulk perft spends its whole recursion in one generator: its file is
//   compiled a second time for popcnt and the root picks that version once;
// - the full search's network runs one table of kernels, each table's file
//   compiled for its instruction set, picked once (engine/full/nnue/kernels.h).
#pragma once

namespace corvane {

struct ProcessorFeatures {
  bool popcnt = false;  // the population-count instruction
  bool sse41 = false;   // SSE4.1 (pmaxsd among others)
  bool avx2 = false;    // AVX2, with the system saving its registers
  bool avx512 = false;  // AVX-512 F and BW (16-bit lanes), likewise
};

// The processor's answers, asked on the first call and kept; all false where
// this build cannot ask.
const ProcessorFeatures& processorFeatures();

}  // namespace corvane
