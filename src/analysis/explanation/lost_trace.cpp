#include "analysis/explanation/lost_trace.h"

#include <algorithm>
#include <set>

namespace tiskorumo {

Tracer::Tracer(const Problem& problem, ClosureCache& closures)
    : problem_(problem),
      closures_(closures),
      holders_(holders_by_id(problem.schemas, problem.universe())),
      in_z_(problem.universe()) {}

LostTrace Tracer::trace(std::uint32_t dep, std::size_t id_limit,
                        std::size_t visit_limit) {
  const IdSpan left = problem_.dependencies.left(dep);
  LostTrace trace;
  {
    IdSpan all = closures_.closure(left);
    trace.left_closure.assign(all.begin(), all.end());
  }
  in_z_.clear_all();
  trace.grown.assign(left.begin(), left.end());
  for (AttributeId id : left) in_z_.mark(id);
  // Looks of this pass still to come, and of the next: a sub-schema whose
  // Z ∩ R grows is looked at again in this pass if it comes later in it.
  // Every sub-schema is looked at in the first pass, in order: its looks
  // to come are those from first on, and no set holds them.
  const auto schema_count = static_cast<std::uint32_t>(problem_.schemas.size());
  std::uint32_t first = 0;
  std::set<std::uint32_t> now;
  std::set<std::uint32_t> next;
  std::size_t ids = 0;
  trace.passes = 1;
  TraceLook look;  // scratch until it adds something
  for (;;) {
    std::uint32_t r = first;
    if (first < schema_count) {
      ++first;
    } else if (!now.empty()) {
      r = *now.begin();
      now.erase(now.begin());
    } else {
      break;
    }
    const IdSpan schema = problem_.schemas[r];
    look.pass = trace.passes;
    look.schema = r;
    look.start.clear();
    look.adds.clear();
    for (AttributeId id : schema) {
      if (in_z_.marked(id)) look.start.push_back(id);
    }
    // closure(X) holds every closure(Z ∩ R), and bounds the look.
    look.closure_in_schema =
        closures_.closure_within(look.start, schema, trace.left_closure);
    for (AttributeId id : look.closure_in_schema) {
      if (!in_z_.marked(id)) look.adds.push_back(id);
    }
    if (!look.adds.empty()) {
      ids +=
          look.start.size() + look.closure_in_schema.size() + look.adds.size();
      if (ids > id_limit || closures_.visits() > visit_limit) {
        return LostTrace{};
      }
      for (AttributeId id : look.adds) {
        in_z_.mark(id);
        trace.grown.push_back(id);
        // R itself adds nothing more from what it just added; in the first
        // pass every later sub-schema is still to come.
        for (std::uint32_t holder : holders_[id]) {
          if (holder < r) {
            next.insert(holder);
          } else if (holder > r && first >= schema_count) {
            now.insert(holder);
          }
        }
      }
      trace.looks.push_back(look);
    }
    if (first >= schema_count && now.empty() && !next.empty()) {
      now.swap(next);
      ++trace.passes;
    }
  }
  // The pass after the last that added something adds nothing.
  if (!trace.looks.empty() && trace.looks.back().pass == trace.passes) {
    ++trace.passes;
  }
  std::sort(trace.grown.begin(), trace.grown.end());
  trace.complete = true;
  return trace;
}

}  // namespace tiskorumo
