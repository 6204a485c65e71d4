// Attribute closure on integer ids: the dependencies are indexed once, and
// each run grows a set from its start ids until no dependency adds more, or
// until a target set is reached.
//
// Each dependency watches one id of its left side; it is looked at only when
// that id joins the set, and then either fires or moves its watch to a left
// id still outside the set. A run costs no more than the watch lists of the
// ids it adds, so repeated runs over a large index stay cheap.
#ifndef TISKORUMO_ANALYSIS_CLOSURE_ENGINE_H_
#define TISKORUMO_ANALYSIS_CLOSURE_ENGINE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/attribute_ids.h"

namespace tiskorumo {

using IdSpan = std::span<const AttributeId>;

struct ClosureIndex {
  std::size_t universe = 0;  // ids are below this
  // Dependency i has left ids left_ids[left_begin[i] .. left_begin[i + 1])
  // and likewise right ids.
  std::vector<std::uint32_t> left_begin{0};
  std::vector<AttributeId> left_ids;
  std::vector<std::uint32_t> right_begin{0};
  std::vector<AttributeId> right_ids;
  std::vector<std::vector<std::uint32_t>> watches;  // per id
  std::vector<std::uint32_t> unconditional;  // dependencies with no left ids
  // Per dependency: how many left ids are known in the set in the run
  // stamped scan_stamp. Every run on the index takes a fresh stamp.
  std::vector<std::uint32_t> scan_position;
  std::vector<std::uint32_t> scan_stamp;
  std::uint32_t last_stamp = 0;
};

// The state of one run: the set, and what is left to do.
struct ClosureRun {
  std::vector<std::uint64_t> in_set;     // bitset over the universe
  std::vector<AttributeId> members;      // in order of joining
  std::size_t processed = 0;             // members before this are done
  std::vector<std::uint64_t> in_target;  // bitset over the universe
  std::vector<AttributeId> target;
  std::size_t missing = 0;  // target ids not yet in the set
  std::uint32_t stamp = 0;  // taken from the index by start_run
  // When set: for some ids, ids known to follow from that id alone; they
  // join the set with it. Must hold only ids that the index's closure of
  // that id contains.
  const std::vector<IdList>* implied = nullptr;
  std::size_t visits = 0;  // dependencies looked at in this run
};

// An empty index over ids below universe.
ClosureIndex make_closure_index(std::size_t universe);

// Adds left -> right. Ids must be distinct within each side and below the
// universe.
void add_dependency(ClosureIndex& index, IdSpan left, IdSpan right);

// The sides of dependency dep, valid until the next add_dependency.
inline IdSpan left_ids(const ClosureIndex& index, std::uint32_t dep) {
  return IdSpan(index.left_ids)
      .subspan(index.left_begin[dep],
               index.left_begin[dep + 1] - index.left_begin[dep]);
}
inline IdSpan right_ids(const ClosureIndex& index, std::uint32_t dep) {
  return IdSpan(index.right_ids)
      .subspan(index.right_begin[dep],
               index.right_begin[dep + 1] - index.right_begin[dep]);
}

// Starts a run with an empty set and the given target (empty: no target),
// then fires the dependencies with no left ids. Call propagate to grow it.
// Runs on one index may follow each other but not interleave: a run moves
// the index's watches.
void start_run(ClosureIndex& index, ClosureRun& run, IdSpan target);

// Adds id to the set of the run, for propagate to take from.
void add_to_run(ClosureRun& run, AttributeId id);

// Grows the set until no dependency adds more or a non-empty target is
// reached. Returns whether the target lies in the set. The set is the
// closure unless a non-empty target stopped the run early.
bool propagate(ClosureIndex& index, ClosureRun& run);

inline bool in_run(const ClosureRun& run, AttributeId id) {
  return (run.in_set[id >> 6] >> (id & 63)) & 1;
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURE_ENGINE_H_
