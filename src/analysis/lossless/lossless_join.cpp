#include "analysis/lossless/lossless_join.h"

#include <algorithm>
#include <cassert>
#include <iterator>
#include <numeric>

#include "analysis/lossless/chase_checks.h"
#include "analysis/lossless/chase_engines.h"
#include "analysis/model/generations.h"
#include "analysis/model/input_lines.h"
#include "analysis/model/name_table.h"

namespace tiskorumo {

namespace {

// The lists of problem with every id renumbered by id_of.
void renumber(LosslessProblem& problem, const std::vector<AttributeId>& id_of) {
  IdList left;
  IdList right;
  auto map = [&id_of](IdSpan ids, IdList& out) {
    out.clear();
    for (AttributeId id : ids) out.push_back(id_of[id]);
    std::sort(out.begin(), out.end());
  };
  IdLists schemas;
  for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
    map(problem.schemas[i], left);
    schemas.add(left);
  }
  problem.schemas = std::move(schemas);
  RuleSides dependencies;
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    map(problem.dependencies.left(d), left);
    map(problem.dependencies.right(d), right);
    dependencies.add(left, right);
  }
  problem.dependencies = std::move(dependencies);
}

template <typename Schemas, typename Dependencies>
LosslessProblem build(const Schemas& schemas, const Dependencies& dependencies,
                      ProblemDetail detail) {
  // Names are numbered as they are first met; only explanations need them
  // in byte order, and get them renumbered after.
  LosslessProblem problem;
  NameTable table;
  // The distinct numbers of a list's names, ascending, into ids: sorted
  // out of the list itself, or for a long list by marking each number, so
  // that a list of many repeats costs no more than its distinct names.
  Generations<std::uint16_t> marks;  // per name, made for a long list
  constexpr std::size_t kShortList = 256;
  auto numbers = [&](const auto& names, bool intern, IdList& ids) {
    ids.clear();
    bool marked = false;
    for (const auto& name : names) {
      const std::uint32_t number =
          intern ? table.add(view(name)).first : table.find(view(name));
      if (marked) {
        if (number >= marks.size()) marks.resize(table.size());
        if (marks.mark(number)) ids.push_back(number);
        continue;
      }
      ids.push_back(number);
      if (ids.size() <= kShortList) continue;
      // A long list: the numbers so far marked once each, the rest marked
      // as they come.
      std::sort(ids.begin(), ids.end());
      ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
      marks.resize(table.size());
      marks.clear_all();
      for (AttributeId id : ids) marks.mark(id);
      marked = true;
    }
    std::sort(ids.begin(), ids.end());
    if (!marked) ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  };
  IdList left;
  IdList right;
  IdList rest;
  // Every name is interned first, and the lists are made after, each at its
  // size: interning is the peak of a run of many names, and the lists
  // growing beside the table would add to it. For the verdict alone, a
  // sub-schema of one name that another sub-schema holds, or that one of
  // one name held before, is left out: the join of the projections is the
  // same without it.
  const bool verdict = detail == ProblemDetail::kIdsOnly;
  std::vector<bool> held_wider;
  std::size_t schema_ids = 0;
  std::size_t schema_count = 0;
  for (const auto& schema : schemas) {
    ++schema_count;
    numbers(schema, true, left);
    schema_ids += left.size();
    if (!verdict || left.size() < 2) continue;
    held_wider.resize(table.size(), false);
    for (AttributeId number : left) held_wider[number] = true;
  }
  // The dependencies' lists are sized by their names, repeats and all.
  std::size_t dependency_ids = 0;
  std::size_t dependency_count = 0;
  for (const auto& d : dependencies) {
    ++dependency_count;
    for (const auto& name : left_of(d)) {
      table.add(view(name));
      ++dependency_ids;
    }
    for (const auto& name : right_of(d)) {
      table.add(view(name));
      ++dependency_ids;
    }
  }
  held_wider.resize(verdict ? table.size() : 0, false);
  auto to_ids = [&](const auto& names, IdList& ids) {
    numbers(names, false, ids);
  };
  problem.schemas.reserve(schema_count, schema_ids);
  problem.dependencies.reserve(dependency_count, dependency_ids);
  for (const auto& schema : schemas) {
    to_ids(schema, left);
    if (verdict && left.size() == 1) {
      if (held_wider[left[0]]) continue;
      held_wider[left[0]] = true;
    }
    problem.schemas.add(left);
  }
  std::size_t index = 0;
  for (const auto& d : dependencies) {
    to_ids(left_of(d), left);
    to_ids(right_of(d), right);
    rest.clear();
    std::set_difference(right.begin(), right.end(), left.begin(), left.end(),
                        std::back_inserter(rest));
    if (!rest.empty()) {
      problem.dependencies.add(left, rest);
      if (detail == ProblemDetail::kFull) {
        problem.dependency_origin.push_back(narrow_index(index));
      }
    }
    ++index;
  }
  problem.name_count = table.size();
  if (detail == ProblemDetail::kIdsOnly) return problem;
  std::vector<std::uint32_t> order(table.size());
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(),
            [&table](auto a, auto b) { return table.name(a) < table.name(b); });
  std::vector<AttributeId> id_of(table.size());
  problem.name_of_id.reserve(order.size());
  for (std::uint32_t id = 0; id < order.size(); ++id) {
    id_of[order[id]] = id;
    problem.name_of_id.push_back(table.name(order[id]));
  }
  renumber(problem, id_of);
  return problem;
}

}  // namespace

