// Move ordering of the fixed search: the fixed scores of captures and quiet
// promotions, the history counters' place beside them (score sources), and the
// frontier's packed keys with the scan that finds the largest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/types.h"

namespace corvane {

constexpr int HistorySize = 65536;    // indexed by a move's fromTo key
constexpr int FixedScoreSlots = 129;  // capture scores by captured and mover type, quiet promotion
// The frontier's ordering keys are scanned in whole blocks of this many.
constexpr int FrontierKeyBlock = 8;

namespace ordering {

// Only the first moves of a node are picked by ordering score; the rest follow list order.
constexpr int SelectedMoves = 5;

constexpr int CaptureScoreScale = 32;
constexpr int CapturedTypeWeight = 10;
constexpr int MinCaptureScore = 128;
constexpr int QuietPromotionScore = 32;

// A list position fits in 9 bits, leaving 22 for a score in a positive int32 key.
constexpr int PositionBits = 9;
constexpr std::int32_t PositionMask = (1 << PositionBits) - 1;
constexpr int PackedScoreBits = 31 - PositionBits;
static_assert(MaxMoves <= (1 << PositionBits));

// Capture scores by captured type plus 16 times the mover's type.
struct CaptureScoreTable {
  int score[128] = {};
  constexpr CaptureScoreTable() {
    for (int captured = 1; captured < 16; ++captured)
      for (int mover = 0; mover < 8; ++mover) {
        const int value = (CapturedTypeWeight * captured - mover) * CaptureScoreScale;
        score[captured | mover << 4] = value < MinCaptureScore ? MinCaptureScore : value;
      }
  }
};
inline constexpr CaptureScoreTable CaptureScores{};

inline int orderingScore(Move m, const std::int32_t* history) {
  const int quiet = m.isPromotion() ? QuietPromotionScore : history[m.fromTo()];
  return m.captured() != 0 ? CaptureScores.score[m.capturedAndMoverType()] : quiet;
}

// A frontier key: the ordering score above the list position, so that one
// maximum finds the best score at its highest position.
inline std::int32_t packedKey(int score, std::ptrdiff_t position) {
  return score << PositionBits | static_cast<std::int32_t>(position);
}

// Frontier keys are scanned in whole blocks: every key from the end of the range
// a scan asks for to the end of its block is 0 (visited moves, the pad).
constexpr int KeyBlock = FrontierKeyBlock;
static_assert(KeyBlock == 8, "the scan reads two vectors of four a block");

#if defined(__SSE2__)
// Lane by lane the larger of two vectors of signed keys. SSE4.1 has the one
// instruction; a build for any x86-64 processor has to compose it of four.
template <bool Sse41>
inline __m128i larger(__m128i a, __m128i b) {
#if defined(__SSE4_1__)
  return _mm_max_epi32(a, b);
#else
  if constexpr (Sse41) {
    // Written out: the build does not assume the instruction, the caller has
    // asked the processor for it.
    asm("pmaxsd %1, %0" : "+x"(a) : "x"(b));
    return a;
  } else {
    const __m128i greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(greater, a), _mm_andnot_si128(greater, b));
  }
#endif
}
#endif

// The largest of keys[0..count) and of the zeros that pad the range to whole
// blocks; keys are never negative, so the zeros change nothing. Sse41 only
// when the processor has it.
template <bool Sse41>
inline std::int32_t topKey(const std::int32_t* keys, int count) {
#if defined(__SSE2__)
  __m128i low = _mm_setzero_si128();
  __m128i high = low;
  for (int j = 0; j < count; j += KeyBlock) {
    low = larger<Sse41>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + j)), low);
    high = larger<Sse41>(_mm_loadu_si128(reinterpret_cast<const __m128i*>(keys + j + 4)), high);
  }
  __m128i top = larger<Sse41>(low, high);
  top = larger<Sse41>(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(1, 0, 3, 2)));
  top = larger<Sse41>(top, _mm_shuffle_epi32(top, _MM_SHUFFLE(2, 3, 0, 1)));
  return _mm_cvtsi128_si32(top);
#else
  std::int32_t top = 0;
  for (int j = 0; j < count; ++j) top = keys[j] > top ? keys[j] : top;
  return top;
#endif
}

// Brings the frontier move with the largest key among positions 0..i to
// position i, its key with it, and takes position i out of every later scan.
// Packed keys name their position; plain scores (once a counter is too wide
// to pack) are found again by a scan down from i.
inline void selectByKey(Move* moves, std::int32_t* keys, int i, bool packed, bool sse41) {
  const std::int32_t top = sse41 ? topKey<true>(keys, i + 1) : topKey<false>(keys, i + 1);
  int best;
  if (packed) {
    best = top & PositionMask;
  } else {
    best = i;
    while (keys[best] != top) --best;
  }
  if (best != i) {
    std::swap(moves[i], moves[best]);
    keys[best] = packed ? (keys[i] & ~PositionMask) | best : keys[i];
  }
  keys[i] = 0;  // visited: out of every later scan
}

// Where a move's ordering score is read in the engine's score table: its
// history counter, or past the counters the fixed score of a capture or of a
// quiet promotion. One load a move per selection, whatever its kind.
constexpr int QuietPromotionSlot = 128;
static_assert(HistorySize + QuietPromotionSlot < HistorySize + FixedScoreSlots);
inline std::uint32_t scoreSource(Move m) {
  if (m.captured() != 0) return HistorySize + m.capturedAndMoverType();
  if (m.isPromotion()) return HistorySize + QuietPromotionSlot;
  return m.fromTo();
}

// Fills the fixed scores past the history counters of a score table.
inline void fillFixedScores(std::int32_t* scores) {
  for (int k = 0; k < QuietPromotionSlot; ++k) scores[HistorySize + k] = CaptureScores.score[k];
  scores[HistorySize + QuietPromotionSlot] = QuietPromotionScore;
}

// Brings the best-scored move of positions 0..i to position i, its score source
// with it; among equal scores the one at the highest position wins.
inline void selectBest(Move* moves, std::uint32_t* sources, int i, const std::int32_t* scores) {
  int best = i;
  int bestScore = scores[sources[i]];
  for (int j = i - 1; j >= 0; --j) {
    const int score = scores[sources[j]];
    if (score > bestScore) {
      bestScore = score;
      best = j;
    }
  }
  if (best != i) {
    std::swap(moves[i], moves[best]);
    std::swap(sources[i], sources[best]);
  }
}

}  // namespace ordering

}  // namespace corvane
