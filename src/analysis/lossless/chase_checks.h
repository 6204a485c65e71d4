// A check of a lossless-join answer from what its facts state, written
// apart from the chase and sharing nothing with it but the problem: it
// replays the steps on a fresh tableau, computes the closures it is told
// of, or builds the final tableau and tests every dependency on it.
#ifndef TISKORUMO_ANALYSIS_LOSSLESS_CHASE_CHECKS_H_
#define TISKORUMO_ANALYSIS_LOSSLESS_CHASE_CHECKS_H_

#include <string>

#include "analysis/lossless/lossless_join.h"

namespace tiskorumo {

// Checks facts, decided with LosslessDetail::kFacts on problem, and
// returns the first claim that fails, or "" when they prove their answer:
//   - lossless: the row is all a after the steps, each of which holds on
//     the tableau as the steps before it leave it;
//   - lossy: a name no sub-schema holds; no sub-schema; a name that each
//     sub-schema's closure lacks; or a final tableau that satisfies every
//     dependency, holds a wherever a row's sub-schema does, and has no
//     row all a;
//   - for two sub-schemas, the textbook test as stated and agreeing.
// Time and memory are those of the tableau it builds: for steps, the
// symbols they touch; for a final tableau, a value per cell.
std::string check_chase(const LosslessProblem& problem,
                        const LosslessFacts& facts);

// Whether check_chase on these facts keeps within the plain run's bounds:
// work of at most kCheckWorkPerId per id of the problem and its facts (and
// a floor for small inputs), and a final tableau of at most kCheckCells
// cells. Steps between two rows always are; the checks that close a
// sub-schema per step or per row, or build a final tableau, may not be.
bool chase_check_affordable(const LosslessProblem& problem,
                            const LosslessFacts& facts);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LOSSLESS_CHASE_CHECKS_H_
