#include "board/processor.h"

namespace corvane {

namespace {

ProcessorFeatures askProcessor() {
  ProcessorFeatures features;
#if defined(__x86_64__) && defined(__GNUC__)
  __builtin_cpu_init();
  features.popcnt = __builtin_cpu_supports("popcnt");
  features.sse41 = __builtin_cpu_supports("sse4.1");
  // (The compiler's answers count a feature only when the system saves its registers.)
  features.avx2 = __builtin_cpu_supports("avx2");
  features.avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#endif
  return features;
}

}  // namespace

const ProcessorFeatures& processorFeatures() {
  static const ProcessorFeatures features = askProcessor();
  return features;
}

}  // namespace corvane
