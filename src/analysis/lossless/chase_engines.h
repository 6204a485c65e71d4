// The engines of the lossless-join test, each in a file of its own with an
// account of it at its top. decide_lossless (lossless_join.cpp) alone
// chooses among them; see lossless_join.h for the order.
#ifndef TISKORUMO_ANALYSIS_LOSSLESS_CHASE_ENGINES_H_
#define TISKORUMO_ANALYSIS_LOSSLESS_CHASE_ENGINES_H_

#include <cstddef>

#include "analysis/lossless/chase_parts.h"
#include "analysis/lossless/lossless_join.h"

namespace tiskorumo {
namespace chase {

// chase_masks.cpp: the verdict on a tableau of at most kMaskRows rows, each
// cell the mask of the rows of its class; the tableau must be small.
inline constexpr std::size_t kMaskRows = 64;
bool mask_chase(const LosslessProblem& problem);

// chase_verdict.cpp: the verdict on any tableau, on stored cells.
bool verdict_chase(const LosslessProblem& problem);

// chase_cells.cpp: the chase on stored cells, with its facts unless facts
// is null: the row and its steps, or the final tableau (kCells). Returns
// whether it is lossless; dense keeps a table of every cell.
bool cell_chase(const LosslessProblem& problem, bool dense,
                LosslessFacts* facts);

// chase_closures.cpp: the first sub-schema whose closure holds every name,
// or kNone. When none does and lacking is not null, it gets a name that
// each one's closure lacks.
std::uint32_t first_whole_closure(const LosslessProblem& problem,
                                  RowClosures& closures, IdList* lacking);
// The textbook test of a decomposition of two sub-schemas.
BinaryTest binary_test(const LosslessProblem& problem, RowClosures& closures);

// chase_distinguished.cpp: the chase of a alone. kLossless when a row
// becomes all a, kLossy when its final tableau, in which a is the only
// shared symbol, satisfies every dependency, and kUnsettled when the chase
// must share other symbols or ran past its budget. With facts, sets the row
// and its steps, or the gains of the final tableau (kClosureRows).
enum class Settled { kLossless, kLossy, kUnsettled };
// first, when not kNone, is a row to close first: one whose sub-schema's
// closure holds every name.
Settled distinguished_chase(const LosslessProblem& problem,
                            RowClosures& closures, const ChaseOptions& options,
                            std::uint32_t first, LosslessFacts* facts);

}  // namespace chase
}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LOSSLESS_CHASE_ENGINES_H_
