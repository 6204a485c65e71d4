#include "analysis/preservation.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/attribute_ids.h"
#include "analysis/attribute_sets.h"
#include "analysis/closure_engine.h"
#include "analysis/components.h"

// The grown set z of a dependency is the least set that holds its left side
// and is closed under "add closure(z ∩ r) ∩ r" for every sub-schema r. Any
// order of steps that reaches that fixpoint gives the same set, so the work
// is ordered for speed:
// - a dependency whose right side lies in its left side needs no search, and
//   the others are searched on integer ids (see attribute_ids.h);
// - a dependency lying within one sub-schema is preserved outright;
// - every dependency shown preserved holds in the grown sets of the others,
//   so it is applied to z directly, and so is what a single id grows to
//   under those dependencies (memoized per id);
// - a sub-schema is looked at again only when z ∩ r has grown, and a search
//   stops as soon as z holds the right side;
// - closure(z ∩ r) is taken on components of ids that determine each other
//   (see components.h) and stops once it holds all of r.

namespace tiskorumo {

namespace {

struct Search {
  std::vector<IdList> schemas;  // on the ids that matter; none empty
  // The sub-schemas holding each id.
  std::vector<std::vector<std::uint32_t>> schemas_of;
  ClosureIndex all;    // every dependency that can add something
  ClosureIndex known;  // the dependencies shown preserved so far
  std::vector<std::uint32_t> component;  // per id
  ClosureIndex condensed;                // all, on components
  std::vector<IdList> schema_components;
  IdList base;        // closure of the empty set, within some sub-schema
  ClosureRun grown;   // z, closed under known
  ClosureRun closed;  // closure(z ∩ r) under condensed, on components
  // Per id, what it grows to alone under known as it was when computed:
  // a part of every grown set that holds the id, since known only grows.
  // Empty until computed, as it then holds at least the id.
  std::vector<IdList> implied;
  // Work and memory that the memo may take, so that it never costs more
  // than a constant times the input.
  std::size_t implied_budget = 0;
  std::size_t implied_spent = 0;
  // Per sub-schema, valid while stamp matches the current search: how many
  // ids of z it holds, that count when it was last looked at, and whether
  // it waits in the queue.
  std::vector<std::uint32_t> stamp;
  std::vector<std::uint32_t> in_z;
  std::vector<std::uint32_t> looked_at;
  std::vector<char> queued;
  std::vector<std::uint32_t> queue;
  std::uint32_t current = 0;
};

bool within_one_schema(const Search& search, std::uint32_t dep) {
  const IdSpan sides[] = {left_ids(search.all, dep),
                          right_ids(search.all, dep)};
  // Only the sub-schemas of its rarest id can hold the whole dependency.
  AttributeId rarest = sides[1].front();
  for (IdSpan side : sides) {
    for (AttributeId id : side) {
      if (search.schemas_of[id].size() < search.schemas_of[rarest].size()) {
        rarest = id;
      }
    }
  }
  auto holds = [](const IdList& schema, IdSpan side) {
    return std::all_of(side.begin(), side.end(), [&](AttributeId id) {
      return std::binary_search(schema.begin(), schema.end(), id);
    });
  };
  for (std::uint32_t r : search.schemas_of[rarest]) {
    const IdList& schema = search.schemas[r];
    if (holds(schema, sides[0]) && holds(schema, sides[1])) return true;
  }
  return false;
}

void touch(Search& search, std::uint32_t r) {
  if (search.stamp[r] != search.current) {
    search.stamp[r] = search.current;
    search.in_z[r] = 0;
    search.looked_at[r] = UINT32_MAX;
    search.queued[r] = 0;
  }
}

// Counts the ids that joined z since *cursor into their sub-schemas and
// queues those sub-schemas.
void note_joined(Search& search, std::size_t* cursor) {
  const IdList& members = search.grown.members;
  for (; *cursor < members.size(); ++*cursor) {
    for (std::uint32_t r : search.schemas_of[members[*cursor]]) {
      touch(search, r);
      ++search.in_z[r];
      if (!search.queued[r]) {
        search.queued[r] = 1;
        search.queue.push_back(r);
      }
    }
  }
}

void next_search(Search& search) {
  if (++search.current == 0) {
    std::fill(search.stamp.begin(), search.stamp.end(), 0);
    search.current = 1;
  }
  search.queue.clear();
}

void memoize_implied(Search& search, IdSpan ids) {
  for (AttributeId id : ids) {
    if (!search.implied[id].empty() ||
        search.implied_spent > search.implied_budget) {
      continue;
    }
    start_run(search.known, search.grown, {});
    add_to_run(search.grown, id);
    propagate(search.known, search.grown);
    search.implied[id] = search.grown.members;
    search.implied_spent += search.grown.visits + search.grown.members.size();
  }
}

// Whether the grown set of dependency dep holds its right side. *searched
// tells whether it took sub-schemas to decide, rather than known alone.
bool grows_to_right_side(Search& search, std::uint32_t dep, bool* searched) {
  *searched = false;
  const IdSpan left = left_ids(search.all, dep);
  memoize_implied(search, left);
  next_search(search);
  start_run(search.known, search.grown, right_ids(search.all, dep));
  for (AttributeId id : left) add_to_run(search.grown, id);
  for (AttributeId id : search.base) add_to_run(search.grown, id);
  if (propagate(search.known, search.grown)) return true;

  *searched = true;
  std::size_t cursor = 0;
  note_joined(search, &cursor);
  for (std::size_t head = 0; head < search.queue.size(); ++head) {
    std::uint32_t r = search.queue[head];
    search.queued[r] = 0;
    if (search.in_z[r] == search.looked_at[r]) continue;
    const IdList& schema = search.schemas[r];
    start_run(search.condensed, search.closed, search.schema_components[r]);
    for (AttributeId id : schema) {
      if (in_run(search.grown, id)) {
        add_to_run(search.closed, search.component[id]);
      }
    }
    propagate(search.condensed, search.closed);
    std::uint32_t gained = 0;
    for (AttributeId id : schema) {
      if (in_run(search.closed, search.component[id])) {
        add_to_run(search.grown, id);
        ++gained;
      }
    }
    search.looked_at[r] = gained;
    if (propagate(search.known, search.grown)) return true;
    note_joined(search, &cursor);
  }
  return false;
}

}  // namespace

bool procedure(const Decomposition& decomposition,
               const DependencyList& dependencies) {
  // Dependencies whose right side lies in their left side hold in every
  // grown set and never add to a closure; only the others are indexed.
  std::vector<const Dependency*> open;
  for (const Dependency& d : dependencies) {
    if (!Subset(d.right, d.left)) open.push_back(&d);
  }
  if (open.empty()) return true;

  AttributeIds ids;
  for (const Dependency* d : open) {
    count_names(ids, d->left);
    count_names(ids, d->right);
  }
  assign_ids(ids);
  const std::size_t universe = ids.name_of_id.size();

  // The open dependencies, in list order, are the dependencies of all.
  Search search;
  search.all = make_closure_index(universe);
  search.known = make_closure_index(universe);
  for (const Dependency* d : open) {
    add_dependency(search.all, to_ids(ids, d->left), to_ids(ids, d->right));
  }
  const auto count = static_cast<std::uint32_t>(open.size());
  open.clear();
  open.shrink_to_fit();

  // Names that no open dependency mentions never join a grown set, so the
  // sub-schemas keep only the others.
  search.schemas_of.resize(universe);
  for (const AttributeList& schema : decomposition) {
    IdList schema_ids = to_ids(ids, schema);
    if (schema_ids.empty()) continue;
    auto r = static_cast<std::uint32_t>(search.schemas.size());
    for (AttributeId id : schema_ids) search.schemas_of[id].push_back(r);
    search.schemas.push_back(std::move(schema_ids));
  }
  const std::size_t schema_count = search.schemas.size();
  search.stamp.assign(schema_count, 0);
  search.in_z.assign(schema_count, 0);
  search.looked_at.assign(schema_count, 0);
  search.queued.assign(schema_count, 0);
  search.implied.resize(universe);
  search.grown.implied = &search.implied;
  search.implied_budget = 64 * (search.all.left_ids.size() +
                                search.all.right_ids.size() + universe);

  search.component = unit_components(search.all);
  search.condensed = condense(search.all, search.component);
  search.schema_components.reserve(schema_count);
  for (const IdList& schema : search.schemas) {
    search.schema_components.push_back(components_of(schema, search.component));
  }

  // A sub-schema whose intersection with z is empty adds closure(∅) ∩ r;
  // that part is the same for every search and is added up front.
  start_run(search.condensed, search.closed, {});
  propagate(search.condensed, search.closed);
  for (AttributeId id = 0; id < universe; ++id) {
    if (!search.schemas_of[id].empty() &&
        in_run(search.closed, search.component[id])) {
      search.base.push_back(id);
    }
  }

  std::vector<char> settled(count, 0);
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    if (within_one_schema(search, dep)) {
      add_dependency(search.known, left_ids(search.all, dep),
                     right_ids(search.all, dep));
      settled[dep] = 1;
    }
  }
  for (std::uint32_t dep = 0; dep < count; ++dep) {
    if (settled[dep]) continue;
    bool searched = false;
    if (!grows_to_right_side(search, dep, &searched)) return false;
    // One that known alone gives adds nothing to known.
    if (searched) {
      add_dependency(search.known, left_ids(search.all, dep),
                     right_ids(search.all, dep));
    }
  }
  return true;
}

}  // namespace tiskorumo