LosslessProblem make_lossless_problem(const Decomposition& decomposition,
                                      const DependencyList& dependencies,
                                      ProblemDetail detail) {
  return build(decomposition, dependencies, detail);
}

LosslessProblem make_lossless_problem(const Input& input,
                                      ProblemDetail detail) {
  return build(SchemaLines(input), DependencyLines(input), detail);
}

namespace {

// The engines tried in turn; see the header for the order.
void chase_in_turn(const LosslessProblem& problem, bool with_facts,
                   const ChaseOptions& options, LosslessFacts& facts) {
  for (std::uint32_t i = 0; i < problem.schemas.size(); ++i) {
    if (problem.schemas[i].size() == problem.name_count) {
      facts.lossless = true;
      facts.row = i;
      return;
    }
  }
  const bool small = chase::small_tableau(problem);
  if (!with_facts && options.row_masks && small &&
      problem.schemas.size() <= chase::kMaskRows) {
    facts.lossless = chase::mask_chase(problem);
    return;
  }
  chase::RowClosures closures(problem);
  std::uint32_t first = chase::kNone;
  const std::size_t cells = problem.schemas.size() * problem.name_count;
  const bool shown_chased =
      with_facts && cells / problem.schemas.size() == problem.name_count &&
      cells <= options.facts_tableau_cells;
  if (options.closure_test && !shown_chased) {
    first = chase::first_whole_closure(problem, closures,
                                       with_facts ? &facts.lacking : nullptr);
    if (first == chase::kNone) {
      facts.proof = LossyProof::kClosures;
      return;
    }
  }
  if (options.distinguished_chase) {
    const chase::Settled settled = chase::distinguished_chase(
        problem, closures, options, first, with_facts ? &facts : nullptr);
    if (settled != chase::Settled::kUnsettled) {
      facts.lossless = settled == chase::Settled::kLossless;
      return;
    }
  }
  if (!with_facts && options.verdict_chase) {
    facts.lossless = chase::verdict_chase(problem);
    return;
  }
  facts.lossless = chase::cell_chase(problem, small && options.dense_cells,
                                     with_facts ? &facts : nullptr);
}

}  // namespace

LosslessFacts decide_lossless(const LosslessProblem& problem,
                              LosslessDetail detail,
                              const ChaseOptions& options) {
  LosslessFacts facts;
  std::vector<char> held(problem.name_count, 0);
  for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
    for (AttributeId id : problem.schemas[i]) held[id] = 1;
  }
  for (AttributeId id = 0; id < problem.name_count; ++id) {
    if (!held[id]) facts.unheld.push_back(id);
  }
  // No join gives back a column that no sub-schema holds, and with no
  // sub-schema there is no row to become all a.
  if (!facts.unheld.empty() || problem.schemas.size() == 0) return facts;
  const bool with_facts = detail == LosslessDetail::kFacts;
  chase_in_turn(problem, with_facts, options, facts);
  if (with_facts && problem.schemas.size() == 2) {
    chase::RowClosures closures(problem);
    facts.has_binary_test = true;
    facts.binary = chase::binary_test(problem, closures);
  }
  assert(!with_facts || check_chase(problem, facts).empty());
  return facts;
}

ChaseOptions chase_shortcuts_off() {
  ChaseOptions options;
  options.row_masks = false;
  options.dense_cells = false;
  options.verdict_chase = false;
  options.closure_test = false;
  options.distinguished_chase = false;
  return options;
}

CheckedLossless decide_lossless_checked(const LosslessProblem& problem,
                                        const ChaseOptions& options) {
  CheckedLossless answer;
  answer.facts = decide_lossless(problem, LosslessDetail::kFacts, options);
#ifdef NDEBUG
  if (!chase_check_affordable(problem, answer.facts)) {
    answer.unaffordable = true;
    return answer;
  }
#endif
  if (check_chase(problem, answer.facts).empty()) return answer;
  // Facts that fail their check are a fault of the chase, never an answer.
  answer.failed = true;
  answer.facts =
      decide_lossless(problem, LosslessDetail::kFacts, chase_shortcuts_off());
  answer.checked = check_chase(problem, answer.facts).empty();
  return answer;
}

}  // namespace tiskorumo
