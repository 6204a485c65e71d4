/*
 * Builds decompositions as lists of ascending id lists, then wraps such lists as problems for the
 * other analyses. The synthesis groups the cover's entries by left side and adds the caller's key
 * if no group is a superkey; the BCNF route splits the full schema in place until each piece
 * passes or the budget ends. Both finish by dropping schemas that lie inside others. They share
 * the caller's closures, whose last run is what holds() and reached() answer about, so each
 * closure is read before the next is taken.
 */
#include "analysis/design/synthesis.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <numeric>
#include <utility>

namespace tiskorumo {

namespace {

// The schemas inside no other (of equal ones, the first), in order; for
// each left out, its index and the first kept one that holds it.
struct Outermost {
  std::vector<std::uint32_t> kept;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> inside;
};

Outermost outermost(const std::vector<IdList>& schemas) {
  // std::includes needs both lists ascending, so every caller has to keep its schemas sorted.
  auto within = [&](std::size_t i, std::size_t j) {
    const IdList& a = schemas[i];
    const IdList& b = schemas[j];
    return a.size() <= b.size() &&
           std::includes(b.begin(), b.end(), a.begin(), a.end());
  };
  Outermost result;
  std::vector<std::uint32_t> kept_as(schemas.size(), UINT32_MAX);
  for (std::size_t i = 0; i < schemas.size(); ++i) {
    bool inner = false;
    for (std::size_t j = 0; j < schemas.size() && !inner; ++j) {
      // Equal schemas lie within each other, so the lower index wins: of two copies at 0 and 1,
      // only 1 is inner. Without the tie-break both would vanish.
      inner = j != i && within(i, j) && (schemas[i] != schemas[j] || j < i);
    }
    if (!inner) {
      kept_as[i] = static_cast<std::uint32_t>(result.kept.size());
      result.kept.push_back(static_cast<std::uint32_t>(i));
    }
  }
  // A second pass, because the holder may come later in the input than the schema it holds. The k
  // stored is a position in kept, not in schemas.
  for (std::size_t i = 0; i < schemas.size(); ++i) {
    if (kept_as[i] != UINT32_MAX) continue;
    for (std::uint32_t k = 0; k < result.kept.size(); ++k) {
      if (within(i, result.kept[k])) {
        result.inside.emplace_back(static_cast<std::uint32_t>(i), k);
        break;
      }
    }
  }
  return result;
}

}  // namespace

Synthesis synthesize_third_normal_form(BoundedClosures& closures,
                                       const MinimalCover& cover, IdSpan key) {
  const Problem& problem = closures.problem();
  closures.start_question(SIZE_MAX);
  std::vector<IdList> schemas;
  std::vector<std::vector<std::uint32_t>> entries;
  std::map<IdList, std::size_t> by_left;
  for (std::uint32_t e = 0; e < cover.entries.size(); ++e) {
    const CoverEntry& entry = cover.entries[e];
    // For a left side seen before, emplace changes nothing and it points at the first group's
    // index.
    auto [it, added] = by_left.emplace(entry.left, schemas.size());
    if (added) {
      schemas.push_back(entry.left);
      entries.emplace_back();
    }
    IdList& schema = schemas[it->second];
    // Inserting in place keeps the schema ascending: left {0, 3} with rights 5 and 1 becomes {0,
    // 3, 5}, then {0, 1, 3, 5}.
    schema.insert(std::upper_bound(schema.begin(), schema.end(), entry.right),
                  entry.right);
    entries[it->second].push_back(e);
  }
  std::vector<AttributeId> all(problem.universe());
  std::iota(all.begin(), all.end(), 0u);
  Synthesis synthesis;
  // A schema holds a key exactly when its closure reaches every name. An empty cover makes no
  // schemas, so the key is then added.
  const bool holds_key =
      std::any_of(schemas.begin(), schemas.end(), [&](const IdList& schema) {
        return closures.close(schema, all) && closures.reached();
      });
  if (!holds_key) {
    schemas.emplace_back(key.begin(), key.end());
    entries.emplace_back();
    synthesis.key_added = true;
  }
  const Outermost outer = outermost(schemas);
  for (std::uint32_t i : outer.kept) {
    synthesis.schemas.push_back(schemas[i]);
    synthesis.entries.push_back(std::move(entries[i]));
  }
  for (const auto& [i, holder] : outer.inside) {
    synthesis.inside.push_back(schemas[i]);
    synthesis.inside_of.push_back(holder);
  }
  return synthesis;
}

BcnfDecomposition decompose_boyce_codd(SchemaJudge& judge, std::size_t budget) {
  BoundedClosures& closures = judge.key_finder().closures();
  const Problem& problem = closures.problem();
  closures.start_question(budget);
  BcnfDecomposition result;
  std::vector<IdList> schemas(1, IdList(problem.universe()));
  std::iota(schemas[0].begin(), schemas[0].end(), 0u);
  result.complete = true;
  // i moves on only past a schema shown in BCNF; after a split the same index is judged again.
  // This ends because both parts are smaller: closed lacks some name, as left is no superkey, and
  // rest lacks right.
  for (std::size_t i = 0; i < schemas.size();) {
    SchemaForm form;
    // This call starts no question of its own, so all schemas draw on the one budget set above.
    const std::optional<bool> bcnf = judge.boyce_codd(schemas[i], form);
    if (!bcnf) {
      result.complete = false;
      break;
    }
    if (*bcnf) {
      ++i;
      continue;
    }
    // The judge's last run may have been for another set, so left's closure is taken anew before
    // holds() is asked.
    if (!closures.close(form.left, {})) {
      result.complete = false;
      break;
    }
    // rest begins as left, so the two parts share exactly left. With schema {0, 1, 2, 3} and
    // closure({2}) = {2, 3}, closed is {2, 3} and rest {2, 0, 1}, which the sort below puts in
    // order.
    BcnfSplit split{schemas[i], form.left, form.right, {}, form.left};
    for (AttributeId id : schemas[i]) {
      if (closures.holds(id)) {
        split.closed.push_back(id);
      } else {
        split.rest.push_back(id);
      }
    }
    std::sort(split.rest.begin(), split.rest.end());
    schemas[i] = split.closed;
    schemas.insert(schemas.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                   split.rest);
    result.splits.push_back(std::move(split));
  }
  // Also reached when the budget ran out: the schemas not decided on are still returned, so the
  // join stays lossless.
  for (std::uint32_t i : outermost(schemas).kept) {
    result.schemas.push_back(std::move(schemas[i]));
  }
  result.work = closures.spent();
  return result;
}

Problem with_schemas(const Problem& problem,
                     const std::vector<IdList>& schemas) {
  Problem result;
  result.id_count = problem.id_count;
  result.name_of_id = problem.name_of_id;
  result.dependencies = problem.dependencies;
  result.dependency_origin = problem.dependency_origin;
  for (std::size_t i = 0; i < schemas.size(); ++i) {
    // Skipped schemas leave gaps in the origins: {0, 1}, {}, {2} gives 0, 2.
    if (schemas[i].empty()) continue;
    result.schemas.add(schemas[i]);
    result.schema_origin.push_back(static_cast<std::uint32_t>(i));
  }
  return result;
}

LosslessProblem relation_of(const Problem& problem,
                            const std::vector<IdList>& schemas) {
  LosslessProblem relation;
  relation.name_count = problem.id_count;
  relation.name_of_id = problem.name_of_id;
  // Empty schemas are kept here, unlike in with_schemas, so positions match the list given.
  for (const IdList& schema : schemas) relation.schemas.add(schema);
  relation.dependencies = problem.dependencies;
  relation.dependency_origin = problem.dependency_origin;
  return relation;
}

}  // namespace tiskorumo
