// The tunable numbers of the full search and its time manager
// (parameter_list.h). In a normal build each is a constexpr int, so the
// search compiles as if it were written inline; a build with CORVANE_TUNE
// makes each a variable that the UCI session offers as a spin option and
// prints as a tuner's parameter line.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace corvane::full {

#define CORVANE_PARAMETER(name, value, min, max, step) \
  static_assert((min) <= (value) && (value) <= (max) && (step) > 0, #name " leaves its range");
#include "engine/full/parameter_list.h"
#undef CORVANE_PARAMETER

#ifdef CORVANE_TUNE
// Set between searches only: the UCI session stops its search first.
#define CORVANE_PARAMETER(name, value, min, max, step) inline int name = value;
#else
#define CORVANE_PARAMETER(name, value, min, max, step) constexpr int name = value;
#endif
#include "engine/full/parameter_list.h"
#undef CORVANE_PARAMETER

#ifdef CORVANE_TUNE
struct Parameter {
  const char* name;
  int* value;
  int defaultValue;
  int min;
  int max;
  int step;
};

// Every parameter, in the list's order.
std::span<const Parameter> tunableParameters();
// The parameter of that name, compared without case; null when none.
const Parameter* findParameter(std::string_view name);
// The tuner's line of p: "name, int, value, min, max, c_end, r_end".
std::string tunerLine(const Parameter& p);
#endif

}  // namespace corvane::full
