// The claims of a lossless-join decision, checked against the literal
// chase: for the randomized comparison and the differential fuzz target.
#ifndef TISKORUMO_TESTS_LOSSLESS_CHECKS_H_
#define TISKORUMO_TESTS_LOSSLESS_CHECKS_H_

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "analysis/lossless_join.h"
#include "reference_model.h"

namespace tiskorumo {

namespace lossless_checks {

inline std::string symbol(std::uint32_t code) {
  return code == kDistinguished ? "a" : "b" + std::to_string(code);
}

inline bool all_a(const std::vector<std::string>& row) {
  return std::all_of(row.begin(), row.end(),
                     [](const std::string& v) { return v == "a"; });
}

// Whether every two rows that agree on d's left side agree on its right.
inline bool satisfies(const ReferenceTableau& t, const Dependency& d) {
  auto column = [&t](const std::string& name) {
    return static_cast<std::size_t>(
        std::lower_bound(t.names.begin(), t.names.end(), name) -
        t.names.begin());
  };
  for (const auto& first : t.rows) {
    for (const auto& second : t.rows) {
      bool agree = true;
      for (const std::string& n : d.left) {
        agree = agree && first[column(n)] == second[column(n)];
      }
      for (const std::string& n : d.right) {
        if (agree && first[column(n)] != second[column(n)]) return false;
      }
    }
  }
  return true;
}

}  // namespace lossless_checks

// Checks every claim of facts, decided with LosslessDetail::kFacts on the
// problem of the lists, against the literal chase; returns the first claim
// that fails, or "".
inline std::string check_lossless(const Decomposition& decomposition,
                                  const DependencyList& dependencies,
                                  const LosslessProblem& problem,
                                  const LosslessFacts& facts) {
  using namespace lossless_checks;
  const ReferenceTableau reference =
      reference_chase(decomposition, dependencies);
  if (facts.lossless != reference.lossless) return "verdict";
  if (problem.name_of_id !=
      std::vector<std::string_view>(reference.names.begin(),
                                    reference.names.end())) {
    return "names";
  }
  IdList unheld;
  for (AttributeId id = 0; id < reference.names.size(); ++id) {
    bool held = false;
    for (const AttributeList& r : decomposition) {
      held =
          held || std::find(r.begin(), r.end(), reference.names[id]) != r.end();
    }
    if (!held) unheld.push_back(id);
  }
  if (facts.unheld != unheld) return "unheld names";
  std::vector<const Dependency*> input_dependencies;
  for (const Dependency& d : dependencies) input_dependencies.push_back(&d);

  // The tableau as it starts, each row a in its sub-schema's columns.
  ReferenceTableau t;
  t.names = reference.names;
  std::size_t i = 0;
  for (const AttributeList& r : decomposition) {
    std::vector<std::string> row;
    for (const std::string& name : t.names) {
      row.push_back(std::find(r.begin(), r.end(), name) != r.end()
                        ? "a"
                        : symbol(static_cast<std::uint32_t>(i)));
    }
    t.rows.push_back(row);
    ++i;
  }
  if (facts.lossless) {
    if (facts.row >= t.rows.size()) return "row";
    for (const ChaseStep& step : facts.steps) {
      const Dependency& d =
          *input_dependencies[problem.dependency_origin[step.dependency]];
      auto& first = t.rows[step.rows[0]];
      auto& second = t.rows[step.rows[1]];
      for (const std::string& name : d.left) {
        const auto c = static_cast<std::size_t>(
            std::lower_bound(t.names.begin(), t.names.end(), name) -
            t.names.begin());
        if (first[c] != second[c]) return "step rows do not agree";
      }
      const std::string& column = t.names[step.column];
      if (std::find(d.right.begin(), d.right.end(), column) == d.right.end()) {
        return "step column not on the right side";
      }
      const std::string kept = symbol(step.kept);
      const std::string replaced = symbol(step.replaced);
      const std::string& v1 = first[step.column];
      const std::string& v2 = second[step.column];
      if (!((v1 == kept && v2 == replaced) || (v1 == replaced && v2 == kept)) ||
          kept == replaced || replaced == "a" ||
          (kept != "a" && step.kept > step.replaced)) {
        return "step symbols";
      }
      for (auto& row : t.rows) {
        if (row[step.column] == replaced) row[step.column] = kept;
      }
    }
    if (!all_a(t.rows[facts.row])) return "steps do not make the row all a";
  } else {
    // The instance of the facts: a, a value per class, or the row's own.
    if (facts.row_begin.size() != t.rows.size() + 1) return "tableau rows";
    for (std::size_t r = 0; r < t.rows.size(); ++r) {
      for (auto& value : t.rows[r]) value = "own" + std::to_string(r);
      for (std::size_t k = facts.row_begin[r]; k < facts.row_begin[r + 1];
           ++k) {
        const std::uint32_t cls = facts.cell_class[k];
        t.rows[r][facts.cell_column[k]] =
            cls == 0 ? "a" : "c" + std::to_string(cls);
      }
    }
    i = 0;
    for (const AttributeList& r : decomposition) {
      // Each row projected on its own sub-schema is all a, so the join of
      // the projections holds the tuple of all a.
      for (const std::string& name : r) {
        const auto c = static_cast<std::size_t>(
            std::lower_bound(t.names.begin(), t.names.end(), name) -
            t.names.begin());
        if (t.rows[i][c] != "a") return "projection not all a";
      }
      if (all_a(t.rows[i])) return "a row is all a";
      ++i;
    }
    for (const Dependency& d : dependencies) {
      if (!satisfies(t, d)) return "instance breaks a dependency";
    }
    // The chase's result is unique up to the names of the symbols.
    for (std::size_t c = 0; c < t.names.size(); ++c) {
      for (std::size_t r1 = 0; r1 < t.rows.size(); ++r1) {
        for (std::size_t r2 = 0; r2 < t.rows.size(); ++r2) {
          if ((t.rows[r1][c] == t.rows[r2][c]) !=
                  (reference.rows[r1][c] == reference.rows[r2][c]) ||
              (t.rows[r1][c] == "a") != (reference.rows[r1][c] == "a")) {
            return "tableau differs from the literal chase";
          }
        }
      }
    }
  }
  const bool binary = decomposition.size() == 2 && unheld.empty();
  if (facts.has_binary_test != binary) return "binary test present";
  if (binary) {
    const AttributeList& r1 = decomposition.front();
    const AttributeList& r2 = decomposition.back();
    AttributeList common = Intersection(r1, r2);
    AttributeList names;
    for (AttributeId id : facts.binary.common) {
      names.emplace_back(problem.name_of_id[id]);
    }
    common.unique();
    if (names != common) return "binary test: intersection";
    // As sets: the closure counts each name once here.
    DependencyList as_sets = dependencies;
    for (Dependency& d : as_sets) {
      d.left.unique();
      d.right.unique();
    }
    AttributeList closure = reference_closure(common, as_sets);
    names.clear();
    for (AttributeId id : facts.binary.closure) {
      names.emplace_back(problem.name_of_id[id]);
    }
    if (names != closure) return "binary test: closure";
    if ((facts.binary.covers != 0) != facts.lossless) {
      return "binary test disagrees with the chase";
    }
  }
  return "";
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_LOSSLESS_CHECKS_H_
