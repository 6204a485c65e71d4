#include "analysis/closure.h"

#include <algorithm>

#include "analysis/attribute_ids.h"
#include "analysis/closure_engine.h"

namespace tiskorumo {

AttributeList closure(const AttributeList& x,
                      const DependencyList& dependencies) {
  AttributeIds ids;
  count_names(ids, x);
  for (const Dependency& d : dependencies) {
    count_names(ids, d.left);
    count_names(ids, d.right);
  }
  assign_ids(ids);

  ClosureIndex index = make_closure_index(ids.name_of_id.size());
  for (const Dependency& d : dependencies) {
    add_dependency(index, to_ids(ids, d.left), to_ids(ids, d.right));
  }
  ClosureRun run;
  start_run(index, run, {});
  for (AttributeId id : to_ids(ids, x)) add_to_run(run, id);
  propagate(index, run);

  IdList members = run.members;
  std::sort(members.begin(), members.end());
  return to_names(ids, members);
}

}  // namespace tiskorumo
