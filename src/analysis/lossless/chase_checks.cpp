#include "analysis/lossless/chase_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

#include "analysis/lossless/chase_replay.h"

namespace tiskorumo {

namespace {

bool has(IdSpan ids, AttributeId id) {
  return std::binary_search(ids.begin(), ids.end(), id);
}

// Closures under rules added one by one, each the left side of one of the
// problem's dependencies leading to one column, or to a whole list: the
// dependency's right side, or its entry in lists given. A rule fires when
// a count of its left ids not yet in the set falls to zero. Each rule is
// its dependency's number and column, and each name's rules a list
// threaded through one array, all made room for at once: the check costs
// a few words per rule and per left id, not a vector or a span per rule.
class Closer {
 public:
  // Room for rules rules whose left sides hold uses ids in all.
  Closer(const RuleSides& dependencies, std::size_t names, std::size_t rules,
         std::size_t uses, const IdLists* rights = nullptr)
      : dependencies_(&dependencies),
        rights_(rights),
        first_use_(names, kNoUse) {
    dependency_.reserve(rules);
    column_.reserve(rules);
    next_use_.reserve(uses);
    use_rule_.reserve(uses);
  }

  // Adds dependency's left side -> column, or -> its whole list.
  void add(std::uint32_t dependency, AttributeId column = kWhole) {
    const auto rule = static_cast<std::uint32_t>(dependency_.size());
    dependency_.push_back(dependency);
    column_.push_back(column);
    for (AttributeId id : dependencies_->left(dependency)) {
      use_rule_.push_back(rule);
      next_use_.push_back(first_use_[id]);
      first_use_[id] = static_cast<std::uint32_t>(use_rule_.size() - 1);
    }
  }

  // The closure of start as a mark per name.
  std::vector<bool> close(IdSpan start) const {
    std::vector<bool> in(first_use_.size(), false);
    std::vector<std::uint32_t> missing(dependency_.size());
    // At most every name; the pages it does not reach are never touched.
    IdList queue;
    queue.reserve(first_use_.size());
    auto take = [&](AttributeId id) {
      if (in[id]) return;
      in[id] = true;
      queue.push_back(id);
    };
    auto fire = [&](std::size_t rule) {
      if (column_[rule] != kWhole) {
        take(column_[rule]);
        return;
      }
      const std::uint32_t d = dependency_[rule];
      for (AttributeId id :
           rights_ != nullptr ? (*rights_)[d] : dependencies_->right(d)) {
        take(id);
      }
    };
    for (std::size_t rule = 0; rule < dependency_.size(); ++rule) {
      missing[rule] = static_cast<std::uint32_t>(
          dependencies_->left(dependency_[rule]).size());
      if (missing[rule] == 0) fire(rule);
    }
    for (AttributeId id : start) take(id);
    for (std::size_t k = 0; k < queue.size(); ++k) {
      for (std::uint32_t use = first_use_[queue[k]]; use != kNoUse;
           use = next_use_[use]) {
        const std::uint32_t rule = use_rule_[use];
        if (--missing[rule] == 0) fire(rule);
      }
    }
    return in;
  }

 private:
  static constexpr std::uint32_t kNoUse = UINT32_MAX;
  static constexpr AttributeId kWhole = UINT32_MAX;

