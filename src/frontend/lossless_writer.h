// Writes the section that --explain adds with --lossless: the steps of the
// chase that make a row all a, or the tableau the chase ends with, and for
// two sub-schemas the textbook test.
#ifndef TISKORUMO_FRONTEND_LOSSLESS_WRITER_H_
#define TISKORUMO_FRONTEND_LOSSLESS_WRITER_H_

#include <ostream>

#include "analysis/input.h"
#include "analysis/lossless_join.h"

namespace tiskorumo {

// Writes the section for facts, decided with LosslessDetail::kFacts on the
// problem of input. Unless all, long lists of steps, rows and names are
// cut short, with a line that says how many were left out. Every line ends
// with CR LF.
void write_lossless_explanation(std::ostream& out, const Input& input,
                                const LosslessProblem& problem,
                                const LosslessFacts& facts, bool all);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_LOSSLESS_WRITER_H_
