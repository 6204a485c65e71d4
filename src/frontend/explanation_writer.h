// Writes the explanation that --explain adds after the verdict: a summary,
// every lost dependency with its closure, the test's passes and two rows
// that prove it lost, a repair, notes on the input, and how the
// dependencies that lie in no single sub-schema are preserved.
#ifndef TISKORUMO_FRONTEND_EXPLANATION_WRITER_H_
#define TISKORUMO_FRONTEND_EXPLANATION_WRITER_H_

#include <cstddef>
#include <ostream>

#include "analysis/explanation/explanation.h"
#include "frontend/explained_input.h"

namespace tiskorumo {

// What explanation gathers for level, of an input of input_bytes.
ExplainLimits limits_for(ExplainLevel level, std::size_t input_bytes);

// The most bytes a bounded explanation of an input of input_bytes takes.
std::size_t bounded_size(std::size_t input_bytes);

// Writes an empty line and the explanation of explained.input at
// explained.level. Every line ends with CR LF. A bounded explanation keeps
// room_after of its bound for a section that follows it. Returns the bytes
// written.
std::size_t write_explanation(std::ostream& out,
                              const ExplainedInput& explained,
                              std::size_t room_after = 0);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_EXPLANATION_WRITER_H_