  const RuleSides* dependencies_;          // fixed
  const IdLists* rights_;                  // fixed, or null
  std::vector<std::uint32_t> dependency_;  // per rule
  std::vector<AttributeId> column_;        // per rule, or kWhole
  std::vector<std::uint32_t> first_use_;   // per name, or kNoUse
  std::vector<std::uint32_t> next_use_;    // per left id added
  std::vector<std::uint32_t> use_rule_;    // per left id added
};

// The ids of the left sides of every dependency.
std::size_t left_ids(const RuleSides& dependencies) {
  std::size_t ids = 0;
  for (std::uint32_t d = 0; d < dependencies.size(); ++d) {
    ids += dependencies.left(d).size();
  }
  return ids;
}

// Whether step's row holds a on the step's left side and column from its
// sub-schema alone, so that no closure is needed to see it. The step's
// dependency and row must be in range.
bool seen_on_schema(const LosslessProblem& problem, const RowStep& step) {
  IdSpan schema = problem.schemas[step.row];
  IdSpan left = problem.dependencies.left(step.dependency);
  auto held = [schema](AttributeId x) { return has(schema, x); };
  return held(step.column) && std::all_of(left.begin(), left.end(), held);
}

// Closures under the dependencies, or under left -> rights[d] for each.
Closer under_dependencies(const LosslessProblem& problem,
                          const IdLists* rights = nullptr) {
  const RuleSides& dependencies = problem.dependencies;
  Closer closer(dependencies, problem.name_count, dependencies.size(),
                left_ids(dependencies), rights);
  for (std::uint32_t d = 0; d < dependencies.size(); ++d) closer.add(d);
  return closer;
}

std::string check_pair_steps(const LosslessProblem& problem,
                             const LosslessFacts& facts) {
  PairReplay tableau(problem);
  for (const ChaseStep& step : facts.steps) {
    if (step.dependency >= problem.dependencies.size()) return "dependency";
    const std::uint32_t r = step.rows[0];
    const std::uint32_t s = step.rows[1];
    if (r >= s || s >= problem.schemas.size()) return "step rows";
    if (!has(problem.dependencies.right(step.dependency), step.column)) {
      return "step column not on the right side";
    }
    for (AttributeId x : problem.dependencies.left(step.dependency)) {
      if (tableau.value(r, x) != tableau.value(s, x)) {
        return "step rows do not agree";
      }
    }
    const std::uint32_t v = tableau.value(r, step.column);
    const std::uint32_t w = tableau.value(s, step.column);
    const bool named = (v == step.kept && w == step.replaced) ||
                       (v == step.replaced && w == step.kept);
    const bool kept_right =
        step.kept == kDistinguished ||
        (step.replaced != kDistinguished && step.kept < step.replaced);
    if (v == w || !named || !kept_right) return "step symbols";
    tableau.apply(step);
  }
  for (AttributeId c = 0; c < problem.name_count; ++c) {
    if (tableau.value(facts.row, c) != kDistinguished) {
      return "steps do not make the row all a";
    }
  }
  return "";
}

std::string check_rule_steps(const LosslessProblem& problem,
                             const LosslessFacts& facts) {
  std::size_t uses = 0;
  for (const RowStep& step : facts.row_steps) {
    // One out of range fails below, in its turn.
    if (step.dependency < problem.dependencies.size()) {
      uses += problem.dependencies.left(step.dependency).size();
    }
  }
  Closer rules(problem.dependencies, problem.name_count, facts.row_steps.size(),
               uses);
  for (const RowStep& step : facts.row_steps) {
    if (step.dependency >= problem.dependencies.size()) return "dependency";
    if (step.row >= problem.schemas.size()) return "step row";
    IdSpan left = problem.dependencies.left(step.dependency);
    if (!has(problem.dependencies.right(step.dependency), step.column)) {
      return "step column not on the right side";
    }
    if (!seen_on_schema(problem, step)) {
      const std::vector<bool> a = rules.close(problem.schemas[step.row]);
      if (!a[step.column] ||
          !std::all_of(left.begin(), left.end(),
                       [&a](AttributeId x) { return a[x]; })) {
        return "step row lacks a";
      }
    }
    rules.add(step.dependency, step.column);
  }
  const std::vector<bool> a = rules.close(problem.schemas[facts.row]);
  if (std::find(a.begin(), a.end(), false) != a.end()) {
    return "steps do not make the row all a";
  }
  return "";
}

// A row's value in a column of a final tableau: 0 for a, a shared class,
// or the row's own.
using Value = std::uint64_t;
constexpr Value kOwn = Value{1} << 63;

std::string check_final_tableau(const LosslessProblem& problem,
                                const LosslessFacts& facts) {
  const std::size_t rows = problem.schemas.size();
  const std::size_t columns = problem.name_count;
  std::vector<std::vector<Value>> tableau(rows);
  if (facts.proof == LossyProof::kCells) {
    if (facts.row_begin.size() != rows + 1) return "tableau rows";
    for (std::uint32_t r = 0; r < rows; ++r) {
      tableau[r].assign(columns, kOwn | r);
      for (std::size_t k = facts.row_begin[r]; k < facts.row_begin[r + 1];
           ++k) {
        if (facts.cell_column[k] >= columns) return "tableau column";
        tableau[r][facts.cell_column[k]] = facts.cell_class[k];
      }
    }
  } else {
    if (facts.gains.size() != problem.dependencies.size()) {
      return "tableau gains";
    }
    const bool shared = facts.shared.size() > 0;
    if (shared && facts.shared.size() != problem.dependencies.size()) {
      return "tableau shared symbols";
    }
    for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
      IdSpan right = problem.dependencies.right(d);
      for (AttributeId c : facts.gains[d]) {
        if (!has(right, c)) return "gain beyond the right side";
      }
      if (shared && facts.shared[d].size() != right.size()) {
        return "tableau shared symbols";
      }
    }
    const Closer rules = under_dependencies(problem, &facts.gains);
    constexpr Value kUnset = ~Value{0};
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::vector<bool> a = rules.close(problem.schemas[r]);
      tableau[r].assign(columns, kUnset);
      for (AttributeId c = 0; c < columns; ++c) {
        if (a[c]) tableau[r][c] = 0;
      }
      // The symbols shared by the rows that hold a on a left side, where
      // they lack it; one per column.
      for (std::uint32_t d = 0; shared && d < problem.dependencies.size();
           ++d) {
        IdSpan left = problem.dependencies.left(d);
        if (!std::all_of(left.begin(), left.end(),
                         [&a](AttributeId x) { return a[x]; })) {
          continue;
        }
        IdSpan right = problem.dependencies.right(d);
        for (std::size_t k = 0; k < right.size(); ++k) {
          const std::uint32_t cls = facts.shared[d][k];
          if (cls == UINT32_MAX || a[right[k]]) continue;
          Value& value = tableau[r][right[k]];
          if (value != kUnset && value != Value{cls} + 1) {
            return "shared symbols disagree";
          }
          value = Value{cls} + 1;
        }
      }
      for (Value& value : tableau[r]) {
        if (value == kUnset) value = kOwn | r;
      }
    }
  }
  for (std::uint32_t r = 0; r < rows; ++r) {
    for (AttributeId c : problem.schemas[r]) {
      if (tableau[r][c] != 0) return "projection not all a";
    }
    if (std::all_of(tableau[r].begin(), tableau[r].end(),
                    [](Value v) { return v == 0; })) {
      return "a row is all a";
    }
  }
  // Every dependency: rows in order of their values on its left side, and
  // those that agree there agree on its right.
  std::vector<std::uint32_t> order(rows);
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    IdSpan left = problem.dependencies.left(d);
    auto on_left = [&](std::uint32_t x, std::uint32_t y) {
      for (AttributeId c : left) {
        if (tableau[x][c] != tableau[y][c]) {
          return tableau[x][c] < tableau[y][c];
        }
      }
      return false;
    };
    for (std::uint32_t r = 0; r < rows; ++r) order[r] = r;
    std::sort(order.begin(), order.end(), on_left);
    for (std::size_t k = 1; k < rows; ++k) {
      const std::uint32_t x = order[k - 1];
      const std::uint32_t y = order[k];
      if (on_left(x, y)) continue;
      for (AttributeId c : problem.dependencies.right(d)) {
        if (tableau[x][c] != tableau[y][c]) {
          return "tableau breaks a dependency";
        }
      }
    }
  }
  return "";
}

