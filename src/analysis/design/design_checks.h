// Independent checks of the witnesses that the keys, normal forms, cover
// and syntheses come with. Each uses a plain closure of its own (every
// dependency tried in every pass until a pass adds nothing) and shares
// nothing with the searches, so that a fault there cannot hide a fault
// here. Values in, a result out: "" when the claim holds, else the claim
// that fails. The test and fuzz builds assert them on every answer.
#ifndef TISKORUMO_ANALYSIS_DESIGN_DESIGN_CHECKS_H_
#define TISKORUMO_ANALYSIS_DESIGN_DESIGN_CHECKS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/design/minimal_cover.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// Per id, whether closure(start) under the problem's dependencies holds it.
std::vector<bool> closure_marks(const Problem& problem, IdSpan start);

// key's closure holds every name of target, and each name of key left out
// loses one; key lies within target.
std::string check_key(const Problem& problem, IdSpan target, IdSpan key);

// left -> right violates BCNF in schema: left lies in it, right is a name
// of it outside left that closure(left) holds, and closure(left) lacks a
// name of it.
std::string check_violation(const Problem& problem, IdSpan schema, IdSpan left,
                            AttributeId right);

// right lies in none of keys; left is a proper part of part_of when that
// is not empty.
std::string check_non_prime(const std::vector<IdList>& keys, AttributeId right,
                            IdSpan left, IdSpan part_of);

// The cover: each entry follows from the dependencies, its left side within
// its dependency's and its right name on that one's right; no left name is
// extraneous and no entry redundant; every dependency of the problem and
// every dropped part follows from the entries.
std::string check_cover(const Problem& problem, const MinimalCover& cover);

// The decomposition of every name into schemas: whether each dependency is
// preserved, by the textbook test of passes, against lost (ascending
// dependency numbers claimed lost); and whether the chase makes a row all
// distinguished, against lossless.
std::string check_decomposition(const Problem& problem,
                                const std::vector<IdList>& schemas,
                                const std::vector<std::uint32_t>& lost,
                                bool lossless);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DESIGN_DESIGN_CHECKS_H_
