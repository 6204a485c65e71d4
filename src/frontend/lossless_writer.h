// Writes the section that --explain adds with --lossless, as a textbook
// shows the chase while the tableau fits the width: the tableau at the
// start, the steps that make a row all a, each with its dependency, the
// rows it equates and the symbols it replaces, and the tableau after them;
// or the tableau the chase ends with; or the closures that no row can
// become all a beyond. Wider, the same facts in words. For two
// sub-schemas, the textbook test too.
#ifndef TISKORUMO_FRONTEND_LOSSLESS_WRITER_H_
#define TISKORUMO_FRONTEND_LOSSLESS_WRITER_H_

#include <cstddef>
#include <ostream>

#include "analysis/lossless/lossless_join.h"
#include "analysis/model/input.h"

namespace tiskorumo {

// The room a bounded explanation keeps for this section.
inline constexpr std::size_t kLosslessRoom = std::size_t{64} << 10;

// Writes the section for facts, decided with LosslessDetail::kFacts on the
// problem of input. Unless all, long lists of steps, rows and names are
// cut short, with a line that says how many were left out, and what the
// lists write stays within limit bytes. Every line ends with CR LF.
void write_lossless_explanation(std::ostream& out, const Input& input,
                                const LosslessProblem& problem,
                                const LosslessFacts& facts, bool all,
                                std::size_t limit);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_LOSSLESS_WRITER_H_
