// The two rows that prove a dependency lost, over every name of the input:
// row 1 is 0 in every column, row 2 agrees with it exactly on the grown
// set and is 1 elsewhere.
#ifndef TISKORUMO_FRONTEND_LOST_ROWS_H_
#define TISKORUMO_FRONTEND_LOST_ROWS_H_

#include <span>
#include <string_view>
#include <vector>

#include "analysis/ids.h"
#include "analysis/problem.h"
#include "frontend/input_notes.h"

namespace tiskorumo {

// The rows' columns: every distinct name of the input, in byte order.
std::vector<std::string_view> row_columns(const InputNotes& notes);

// Per column, whether row 2 is 1 there: its name is not in grown, an
// ascending set of problem's ids.
void second_row(const Problem& problem, IdSpan grown,
                std::span<const std::string_view> columns,
                std::vector<bool>& ones);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_LOST_ROWS_H_
