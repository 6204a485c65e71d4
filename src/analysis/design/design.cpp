/*
 * Answers a design request part by part on one relation: the normal forms of its sub-schemas, its
 * keys, a minimal cover and two decompositions. The parts run in that order because later ones use
 * earlier results: the synthesis starts from the cover and takes the first listed key where there
 * is one. One BoundedClosures serves the judge and its key finder throughout, so a new question is
 * started before the key finder is used directly. Failed checks do not end the work; their text
 * goes to check_failed, and the answers are returned either way.
 */
#include "analysis/design/design.h"

#include <cassert>
#include <numeric>
#include <utility>

#include "analysis/closures/closure_cache.h"
#include "analysis/design/design_checks.h"
#include "analysis/design/set_problem.h"
#include "analysis/explanation/explanation.h"
#include "analysis/lossless/lossless_join.h"
#include "analysis/preservation/preservation.h"

namespace tiskorumo {

namespace {

// Whether answers are checked: when asked, and always where asserts are on.
// A key's and a normal form's witnesses cost a few closures each; the
// cover's and a decomposition's checks are literal models, a closure or a
// grown set per entry and the chase pass after pass, and run only where
// asserts are on.
bool checking(const DesignRequest& request) {
#ifdef NDEBUG
  return request.check;
#else
  (void)request;
  return true;
#endif
}

#ifdef NDEBUG
// A constant rather than an #ifdef at each use, so the literal checks are still compiled where
// asserts are off.
constexpr bool kLiteralChecks = false;
#else
constexpr bool kLiteralChecks = true;
#endif

// Keeps the first check that failed; the test and fuzz builds stop at it.
void record(std::string& failed, const std::string& failure) {
  // An empty failure means the check held, so callers pass results on untested.
  assert(failure.empty());
  if (failed.empty()) failed = failure;
}

// The witnesses of a normal form, checked independently.
bool witnesses_hold(const Problem& problem, IdSpan schema,
                    const SchemaForm& form) {
  for (const IdList& key : form.keys.keys) {
    if (!check_key(problem, schema, key).empty()) return false;
  }
  // With no violation to show, only BCNF or an undecided form is a consistent claim; a lower form
  // without a witness fails.
  if (!form.has_violation) {
    return form.form == NormalForm::kBoyceCodd ||
           form.form == NormalForm::kNotDecided;
  }
  if (!check_violation(problem, schema, form.left, form.right).empty()) {
    return false;
  }
  // These two forms also claim that the violation's right name is in none of the keys found.
  if (form.form == NormalForm::kFirst || form.form == NormalForm::kSecond) {
    return check_non_prime(form.keys.keys, form.right, form.left, form.part_of)
        .empty();
  }
  return true;
}

// Judges the schemas as a decomposition of relation. Preservation and the lossless join are
// decided afresh on problems built from them, while the normal forms come from the caller's judge.
// This runs with verify off too, since its results are part of the answer.
DecompositionChecks check(const Problem& relation, SchemaJudge& judge,
                          const std::vector<IdList>& schemas,
                          std::size_t budget, bool verify,
                          std::string& failed) {
  DecompositionChecks checks;
  const Problem made = with_schemas(relation, schemas);
  ClosureCache closures(made);
  const Explanation explanation =
      explain(made, closures, {0, 0, 0}, {}, verify);
  if (explanation.check_failed) {
    record(failed, "a synthesis's preservation certificate");
  }
  for (const LostDependency& lost : explanation.lost) {
    checks.lost.push_back(lost.dependency);
  }
  checks.preserving = checks.lost.empty();
  checks.lossless = decide_lossless(relation_of(relation, schemas)).lossless;
  // The literal check compares the lost list element by element, so the order of its numbers
  // counts as well.
  if (kLiteralChecks) {
    record(failed, check_decomposition(relation, schemas, checks.lost,
                                       checks.lossless));
  }
  for (const IdList& schema : schemas) {
    checks.forms.push_back(judge.judge(schema, budget));
    if (verify && !witnesses_hold(relation, schema, checks.forms.back())) {
      record(failed, "a synthesis's normal form");
    }
  }
  return checks;
}

}  // namespace

DesignAnswers answer_design(Problem relation, const DesignRequest& request) {
  DesignAnswers answers;
  answers.request = request;
  answers.relation = std::move(relation);
  // The parameter has been moved from, so all that follows reads the relation in answers, which
  // closures refers to and which must be in place before they are made.
  const Problem& problem = answers.relation;
  BoundedClosures closures(problem);
  SchemaJudge judge(closures);
  const bool verify = checking(request);
  std::string& failed = answers.check_failed;
  if (request.normal_forms) {
    for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
      answers.forms.push_back(judge.judge(problem.schemas[i], request.budget));
      if (verify &&
          !witnesses_hold(problem, problem.schemas[i], answers.forms.back())) {
        record(failed, "a normal form's witnesses");
      }
    }
  }
  IdList all(problem.universe());
  std::iota(all.begin(), all.end(), 0u);
  if (request.keys) {
    closures.start_question(request.budget);
    RelationKeys keys;
    keys.keys = judge.key_finder().keys(all, request.most_keys);
    // When the listing stopped early, these are the names of the listed keys only.
    keys.prime = prime_names(keys.keys);
    // Read before another question starts, so that it tells the work of this one.
    keys.work = closures.spent();
    if (verify) {
      for (const IdList& key : keys.keys.keys) {
        record(failed, check_key(problem, all, key));
      }
    }
    answers.keys = std::move(keys);
  }
  // The synthesis dereferences the cover, so it is made for that request as well.
  if (request.cover || request.synthesize) {
    answers.cover = minimal_cover(problem);
    if (kLiteralChecks) record(failed, check_cover(problem, *answers.cover));
  }
  if (request.synthesize) {
    SynthesisAnswer synthesis;
    // The largest budget there is, so that reduce below is not cut short and its result can be
    // dereferenced untested.
    closures.start_question(SIZE_MAX);
    IdList key;
    // Keys may have been asked for and still be empty, when the budget ran out before the first.
    if (answers.keys && !answers.keys->keys.keys.empty()) {
      key = answers.keys->keys.keys.front();
    } else {
      // The whole set is a superkey of itself, as reduce requires. With 0 -> 1 and 1 -> 2, 0 has
      // to stay, then 1 and 2 are left out, which gives {0}.
      key = *judge.key_finder().reduce(all, all);
    }
    synthesis.third =
        synthesize_third_normal_form(closures, *answers.cover, key);
    synthesis.third_checks = check(problem, judge, synthesis.third.schemas,
                                   request.budget, verify, failed);
    synthesis.boyce_codd = decompose_boyce_codd(judge, request.budget);
    synthesis.boyce_codd_checks =
        check(problem, judge, synthesis.boyce_codd.schemas, request.budget,
              verify, failed);
    answers.synthesis = std::move(synthesis);
  }
  return answers;
}

DesignAnswers answer_design(const Input& input, const DesignRequest& request) {
  return answer_design(make_set_problem(input), request);
}

}  // namespace tiskorumo
