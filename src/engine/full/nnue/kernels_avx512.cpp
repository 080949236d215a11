// The network's kernels with AVX-512 (nnue/kernels.h), chosen at run time. Every
// header is read before the target switch so that shared inline code stays
// portable.
#include <cstdint>

#include "board/processor.h"
#include "engine/full/nnue/kernels.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#pragma GCC target("avx2,avx512f,avx512bw")

namespace corvane::full::avx512 {

struct Simd {
  using Vec = __m512i;
  static constexpr int Lanes = 32;
  static Vec load(const std::int16_t* p) { return _mm512_loadu_si512(p); }
  static void store(std::int16_t* p, Vec v) { _mm512_storeu_si512(p, v); }
  static Vec add(Vec a, Vec b) { return _mm512_add_epi16(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm512_sub_epi16(a, b); }
};

#define CORVANE_KERNEL_NAME "avx512"
#include "engine/full/nnue/kernels_simd.h"

}  // namespace corvane::full::avx512

namespace corvane::full {
const NetKernels* avx512Kernels() { return processorFeatures().avx512 ? &avx512::Table : nullptr; }
}  // namespace corvane::full

#else

namespace corvane::full {
const NetKernels* avx512Kernels() { return nullptr; }
}  // namespace corvane::full

#endif
