/*
 * Replays merges on a union-find whose nodes each stand for a column and a symbol; steps go in
 * chase order, as each relies on the names earlier ones left.
 */
#include "analysis/lossless/chase_replay.h"

#include <algorithm>
#include <cassert>

namespace tiskorumo {

std::uint32_t PairReplay::value(std::uint32_t row, AttributeId column) {
  return name_[find(node(row, column))];
}

void PairReplay::apply(const ChaseStep& step) {
  const std::uint32_t x = find(node(step.rows[0], step.column));
  const std::uint32_t y = find(node(step.rows[1], step.column));
  assert(name_[x] == step.kept || name_[y] == step.kept);
  // The root that bears the kept name stays root, so no name is rewritten; if both rows already
  // share a root, the link changes nothing.
  if (name_[x] == step.kept) {
    parent_[y] = x;
  } else {
    parent_[x] = y;
  }
}

// Nodes are made when first met, so a replay costs what its steps touch
// rather than rows times columns.
std::uint32_t PairReplay::node(std::uint32_t row, AttributeId column) {
  IdSpan schema = problem_.schemas[row];
  // Rows 3 and 5 that both lack column 2 get two nodes, while rows whose sub-schema holds it share
  // one.
  const std::uint32_t symbol =
      std::binary_search(schema.begin(), schema.end(), column) ? kDistinguished
                                                               : row;
  const std::uint64_t key = (std::uint64_t{column} << 32) | symbol;
  auto [it, added] =
      nodes_.try_emplace(key, static_cast<std::uint32_t>(parent_.size()));
  if (added) {
    parent_.push_back(it->second);
    name_.push_back(symbol);
  }
  return it->second;
}

std::uint32_t PairReplay::find(std::uint32_t n) {
  while (parent_[n] != n) n = parent_[n] = parent_[parent_[n]];
  return n;
}

}  // namespace tiskorumo
