// The two rows that prove a dependency lost, over every name of the input:
// row 1 is 0 in every column, row 2 agrees with it exactly on the grown
// set and is 1 elsewhere.
#ifndef TISKORUMO_FRONTEND_LOST_ROWS_H_
#define TISKORUMO_FRONTEND_LOST_ROWS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "analysis/closures/closure_cache.h"
#include "analysis/model/ids.h"
#include "analysis/model/problem.h"
#include "frontend/input_notes.h"

namespace tiskorumo {

// The rows' columns: every distinct name of the input, in byte order;
// problem is the input's.
std::vector<std::string_view> row_columns(const InputNotes& notes,
                                          const Problem& problem);

// Per column, whether row 2 is 1 there: its name is not in grown, an
// ascending set of problem's ids.
void second_row(const Problem& problem, IdSpan grown,
                std::span<const std::string_view> columns,
                std::vector<bool>& ones);

// Where a dependency side repeats a name, the test counts each copy as a
// name of its own, and rows over names can show a dependency lost only
// where it is lost with each name counted once as well: where the grown
// set's names, grown again by the test with every list taken as a set,
// still lack part of its right side. Those names are what the rows agree
// on; they depend on the grown set alone.
class NameRows {
 public:
  enum class Answer {
    kGrown,     // the grown set's names: the rows as without copies
    kFurther,   // more names than the grown set's, in agreed
    kNone,      // no two rows can show it
    kUndecided  // the work allowed ran out first
  };
  struct Rows {
    Answer answer = Answer::kNone;
    IdList agreed;  // the first copies' ids, ascending
  };

  // problem must hold names.
  explicit NameRows(const Problem& problem);

  // The rows for the lost dependency whose right side is right and whose
  // grown set, number g of the explanation's, is grown; the growing gives
  // up once the work done passes visit_limit rules looked at.
  Rows rows(std::uint32_t g, IdSpan grown, IdSpan right,
            std::size_t visit_limit = SIZE_MAX);
  // Rules looked at so far.
  std::size_t visits() const { return closures_ ? closures_->visits() : 0; }

 private:
  // The ids' first copies, ascending and each once.
  IdList first_copies(IdSpan ids) const;

  std::vector<AttributeId> first_copy_;  // fixed: per id
  Problem as_sets_;  // fixed: every list with each name once
  std::optional<ClosureCache> closures_;           // growing, over as_sets_
  std::vector<std::optional<IdList>> grown_by_g_;  // growing: per g, or none
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_LOST_ROWS_H_
