/*
 * Tests claimed keys, violations, covers and decompositions by computing closures to a fixed point
 * and comparing. A claim about a problem's own dependencies goes through closure_marks; one about
 * a cover's entries, or a decomposition, goes through closure_under, which takes its rules as
 * plain pairs. Sets are marks indexed by id, so ids must be below the universe. Each check returns
 * at the first claim that fails, and later tests may rely on earlier ones having passed.
 */
#include "analysis/design/design_checks.h"

#include <algorithm>

#include "analysis/closures/plain_closure.h"

namespace tiskorumo {

namespace {

// True for no ids, so a rule with an empty left side applies at once.
bool holds_all(const std::vector<bool>& set, IdSpan ids) {
  return std::all_of(ids.begin(), ids.end(),
                     [&set](AttributeId id) { return set[id]; });
}

bool has(IdSpan ids, AttributeId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Leaves out the name at position k, not the id k; k must be below the size.
IdList without(IdSpan ids, std::size_t k) {
  IdList rest(ids.begin(), ids.end());
  rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(k));
  return rest;
}

// The closure under rules given as (left, right) pairs.
std::vector<bool> closure_under(
    std::size_t universe, const std::vector<std::pair<IdList, IdList>>& rules,
    IdSpan start) {
  std::vector<bool> set(universe, false);
  for (AttributeId id : start) set[id] = true;
  // Names added in a pass count for later rules of the same pass. From {0}, the rules 0 -> 1, 1 ->
  // 2 take one pass and a second that adds nothing; in the other order they take three. Every pass
  // but the last adds a name, so the loop ends.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [left, right] : rules) {
      if (!holds_all(set, left)) continue;
      for (AttributeId id : right) {
        // Must come before the mark is set, or growth would never be seen and the loop would stop
        // after one pass.
        grew = grew || !set[id];
        set[id] = true;
      }
    }
  }
  return set;
}

std::vector<std::pair<IdList, IdList>> rules_of(const Problem& problem) {
  std::vector<std::pair<IdList, IdList>> rules;
  const RuleSides& deps = problem.dependencies;
  for (std::uint32_t d = 0; d < deps.size(); ++d) {
    rules.emplace_back(IdList(deps.left(d).begin(), deps.left(d).end()),
                       IdList(deps.right(d).begin(), deps.right(d).end()));
  }
  return rules;
}

}  // namespace

std::vector<bool> closure_marks(const Problem& problem, IdSpan start) {
  std::vector<bool> marks(problem.universe(), false);
  for (AttributeId id : plain_closure(problem, start)) marks[id] = true;
  return marks;
}

std::string check_key(const Problem& problem, IdSpan target, IdSpan key) {
  for (AttributeId id : key) {
    if (!has(target, id)) return "key outside its set";
  }
  if (!holds_all(closure_marks(problem, key), target)) {
    return "key does not determine its set";
  }
  // Leaving out one name at a time is enough: a smaller set never has a larger closure, so if any
  // proper part were a superkey, one of these would be too. With 0 -> 1, the key {0, 1} of {0, 1}
  // fails, as {0} alone closes to both.
  for (std::size_t k = 0; k < key.size(); ++k) {
    if (holds_all(closure_marks(problem, without(key, k)), target)) {
      return "key is not least";
    }
  }
  return "";
}

std::string check_violation(const Problem& problem, IdSpan schema, IdSpan left,
                            AttributeId right) {
  for (AttributeId id : left) {
    if (!has(schema, id)) return "violation's left side outside the schema";
  }
  if (!has(schema, right) || has(left, right)) {
    return "violation's right name not a further name of the schema";
  }
  const std::vector<bool> closed = closure_marks(problem, left);
  if (!closed[right]) return "violation does not follow";
  // Only the schema's names matter here; left may well fail to determine names outside it.
  if (holds_all(closed, schema)) return "violation's left side is a superkey";
  return "";
}

std::string check_non_prime(const std::vector<IdList>& keys, AttributeId right,
                            IdSpan left, IdSpan part_of) {
  for (const IdList& key : keys) {
    if (has(key, right)) return "right name is prime";
  }
  if (part_of.empty()) return "";
  // A smaller size, together with the membership test below, makes left a proper part, given that
  // part_of names each id once.
  if (left.size() >= part_of.size()) return "left side not a proper part";
  for (AttributeId id : left) {
    if (!has(part_of, id)) return "left side not part of the key";
  }
  return "";
}

