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

#include "analysis/closure.h"
#include "analysis/explanation.h"
#include "analysis/lossless_join.h"
#include "analysis/preservation.h"
#include "explanation_checks.h"
#include "lossless_checks.h"
#include "random_inputs.h"
#include "reference_model.h"

namespace {

[[noreturn]] void fail(const std::string& what,
                       const tiskorumo::RandomCase& c) {
  std::fprintf(stderr, "%s\n%s\n", what.c_str(),
               tiskorumo::describe(c).c_str());
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tiskorumo;
  FuzzedDataProvider bytes(data, size);
  const bool larger = bytes.ConsumeBool();
  SearchOptions options;
  options.settle_within_schema = bytes.ConsumeBool();
  options.apply_proven = bytes.ConsumeBool();
  options.lemmas = bytes.ConsumeBool();
  options.store_closures = bytes.ConsumeBool();
  options.bound_looks = bytes.ConsumeBool();
  options.memoize = bytes.ConsumeBool();
  options.unit_closures = bytes.ConsumeBool();
  options.look_slack = bytes.ConsumeIntegralInRange<std::size_t>(0, 70);
  options.known_slack = bytes.ConsumeBool()
                            ? SIZE_MAX
                            : bytes.ConsumeIntegralInRange<std::size_t>(0, 300);
  options.known_pause = bytes.ConsumeBool()
                            ? SIZE_MAX
                            : bytes.ConsumeIntegralInRange<std::size_t>(0, 70);
  if (bytes.ConsumeBool()) {
    options.budget_per_id = 0;
    options.budget_floor = bytes.ConsumeIntegralInRange<std::size_t>(0, 8);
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
