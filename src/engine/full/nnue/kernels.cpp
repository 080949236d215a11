/*
 * Holds the portable loops for the hidden sums and the output layer, and settles which kernel
 * table the process runs. The first call to netKernels or netKernelsNote runs choose, which takes
 * the last entry of availableKernels unless CORVANE_KERNELS names another one in the list. Both
 * accessors then read the same stored Choice, so the note matches the table in use.
 */
#include "engine/full/nnue/kernels.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace corvane::full {

namespace {

// The addition is done in int and narrowed modulo 65536, so 32767 + 1 becomes -32768. Because of
// this wrapping, subtract undoes add exactly, whatever came between.
void add(std::int16_t* sums, const std::int16_t* row) {
  for (int j = 0; j < NetHidden; ++j) sums[j] = static_cast<std::int16_t>(sums[j] + row[j]);
}
void subtract(std::int16_t* sums, const std::int16_t* row) {
  for (int j = 0; j < NetHidden; ++j) sums[j] = static_cast<std::int16_t>(sums[j] - row[j]);
}
void move(const std::int16_t* in, std::int16_t* out, const std::int16_t* off,
          const std::int16_t* on) {
  for (int j = 0; j < NetHidden; ++j) out[j] = static_cast<std::int16_t>(in[j] - off[j] + on[j]);
}
void capture(const std::int16_t* in, std::int16_t* out, const std::int16_t* off,
             const std::int16_t* taken, const std::int16_t* on) {
  for (int j = 0; j < NetHidden; ++j)
    out[j] = static_cast<std::int16_t>(in[j] - off[j] - taken[j] + on[j]);
}
void refresh(std::int16_t* out, const std::int16_t* bias, const std::int16_t* const* rows,
             int count) {
  std::copy(bias, bias + NetHidden, out);
  for (int i = 0; i < count; ++i) add(out, rows[i]);
}
// A sum of 300 clips to 255 and contributes 65025 times its weight; a sum of -5 contributes
// nothing. Squares up to 65025 are exact in a float, so rounding starts only at the multiplication
// by the weight.
float output(const std::int16_t* own, const std::int16_t* other, const float* weights) {
  // Eight running sums: the compiler may pack them, and the result is the
  // same on every build.
  constexpr int Lanes = 8;
  float parts[Lanes] = {};
  for (int half = 0; half < 2; ++half) {
    const std::int16_t* sums = half == 0 ? own : other;
    const float* w = weights + half * NetHidden;
    for (int j = 0; j < NetHidden; j += Lanes) {
      for (int k = 0; k < Lanes; ++k) {
        const int v = std::clamp<int>(sums[j + k], 0, NetQA);
        parts[k] += static_cast<float>(v * v) * w[j + k];
      }
    }
  }
  return combineLanes(parts);
}

constexpr NetKernels Generic = {"generic", add, subtract, move, capture, refresh, output};

struct Choice {
  const NetKernels* kernels;
  std::string note;
};

// The list always holds the generic table, so back() is valid. An empty variable counts as unset,
// and a name not found keeps the default and only changes the note.
Choice choose() {
  const auto available = availableKernels();
  Choice c{available.back(), ""};
  const char* asked = std::getenv("CORVANE_KERNELS");
  if (asked && *asked) {
    const bool known = std::strcmp(asked, "generic") == 0 || std::strcmp(asked, "avx2") == 0 ||
                       std::strcmp(asked, "avx512") == 0;
    const auto found = std::find_if(available.begin(), available.end(), [&](const NetKernels* k) {
      return std::strcmp(k->name, asked) == 0;
    });
    if (found != available.end()) {
      c.kernels = *found;
      c.note = " (CORVANE_KERNELS)";
    } else {
      c.note = std::string(" (CORVANE_KERNELS=") + asked +
               (known ? ": not on this processor)" : ": not generic, avx2 or avx512)");
    }
  }
  c.note = std::string("network kernels ") + c.kernels->name + c.note;
  return c;
}

// The static is initialised once, even with several threads calling, so later changes to the
// environment have no effect.
const Choice& chosen() {
  static const Choice choice = choose();
  return choice;
}

}  // namespace

const NetKernels& genericKernels() { return Generic; }

// The order is also the preference: choose takes the last entry. The vector is static because the
// returned span points into it.
std::span<const NetKernels* const> availableKernels() {
  static const std::vector<const NetKernels*> tables = [] {
    std::vector<const NetKernels*> t = {&Generic};
    for (const NetKernels* k : {avx2Kernels(), avx512Kernels()})
      if (k) t.push_back(k);
    return t;
  }();
  return tables;
}

const NetKernels& netKernels() { return *chosen().kernels; }
const std::string& netKernelsNote() { return chosen().note; }

}  // namespace corvane::full
