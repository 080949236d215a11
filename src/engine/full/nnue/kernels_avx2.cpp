// The network's kernels with AVX2 (nnue/kernels.h), chosen at run time. Every
// header is read before the target switch so that shared inline code stays
// portable.
#include <cstdint>

#include "board/processor.h"
#include "engine/full/nnue/kernels.h"

#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
#include <immintrin.h>
#pragma GCC target("avx2")

namespace corvane::full::avx2 {

struct Simd {
  using Vec = __m256i;
  static constexpr int Lanes = 16;
  static Vec load(const std::int16_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  }
  static void store(std::int16_t* p, Vec v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
  }
  static Vec add(Vec a, Vec b) { return _mm256_add_epi16(a, b); }
  static Vec sub(Vec a, Vec b) { return _mm256_sub_epi16(a, b); }
};

#define CORVANE_KERNEL_NAME "avx2"
#include "engine/full/nnue/kernels_simd.h"

}  // namespace corvane::full::avx2

namespace corvane::full {
const NetKernels* avx2Kernels() { return processorFeatures().avx2 ? &avx2::Table : nullptr; }
}  // namespace corvane::full

#else

namespace corvane::full {
const NetKernels* avx2Kernels() { return nullptr; }
}  // namespace corvane::full

#endif
