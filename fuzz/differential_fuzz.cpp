// The fuzzer's bytes choose a small case (few names, repeats, empty names,
// empty lists) and the search's options; the production closure,
// preservation test and explanation, and the lossless-join verdict and its
// facts, must agree with the literal pass-by-pass algorithms. A difference
// aborts with the case printed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "analysis/closure.h"
#include "analysis/explanation.h"
#include "analysis/lossless_join.h"
#include "analysis/preservation.h"
#include "explanation_checks.h"
#include "lossless_checks.h"
#include "option_table.h"
#include "random_inputs.h"
#include "reference_model.h"

namespace {

[[noreturn]] void fail(const std::string& what,
                       const tiskorumo::RandomCase& c) {
  std::fprintf(stderr, "%s\n%s\n", what.c_str(),
               tiskorumo::describe(c).c_str());
  std::abort();
}

// Sets value to zero, leaves its default, sets it large, or picks a small
// value.
template <typename Number>
void fuzz_number(FuzzedDataProvider& bytes, Number& value, Number large) {
  switch (bytes.ConsumeIntegralInRange<int>(0, 3)) {
    case 0:
      value = 0;
      break;
    case 1:
      break;
    case 2:
      value = large;
      break;
    default:
      if constexpr (std::is_floating_point_v<Number>) {
        value = bytes.ConsumeFloatingPointInRange<Number>(0, 4 * value);
      } else {
        value = bytes.ConsumeIntegralInRange<Number>(1, 2 * value + 8);
      }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tiskorumo;
  FuzzedDataProvider bytes(data, size);
  const bool larger = bytes.ConsumeBool();
  // Every field of the options: each switch, and each number at zero, its
  // default, large, or a small value of the fuzzer's choice.
  SearchOptions options;
  for (const SwitchField& s : kSwitches) options.*s.field = bytes.ConsumeBool();
  for (const SizeField& s : kSizes) {
    fuzz_number(bytes, options.*s.field, s.large);
  }
  for (const ShareField& s : kShares) {
    fuzz_number(bytes, options.*s.field, s.large);
  }
  RandomCase c = make_case(
      [&bytes](int low, int high) {
        return bytes.ConsumeIntegralInRange<int>(low, high);
      },
      larger ? kLargerCases : kSmallCases);
  if (closure(c.x, c.dependencies) != reference_closure(c.x, c.dependencies)) {
    fail("closure differs", c);
  }
  const bool expected = reference_procedure(c.decomposition, c.dependencies);
  if (procedure(c.decomposition, c.dependencies) != expected) {
    fail("procedure differs", c);
  }
  const Problem problem = make_problem(c.decomposition, c.dependencies);
  if (preserves(problem, options) != expected) {
    fail("procedure with the fuzzed options differs", c);
  }
  const ExplainLimits limits =
      bytes.ConsumeBool()
          ? ExplainLimits::all()
          : ExplainLimits{bytes.ConsumeIntegralInRange<std::size_t>(0, 3),
                          bytes.ConsumeIntegralInRange<std::size_t>(0, 3),
                          bytes.ConsumeIntegralInRange<std::size_t>(0, 16)};
  ClosureCache closures(problem);
  const std::string claim =
      check_explanation(c, problem, explain(problem, closures, limits, options),
                        closures, limits);
  if (!claim.empty()) fail("explanation: " + claim, c);
  const LosslessProblem chased =
      make_lossless_problem(c.decomposition, c.dependencies);
  const LosslessFacts facts = decide_lossless(chased, LosslessDetail::kFacts);
  if (decide_lossless(chased).lossless != facts.lossless) {
    fail("lossless verdict differs with facts", c);
  }
  const std::string lossless_claim =
      check_lossless(c.decomposition, c.dependencies, chased, facts);
  if (!lossless_claim.empty()) fail("lossless join: " + lossless_claim, c);
  return 0;
}