std::string check_binary(const LosslessProblem& problem,
                         const LosslessFacts& facts) {
  const bool binary = problem.schemas.size() == 2 && facts.unheld.empty();
  if (facts.has_binary_test != binary) return "binary test present";
  if (!binary) return "";
  IdSpan first = problem.schemas[0];
  IdSpan second = problem.schemas[1];
  IdList common;
  std::set_intersection(first.begin(), first.end(), second.begin(),
                        second.end(), std::back_inserter(common));
  if (facts.binary.common != common) return "binary test: shared names";
  const std::vector<bool> in = under_dependencies(problem).close(common);
  IdList closure;
  for (AttributeId c = 0; c < problem.name_count; ++c) {
    if (in[c]) closure.push_back(c);
  }
  if (facts.binary.closure != closure) return "binary test: closure";
  auto covered = [&in](IdSpan schema, IdSpan other) {
    for (AttributeId c : schema) {
      if (!has(other, c) && !in[c]) return false;
    }
    return true;
  };
  const int covers = covered(first, second)   ? 1
                     : covered(second, first) ? 2
                                              : 0;
  if (facts.binary.covers != covers) return "binary test: what it covers";
  if ((covers != 0) != facts.lossless) return "binary test disagrees";
  return "";
}

std::string check_answer(const LosslessProblem& problem,
                         const LosslessFacts& facts) {
  std::vector<bool> held(problem.name_count, false);
  for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
    for (AttributeId c : problem.schemas[i]) held[c] = true;
  }
  IdList unheld;
  for (AttributeId c = 0; c < problem.name_count; ++c) {
    if (!held[c]) unheld.push_back(c);
  }
  if (facts.unheld != unheld) return "unheld names";
  if (!unheld.empty() || problem.schemas.size() == 0) {
    return facts.lossless ? "lossless without every name held" : "";
  }
  if (facts.lossless) {
    if (facts.row >= problem.schemas.size()) return "row";
    if (!facts.steps.empty() && !facts.row_steps.empty()) {
      return "steps of two kinds";
    }
    if (!facts.row_steps.empty()) return check_rule_steps(problem, facts);
    return check_pair_steps(problem, facts);
  }
  switch (facts.proof) {
    case LossyProof::kClosures: {
      if (facts.lacking.size() != problem.schemas.size()) return "lacking";
      const Closer closer = under_dependencies(problem);
      for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
        if (facts.lacking[i] >= problem.name_count ||
            closer.close(problem.schemas[i])[facts.lacking[i]]) {
          return "a closure holds the name it is said to lack";
        }
      }
      return "";
    }
    case LossyProof::kCells:
    case LossyProof::kClosureRows:
      return check_final_tableau(problem, facts);
    case LossyProof::kNone:
      break;
  }
  return "lossy without a proof";
}

