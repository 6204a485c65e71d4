// The fuzzer's bytes choose a small case (few names, repeats, empty names,
// empty lists), the search's options and the chase's; the production
// closure, preservation test (its certificates checked) and explanation,
// the lossless-join verdict and its facts, and the normal forms and keys
// within a budget must agree with the literal algorithms (the design
// answers' own witness checks run as asserts). A difference aborts with the
// case printed.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "analysis/closures/closure.h"
#include "analysis/design/design.h"
#include "analysis/design/set_problem.h"
#include "analysis/explanation/explanation.h"
#include "analysis/lossless/lossless_join.h"
#include "analysis/preservation/preservation.h"
#include "design_model.h"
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
  // Every decision's certificate checks, the verdict with it.
  const CheckedVerdict checked = preserves_checked(problem, options);
  if (checked.failed) {
    fail("the certificate of dependency " + std::to_string(*checked.failed) +
             " fails its check",
         c);
  }
  if (checked.preserved != expected) fail("the checked verdict differs", c);
  const ExplainLimits limits =
      bytes.ConsumeBool()
          ? ExplainLimits::all()
          : ExplainLimits{bytes.ConsumeIntegralInRange<std::size_t>(0, 3),
                          bytes.ConsumeIntegralInRange<std::size_t>(0, 3),
                          bytes.ConsumeIntegralInRange<std::size_t>(0, 16)};
  ClosureCache closures(problem);
  const Explanation explanation =
      explain(problem, closures, limits, options, true);
  if (explanation.check_failed) {
    fail("the explanation's check of dependency " +
             std::to_string(*explanation.check_failed) + " fails",
         c);
  }
  const std::string claim =
      check_explanation(c, problem, explanation, closures, limits);
  if (!claim.empty()) fail("explanation: " + claim, c);
  // The chase's shortcuts, each on or off, and its budgets as the search's.
  ChaseOptions chase;
  for (bool* on : {&chase.row_masks, &chase.dense_cells, &chase.verdict_chase,
                   &chase.closure_test, &chase.distinguished_chase}) {
    *on = bytes.ConsumeBool();
  }
  fuzz_number(bytes, chase.facts_tableau_cells, std::size_t{1} << 20);
  fuzz_number(bytes, chase.closures_per_row, std::size_t{1000});
  fuzz_number(bytes, chase.wakes_per_id, std::size_t{1000});
  const LosslessProblem chased =
      make_lossless_problem(c.decomposition, c.dependencies);
  const LosslessFacts facts =
      decide_lossless(chased, LosslessDetail::kFacts, chase);
  if (decide_lossless(chased, LosslessDetail::kVerdict, chase).lossless !=
      facts.lossless) {
    fail("lossless verdict differs with facts", c);
  }
  if (decide_lossless(make_lossless_problem(c.decomposition, c.dependencies,
                                            ProblemDetail::kIdsOnly))
          .lossless != facts.lossless) {
    fail("lossless verdict of the ids alone differs", c);
  }
  const std::string lossless_claim =
      check_lossless(c.decomposition, c.dependencies, chased, facts);
  if (!lossless_claim.empty()) fail("lossless join: " + lossless_claim, c);
  DesignRequest request;
  request.normal_forms = request.keys = request.cover = request.synthesize =
      true;
  request.budget = bytes.ConsumeBool()
                       ? SIZE_MAX
                       : bytes.ConsumeIntegralInRange<std::size_t>(0, 200);
  const DesignAnswers design =
      answer_design(make_set_problem(c.decomposition, c.dependencies), request);
  const ModelRelation model = model_relation(c.decomposition, c.dependencies);
  const Problem& relation = design.relation;
  for (std::size_t s = 0; s < design.forms.size(); ++s) {
    NameSet schema;
    for (AttributeId id : relation.schemas[s]) {
      schema.emplace_back(relation.name_of_id[id]);
    }
    const NormalForm form = design.forms[s].form;
    if (form != NormalForm::kNotDecided &&
        form != model_normal_form(model, schema)) {
      fail("normal form of sub-schema " + std::to_string(s), c);
    }
  }
  std::vector<NameSet> keys;
  for (const IdList& key : design.keys->keys.keys) {
    NameSet names;
    for (AttributeId id : key) names.emplace_back(relation.name_of_id[id]);
    keys.push_back(std::move(names));
  }
  std::sort(keys.begin(), keys.end());
  if (design.keys->keys.complete && keys != model_keys(model, model.names)) {
    fail("keys", c);
  }
  return 0;
}
