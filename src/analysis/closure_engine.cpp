#include "analysis/closure_engine.h"

#include <algorithm>

namespace tiskorumo {

namespace {

void set_bit(std::vector<std::uint64_t>& bits, AttributeId id) {
  bits[id >> 6] |= std::uint64_t{1} << (id & 63);
}

void clear_bit(std::vector<std::uint64_t>& bits, AttributeId id) {
  bits[id >> 6] &= ~(std::uint64_t{1} << (id & 63));
}

void fire(const ClosureIndex& index, ClosureRun& run, std::uint32_t dep) {
  for (std::uint32_t k = index.right_begin[dep]; k < index.right_begin[dep + 1];
       ++k) {
    add_to_run(run, index.right_ids[k]);
  }
}

// Takes a fresh stamp; on wrap-around every stored stamp is cleared, so that
// none can match by accident.
void next_stamp(ClosureIndex& index, ClosureRun& run) {
  if (++index.last_stamp == 0) {
    std::fill(index.scan_stamp.begin(), index.scan_stamp.end(), 0);
    index.last_stamp = 1;
  }
  run.stamp = index.last_stamp;
}

}  // namespace

ClosureIndex make_closure_index(std::size_t universe) {
  ClosureIndex index;
  index.universe = universe;
  index.watches.resize(universe);
  return index;
}

void add_dependency(ClosureIndex& index, IdSpan left, IdSpan right) {
  auto dep = static_cast<std::uint32_t>(index.left_begin.size() - 1);
  index.left_ids.insert(index.left_ids.end(), left.begin(), left.end());
  index.left_begin.push_back(static_cast<std::uint32_t>(index.left_ids.size()));
  index.right_ids.insert(index.right_ids.end(), right.begin(), right.end());
  index.right_begin.push_back(
      static_cast<std::uint32_t>(index.right_ids.size()));
  index.scan_position.push_back(0);
  index.scan_stamp.push_back(0);
  if (left.empty()) {
    index.unconditional.push_back(dep);
  } else {
    index.watches[left.front()].push_back(dep);
  }
}

void start_run(ClosureIndex& index, ClosureRun& run, IdSpan target) {
  const std::size_t words = (index.universe + 63) / 64;
  if (run.in_set.size() != words) {
    run.in_set.assign(words, 0);
    run.in_target.assign(words, 0);
    run.members.clear();
    run.target.clear();
  }
  // Clearing only what the last run set keeps small runs over a large
  // universe cheap.
  for (AttributeId id : run.members) clear_bit(run.in_set, id);
  for (AttributeId id : run.target) clear_bit(run.in_target, id);
  run.members.clear();
  run.processed = 0;
  run.target.assign(target.begin(), target.end());
  for (AttributeId id : target) set_bit(run.in_target, id);
  run.missing = target.size();
  run.visits = 0;
  next_stamp(index, run);
  for (std::uint32_t dep : index.unconditional) fire(index, run, dep);
}

void add_to_run(ClosureRun& run, AttributeId id) {
  if (in_run(run, id)) return;
  set_bit(run.in_set, id);
  run.members.push_back(id);
  if ((run.in_target[id >> 6] >> (id & 63)) & 1) --run.missing;
}

bool propagate(ClosureIndex& index, ClosureRun& run) {
  const bool has_target = !run.target.empty();
  while (run.processed < run.members.size()) {
    if (has_target && run.missing == 0) return true;
    AttributeId joined = run.members[run.processed++];
    if (run.implied != nullptr) {
      for (AttributeId id : (*run.implied)[joined]) add_to_run(run, id);
      if (has_target && run.missing == 0) return true;
    }
    std::vector<std::uint32_t>& watching = index.watches[joined];
    run.visits += watching.size();
    for (std::size_t w = 0; w < watching.size();) {
      std::uint32_t dep = watching[w];
      std::uint32_t begin = index.left_begin[dep];
      std::uint32_t length = index.left_begin[dep + 1] - begin;
      std::uint32_t& position = index.scan_position[dep];
      if (index.scan_stamp[dep] != run.stamp) {
        index.scan_stamp[dep] = run.stamp;
        position = 0;
      }
      // Left ids before position are in the set already: the set only
      // grows during a run, so each dependency's scan is linear per run.
      while (position < length &&
             in_run(run, index.left_ids[begin + position])) {
        ++position;
      }
      if (position == length) {
        fire(index, run, dep);
        ++w;
        if (has_target && run.missing == 0) return true;
        continue;
      }
      AttributeId next = index.left_ids[begin + position];
      index.watches[next].push_back(dep);
      watching[w] = watching.back();
      watching.pop_back();
    }
  }
  return run.missing == 0;
}

}  // namespace tiskorumo
