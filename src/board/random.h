// The program's one seeded generator (SplitMix64): seeded draws do not depend on
// the standard library's engines or distributions, and the same seed draws the
// same everywhere (it also fills the full position's keys at compile time).
#pragma once

#include <cmath>
#include <cstdint>

namespace corvane {

class SplitMix {
 public:
  constexpr explicit SplitMix(std::uint64_t seed) : state_(seed) {}
  constexpr std::uint64_t next() {
    state_ += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  constexpr int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
  // A draw in [0, 1) from the top 53 bits (a double's mantissa).
  double fraction() { return std::ldexp(static_cast<double>(next() >> 11), -53); }

 private:
  std::uint64_t state_;
};

// A well-mixed hash of z: the first draw of the generator seeded with z.
constexpr std::uint64_t mixed(std::uint64_t z) { return SplitMix(z).next(); }

}  // namespace corvane
