// Decompositions a teacher can hand out: Bernstein's 3NF synthesis from a
// minimal cover, and a lossless BCNF decomposition by repeated splitting.
#ifndef TISKORUMO_ANALYSIS_DESIGN_SYNTHESIS_H_
#define TISKORUMO_ANALYSIS_DESIGN_SYNTHESIS_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/closures/bounded_closure.h"
#include "analysis/design/minimal_cover.h"
#include "analysis/design/normal_forms.h"
#include "analysis/lossless/lossless_join.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// Bernstein's synthesis: a sub-schema X ∪ {A, ...} for each left side X of
// the cover, in the cover's order; a key of the relation (every name)
// added when none of them holds one; any sub-schema inside another left
// out. Dependency-preserving, lossless, and each sub-schema in 3NF.
struct Synthesis {
  std::vector<IdList> schemas;  // ascending ids each
  // Per sub-schema, the cover's entries that made it; none for the key.
  std::vector<std::vector<std::uint32_t>> entries;
  bool key_added = false;
  // The sub-schemas left out, each with the one it lies in.
  std::vector<IdList> inside;
  std::vector<std::uint32_t> inside_of;  // into schemas
};

// key is a key of the relation, used when no sub-schema holds one; the
// closures (of problem) tell which do, unbounded.
Synthesis synthesize_third_normal_form(BoundedClosures& closures,
                                       const MinimalCover& cover, IdSpan key);

// A split of the BCNF decomposition: schema, in which left -> right
// violates BCNF, into the part left's closure holds and left with the
// rest.
struct BcnfSplit {
  IdList schema;
  IdList left;
  AttributeId right;
  IdList closed;  // closure(left) ∩ schema
  IdList rest;    // left ∪ (schema ∖ closure(left))
};

struct BcnfDecomposition {
  std::vector<IdList> schemas;
  std::vector<BcnfSplit> splits;  // in the order made
  // Whether every sub-schema was shown in BCNF within the budget; if not,
  // those from the first not decided on were not split further.
  bool complete = false;
  std::size_t work = 0;
};

// Splits every name's schema on a violation of BCNF, over and over, within
// budget; the join stays lossless, as each split's left side determines
// one part. Sub-schemas inside others are left out at the end.
BcnfDecomposition decompose_boyce_codd(SchemaJudge& judge, std::size_t budget);

// The problem with these sub-schemas (ascending ids each) instead of its
// own: the empty ones left out, schema_origin their indices.
Problem with_schemas(const Problem& problem,
                     const std::vector<IdList>& schemas);

// The chase's problem of a set problem's ids and these sub-schemas.
LosslessProblem relation_of(const Problem& problem,
                            const std::vector<IdList>& schemas);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DESIGN_SYNTHESIS_H_
