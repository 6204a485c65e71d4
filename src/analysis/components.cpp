#include "analysis/components.h"

#include <algorithm>

namespace tiskorumo {

namespace {

constexpr std::uint32_t kUnvisited = UINT32_MAX;

}  // namespace

std::vector<std::uint32_t> unit_components(const ClosureIndex& index) {
  const std::size_t n = index.universe;
  // The edges, grouped by their tail.
  std::vector<std::uint32_t> edge_begin(n + 1, 0);
  const auto deps = static_cast<std::uint32_t>(index.left_begin.size() - 1);
  for (std::uint32_t dep = 0; dep < deps; ++dep) {
    IdSpan left = left_ids(index, dep);
    if (left.size() == 1) {
      edge_begin[left[0] + 1] +=
          static_cast<std::uint32_t>(right_ids(index, dep).size());
    }
  }
  for (std::size_t v = 0; v < n; ++v) edge_begin[v + 1] += edge_begin[v];
  std::vector<AttributeId> heads(edge_begin[n]);
  std::vector<std::uint32_t> fill(edge_begin.begin(), edge_begin.end() - 1);
  for (std::uint32_t dep = 0; dep < deps; ++dep) {
    IdSpan left = left_ids(index, dep);
    if (left.size() != 1) continue;
    for (AttributeId head : right_ids(index, dep)) {
      heads[fill[left[0]]++] = head;
    }
  }

  // Tarjan's algorithm with an explicit stack, so that a chain of a million
  // ids does not run out of call stack.
  std::vector<std::uint32_t> order(n, kUnvisited);
  std::vector<std::uint32_t> low(n, 0);
  std::vector<std::uint32_t> component(n, kUnvisited);
  std::vector<AttributeId> open;  // visited, component not yet known
  struct Frame {
    AttributeId v;
    std::uint32_t next_edge;
  };
  std::vector<Frame> frames;
  std::uint32_t visited = 0;
  std::uint32_t components = 0;
  for (AttributeId root = 0; root < n; ++root) {
    if (order[root] != kUnvisited) continue;
    frames.push_back({root, edge_begin[root]});
    order[root] = low[root] = visited++;
    open.push_back(root);
    while (!frames.empty()) {
      Frame& frame = frames.back();
      const AttributeId v = frame.v;
      if (frame.next_edge < edge_begin[v + 1]) {
        AttributeId w = heads[frame.next_edge++];
        if (order[w] == kUnvisited) {
          order[w] = low[w] = visited++;
          open.push_back(w);
          frames.push_back({w, edge_begin[w]});
        } else if (component[w] == kUnvisited) {
          low[v] = std::min(low[v], order[w]);
        }
        continue;
      }
      if (low[v] == order[v]) {
        AttributeId w = kUnvisited;
        do {
          w = open.back();
          open.pop_back();
          component[w] = components;
        } while (w != v);
        ++components;
      }
      frames.pop_back();
      if (!frames.empty()) {
        AttributeId parent = frames.back().v;
        low[parent] = std::min(low[parent], low[v]);
      }
    }
  }
  return component;
}

IdList components_of(IdSpan ids, const std::vector<std::uint32_t>& component) {
  IdList result;
  result.reserve(ids.size());
  for (AttributeId id : ids) result.push_back(component[id]);
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
  return result;
}

ClosureIndex condense(const ClosureIndex& index,
                      const std::vector<std::uint32_t>& component) {
  std::uint32_t count = 0;
  for (std::uint32_t c : component) count = std::max(count, c + 1);
  ClosureIndex condensed = make_closure_index(count);
  const auto deps = static_cast<std::uint32_t>(index.left_begin.size() - 1);
  IdList right;
  for (std::uint32_t dep = 0; dep < deps; ++dep) {
    IdList left = components_of(left_ids(index, dep), component);
    IdList all_right = components_of(right_ids(index, dep), component);
    right.clear();
    std::set_difference(all_right.begin(), all_right.end(), left.begin(),
                        left.end(), std::back_inserter(right));
    if (!right.empty()) add_dependency(condensed, left, right);
  }
  return condensed;
}

}  // namespace tiskorumo
