/*
 * In a build with CORVANE_TUNE, expands the parameter list into a table that findParameter
 * searches and tunerLine prints; otherwise only the header is left of it.
 */
#include "engine/full/parameters.h"

#ifdef CORVANE_TUNE

#include <algorithm>
#include <cctype>

namespace corvane::full {

namespace {

// The tuner's learning rate at the end of its run, the same for every number.
constexpr const char* FinalLearningRate = "0.002";

// The list's value becomes defaultValue, while &name leads to the variable in use, so a changed
// number and its default can be told apart.
const Parameter Parameters[] = {
#define CORVANE_PARAMETER(name, value, min, max, step) {#name, &name, value, min, max, step},
#include "engine/full/parameter_list.h"
#undef CORVANE_PARAMETER
};

bool sameWithoutCase(std::string_view a, std::string_view b) {
  // std::tolower is undefined for a negative char, hence the casts.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

std::span<const Parameter> tunableParameters() { return Parameters; }

const Parameter* findParameter(std::string_view name) {
  for (const Parameter& p : Parameters) {
    if (sameWithoutCase(p.name, name)) return &p;
  }
  return nullptr;
}

std::string tunerLine(const Parameter& p) {
  // Prints the current value, not defaultValue.
  return std::string(p.name) + ", int, " + std::to_string(*p.value) + ", " + std::to_string(p.min) +
         ", " + std::to_string(p.max) + ", " + std::to_string(p.step) + ", " + FinalLearningRate;
}

}  // namespace corvane::full

#endif
