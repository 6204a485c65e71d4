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
  // Every sub-schema is looked at in the first pass.
  std::set<std::uint32_t> now;
  std::set<std::uint32_t> next;
  const auto schema_count = static_cast<std::uint32_t>(problem_.schemas.size());
  for (std::uint32_t r = 0; r < schema_count; ++r) now.insert(now.end(), r);
  std::size_t ids = 0;
  trace.passes = 1;
  while (!now.empty()) {
    const std::uint32_t r = *now.begin();
    now.erase(now.begin());
    const IdSpan schema = problem_.schemas[r];
    TraceLook look{trace.passes, r, {}, {}, {}};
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
        // R itself adds nothing more from what it just added.
        for (std::uint32_t holder : holders_[id]) {
          if (holder != r) (holder > r ? now : next).insert(holder);
        }
      }
      trace.looks.push_back(std::move(look));
    }
    if (now.empty() && !next.empty()) {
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
