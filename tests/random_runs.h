// The loop of the randomized comparisons: cases of one shape drawn from a
// fixed seed, each named on failure, and any one of them run alone.
#ifndef TISKORUMO_TESTS_RANDOM_RUNS_H_
#define TISKORUMO_TESTS_RANDOM_RUNS_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <random>
#include <string>

#include "random_inputs.h"

namespace tiskorumo {

// A shape of random cases, and how many of it a test draws.
struct RandomShape {
  const char* name;
  CaseShape shape;
  int runs;
};

// The variable that names the one case of each shape to check.
inline constexpr char kCaseVariable[] = "TISKORUMO_CASE";

// Draws shape.runs cases of shape, in order, from an engine seeded with
// seed, and calls check(c, at) on each, where at names the case for a
// failure message: its shape, number and seed, how to run it alone, and
// the case itself. With TISKORUMO_CASE=N in the environment only case N is
// checked, the ones before it drawn and passed over, so that a failure
// runs alone, under a debugger or valgrind. Draws nothing after a fatal
// failure. Returns whether every case was checked and passed, which a
// tally over all of them needs.
template <typename Check>
bool check_random_cases(const RandomShape& shape, std::uint32_t seed,
                        Check check) {
  if (::testing::Test::HasFatalFailure()) return false;
  const char* only = std::getenv(kCaseVariable);
  const int replayed = only != nullptr && *only != '\0' ? std::atoi(only) : -1;
  std::mt19937 random(seed);
  for (int i = 0; i < shape.runs; ++i) {
    const RandomCase c = random_case(random, shape.shape);
    if (replayed >= 0 && i != replayed) continue;
    const std::string number = std::to_string(i);
    std::string at = shape.name;
    at += " case " + number + " of seed " + std::to_string(seed);
    at += " (alone: " + std::string(kCaseVariable) + "=" + number + ")\n";
    at += describe(c);
    check(c, at);
    if (::testing::Test::HasFatalFailure()) return false;
  }
  return replayed < 0;
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_RANDOM_RUNS_H_
