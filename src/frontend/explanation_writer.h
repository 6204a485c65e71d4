// Writes the explanation that --explain adds after the verdict: how the
// dependencies that lie in no single sub-schema are preserved, every lost
// dependency with two rows that prove it lost, a repair, and notes on the
// input.
#ifndef TISKORUMO_FRONTEND_EXPLANATION_WRITER_H_
#define TISKORUMO_FRONTEND_EXPLANATION_WRITER_H_

#include <cstddef>
#include <ostream>
#include <string>
#include <string_view>

#include "analysis/explanation.h"
#include "analysis/input.h"
#include "analysis/problem.h"
#include "frontend/input_reader.h"

namespace tiskorumo {

// A name as the explanation shows it: as written, or in double quotes with
// escapes when it is empty, begins or ends with a blank, or holds control
// bytes or quotes.
std::string shown_name(std::string_view name);

// Writes an empty line and the explanation of input, whose problem is
// problem; lines_after counts the lines after the dependency block that
// were not read. Every line ends with CR LF.
void write_explanation(std::ostream& out, const Input& input,
                       const Problem& problem, const Explanation& explanation,
                       LinesAfter lines_after);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_EXPLANATION_WRITER_H_
