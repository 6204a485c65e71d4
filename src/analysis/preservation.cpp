#include "analysis/preservation.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "analysis/attribute_ids.h"
#include "analysis/attribute_sets.h"
#include "analysis/closure_engine.h"

// The grown set z of a dependency is the least set that holds its left side
// and is closed under "add closure(z ∩ r) ∩ r" for every sub-schema r. Any
// order of steps that reaches that fixpoint gives the same set, so the work
// is ordered for speed:
// - a dependency whose right side lies in its left side needs no search, and
//   the others are searched on integer ids (see attribute_ids.h);
// - a dependency lying within one sub-schema is preserved outright;
// - every dependency shown preserved holds in the grown sets of the others,
//   so it is applied to z directly;
// - a sub-schema is looked at again only when z ∩ r has grown, and a search
//   stops as soon as z holds the right side.

namespace tiskorumo {

namespace {

struct Test {
  IdList left;
  IdList right;
};

struct Search {
  std::vector<IdList> schemas;  // on the ids that matter; none empty
  // The sub-schemas holding each id.
  std::vector<std::vector<std::uint32_t>> schemas_of;
  ClosureIndex all;    // every dependency that can add something
  ClosureIndex known;  // the dependencies shown preserved so far
  IdList base;         // closure of the empty set, within some sub-schema
  ClosureRun grown;    // z, closed under known
  ClosureRun closed;   // closure(z ∩ r) under all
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

bool within_one_schema(const Search& search, const Test& test) {
  IdList ids = test.left;
  ids.insert(ids.end(), test.right.begin(), test.right.end());
  std::uint32_t rarest = ids.front();
  for (AttributeId id : ids) {
    if (search.schemas_of[id].size() < search.schemas_of[rarest].size()) {
      rarest = id;
    }
  }
  for (std::uint32_t r : search.schemas_of[rarest]) {
    const IdList& schema = search.schemas[r];
    bool all_in = true;
    for (AttributeId id : ids) {
      if (!std::binary_search(schema.begin(), schema.end(), id)) {
        all_in = false;
        break;
      }
    }
    if (all_in) return true;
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

// Whether the grown set of test holds its right side.
bool grows_to_right_side(Search& search, const Test& test) {
  next_search(search);
  start_run(search.known, search.grown, test.right);
  for (AttributeId id : test.left) add_to_run(search.grown, id);
  for (AttributeId id : search.base) add_to_run(search.grown, id);
  if (propagate(search.known, search.grown)) return true;

  std::size_t cursor = 0;
  note_joined(search, &cursor);
  for (std::size_t head = 0; head < search.queue.size(); ++head) {
    std::uint32_t r = search.queue[head];
    search.queued[r] = 0;
    if (search.in_z[r] == search.looked_at[r]) continue;
    const IdList& schema = search.schemas[r];
    start_run(search.all, search.closed, schema);
    for (AttributeId id : schema) {
      if (in_run(search.grown, id)) add_to_run(search.closed, id);
    }
    propagate(search.all, search.closed);
    std::uint32_t gained = 0;
    for (AttributeId id : schema) {
      if (in_run(search.closed, id)) {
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

  std::vector<Test> tests;
  tests.reserve(open.size());
  Search search;
  search.all = make_closure_index(universe);
  search.known = make_closure_index(universe);
  for (const Dependency* d : open) {
    tests.push_back(Test{to_ids(ids, d->left), to_ids(ids, d->right)});
    add_dependency(search.all, tests.back().left, tests.back().right);
  }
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

  // A sub-schema whose intersection with z is empty adds closure(∅) ∩ r;
  // that part is the same for every search and is added up front.
  start_run(search.all, search.closed, {});
  propagate(search.all, search.closed);
  for (AttributeId id : search.closed.members) {
    if (!search.schemas_of[id].empty()) search.base.push_back(id);
  }

  std::vector<char> settled(tests.size(), 0);
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (within_one_schema(search, tests[i])) {
      add_dependency(search.known, tests[i].left, tests[i].right);
      settled[i] = 1;
    }
  }
  for (std::size_t i = 0; i < tests.size(); ++i) {
    if (settled[i]) continue;
    if (!grows_to_right_side(search, tests[i])) return false;
    add_dependency(search.known, tests[i].left, tests[i].right);
  }
  return true;
}

}  // namespace tiskorumo