// The bounds of a check that is affordable: a run on a 4 MB input stays
// within twice its chase's time, and a dense tableau within 4 MiB.
constexpr std::uint64_t kCheckWorkPerId = 16;
constexpr std::uint64_t kCheckWorkFloor = std::uint64_t{1} << 22;
constexpr std::uint64_t kCheckCells = std::uint64_t{1} << 19;

std::uint64_t facts_ids(const LosslessFacts& facts) {
  return facts.steps.size() + facts.row_steps.size() + facts.lacking.size() +
         facts.cell_column.size() + facts.unheld.size() +
         facts.gains.id_count() + facts.gains.size() + facts.shared.id_count() +
         facts.shared.size();
}

}  // namespace

bool chase_check_affordable(const LosslessProblem& problem,
                            const LosslessFacts& facts) {
  const std::uint64_t rows = problem.schemas.size();
  const std::uint64_t columns = problem.name_count;
  // A closure costs the dependencies' ids and a mark per name.
  const std::uint64_t closure =
      problem.dependencies.id_count() + problem.dependencies.size() + columns;
  const std::uint64_t ids =
      problem.schemas.id_count() + closure + rows + facts_ids(facts);
  const std::uint64_t budget = kCheckWorkPerId * ids + kCheckWorkFloor;
  std::uint64_t work = ids;
  if (facts.lossless) {
    if (!facts.row_steps.empty()) {
      // Only a step whose columns its row's sub-schema lacks needs a
      // closure; the rest are seen on the sub-schema.
      std::uint64_t closed = 1;
      for (const RowStep& step : facts.row_steps) {
        if (step.dependency >= problem.dependencies.size() ||
            step.row >= rows) {
          return true;  // malformed: the check fails at once
        }
        work += problem.dependencies.left(step.dependency).size() + 1;
        if (!seen_on_schema(problem, step)) ++closed;
      }
      work += closed * (closure + facts.row_steps.size());
    }
  } else if (facts.unheld.empty() && rows > 0) {
    switch (facts.proof) {
      case LossyProof::kClosures:
        work += rows * closure;
        break;
      case LossyProof::kCells:
      case LossyProof::kClosureRows: {
        if (rows * columns > kCheckCells) return false;
        // Each dependency sorts the rows on its left side.
        std::uint64_t log = 1;
        while ((std::uint64_t{1} << log) < rows) ++log;
        work +=
            rows * columns + rows * closure +
            rows * log *
                (problem.dependencies.id_count() + problem.dependencies.size());
        break;
      }
      case LossyProof::kNone:
        break;
    }
  }
  return work <= budget;
}

std::string check_chase(const LosslessProblem& problem,
                        const LosslessFacts& facts) {
  std::string failed = check_answer(problem, facts);
  if (failed.empty()) failed = check_binary(problem, facts);
  return failed;
}

}  // namespace tiskorumo
