// The textbook test written out for one dependency X -> Y: Z starts as X,
// and pass after pass every sub-schema R adds closure(Z ∩ R) ∩ R, until a
// pass adds nothing. The trace keeps the looks that added something, so
// that a student can check each with one closure.
#ifndef TISKORUMO_ANALYSIS_EXPLANATION_LOST_TRACE_H_
#define TISKORUMO_ANALYSIS_EXPLANATION_LOST_TRACE_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/closures/closure_cache.h"
#include "analysis/model/buckets.h"
#include "analysis/model/generations.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

struct TraceLook {
  std::size_t pass;          // from 1
  std::uint32_t schema;      // in the problem
  IdList start;              // Z ∩ R when looked at
  IdList closure_in_schema;  // closure(Z ∩ R) ∩ R
  IdList adds;               // what of it Z lacked
};

struct LostTrace {
  IdList left_closure;  // closure(X) under all the dependencies
  std::vector<TraceLook> looks;
  std::size_t passes = 0;  // the last of them added nothing
  IdList grown;            // the fixpoint Z, ascending
  // False when the trace would hold more than the ids it was allowed; it
  // is then empty.
  bool complete = false;
};

// Traces dependencies of one problem; the sub-schemas of each id are found
// once for all of them.
class Tracer {
 public:
  // problem and closures must outlive the tracer.
  Tracer(const Problem& problem, ClosureCache& closures);

  // The trace of dependency dep of the problem. A sub-schema is looked at
  // again only once Z ∩ R has grown, since an unchanged Z ∩ R adds nothing
  // new. Gives up, incomplete, once its looks hold more than id_limit ids
  // or the cache's visits pass visit_limit.
  LostTrace trace(std::uint32_t dep, std::size_t id_limit,
                  std::size_t visit_limit = SIZE_MAX);

 private:
  const Problem& problem_;  // fixed
  ClosureCache& closures_;  // growing
  const Buckets holders_;   // fixed: per id, the sub-schemas holding it
  Generations<> in_z_;      // scratch: per id
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_EXPLANATION_LOST_TRACE_H_