std::string check_cover(const Problem& problem, const MinimalCover& cover) {
  const std::size_t universe = problem.universe();
  const RuleSides& deps = problem.dependencies;
  std::vector<std::pair<IdList, IdList>> entries;
  for (const CoverEntry& entry : cover.entries) {
    entries.emplace_back(entry.left, IdList{entry.right});
  }
  for (std::size_t e = 0; e < cover.entries.size(); ++e) {
    const CoverEntry& entry = cover.entries[e];
    // Comes first, since the number is used to index the dependencies below.
    if (entry.dependency >= deps.size()) return "entry of no dependency";
    for (AttributeId id : entry.left) {
      if (!has(deps.left(entry.dependency), id)) {
        return "entry's left side outside its dependency's";
      }
    }
    if (!has(deps.right(entry.dependency), entry.right)) {
      return "entry's right name not its dependency's";
    }
    if (!closure_marks(problem, entry.left)[entry.right]) {
      return "entry does not follow from the dependencies";
    }
    // The closure is taken under all the entries, this one included. With {0, 1} -> 2 and 0 -> 1,
    // leaving out 1 still reaches 2 from {0}, so 1 is extraneous.
    for (std::size_t k = 0; k < entry.left.size(); ++k) {
      if (closure_under(universe, entries,
                        without(entry.left, k))[entry.right]) {
        return "extraneous left name";
      }
    }
    // Here the entry itself must be absent, or it would always prove itself. With 0 -> 1, 1 -> 2
    // and 0 -> 2, the last follows from the others and is redundant.
    auto others = entries;
    others.erase(others.begin() + static_cast<std::ptrdiff_t>(e));
    if (closure_under(universe, others, entry.left)[entry.right]) {
      return "redundant entry";
    }
  }
  // The other direction: the entries were shown to follow from the dependencies, and now the
  // dependencies must follow from the entries, so the two are equivalent.
  for (std::uint32_t d = 0; d < deps.size(); ++d) {
    if (!holds_all(closure_under(universe, entries, deps.left(d)),
                   deps.right(d))) {
      return "a dependency does not follow from the cover";
    }
  }
  for (const CoverDrop& drop : cover.dropped) {
    if (!closure_under(universe, entries,
                       deps.left(drop.dependency))[drop.right]) {
      return "a dropped part does not follow from the cover";
    }
  }
  return "";
}

std::string check_decomposition(const Problem& problem,
                                const std::vector<IdList>& schemas,
                                const std::vector<std::uint32_t>& lost,
                                bool lossless) {
  const std::size_t universe = problem.universe();
  const RuleSides& deps = problem.dependencies;
  const auto rules = rules_of(problem);
  std::vector<std::uint32_t> found_lost;
  for (std::uint32_t d = 0; d < deps.size(); ++d) {
    // z grows from the left side by what each schema can derive alone. With 0 -> 1, 1 -> 2, 0 -> 2
    // and schemas {0, 1}, {1, 2}, the test of 0 -> 2 starts at {0}, gains 1 in the first schema
    // and 2 in the second, so it is preserved.
    std::vector<bool> z(universe, false);
    for (AttributeId id : deps.left(d)) z[id] = true;
    for (bool grew = true; grew;) {
      grew = false;
      for (const IdList& r : schemas) {
        IdList part;
        for (AttributeId id : r) {
          if (z[id]) part.push_back(id);
        }
        const std::vector<bool> c = closure_under(universe, rules, part);
        // The closure runs under all the dependencies, but only names of this schema are kept;
        // taking the rest would let a dependency pass that no schema can enforce.
        for (AttributeId id : r) {
          grew = grew || (c[id] && !z[id]);
          z[id] = z[id] || c[id];
        }
      }
    }
    if (!holds_all(z, deps.right(d))) found_lost.push_back(d);
  }
  // found_lost ascends by construction, so lost must ascend too.
  if (found_lost != lost) return "lost dependencies";
  // The chase: cells are the row their symbol began in, or universe for
  // the distinguished symbol.
  const std::size_t a = schemas.size();
  // The distinguished symbol is a, the number of schemas, which is above every row number.
  std::vector<std::vector<std::size_t>> rows;
  for (std::size_t i = 0; i < schemas.size(); ++i) {
    std::vector<std::size_t> row(universe, i);
    for (AttributeId id : schemas[i]) row[id] = a;
    rows.push_back(std::move(row));
  }
  for (bool changed = true; changed;) {
    changed = false;
    for (const auto& [left, right] : rules) {
      for (std::size_t i = 0; i < rows.size(); ++i) {
        for (std::size_t j = i + 1; j < rows.size(); ++j) {
          // An empty left side matches every pair of rows.
          if (!std::all_of(left.begin(), left.end(), [&](AttributeId c) {
                return rows[i][c] == rows[j][c];
              })) {
            continue;
          }
          for (AttributeId c : right) {
            if (rows[i][c] == rows[j][c]) continue;
            // The larger symbol wins, so a distinguished one is never replaced. With schemas {0,
            // 1}, {1, 2} and 1 -> 2, the rows 2 2 0 and 1 2 2 agree on column 1; column 2 turns 0
            // into 2, and the first row is all distinguished.
            const std::size_t kept = std::max(rows[i][c], rows[j][c]);
            const std::size_t gone = std::min(rows[i][c], rows[j][c]);
            // The symbol is renamed throughout the column, as other rows may share it. Each
            // renaming leaves the column one symbol fewer, so the chase ends.
            for (auto& row : rows) {
              if (row[c] == gone) row[c] = kept;
            }
            changed = true;
          }
        }
      }
    }
  }
  const bool joined =
      std::any_of(rows.begin(), rows.end(), [&](const auto& row) {
        return std::all_of(row.begin(), row.end(),
                           [a](std::size_t v) { return v == a; });
      });
  if (joined != lossless) return "lossless join";
  return "";
}

}  // namespace tiskorumo
