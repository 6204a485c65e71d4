// What the writers of the design answers (normal forms, keys, cover,
// syntheses) share: how they name the relation's names, sub-schemas and
// dependencies, and a closure written out with its steps.
#ifndef TISKORUMO_FRONTEND_DESIGN_TEXT_H_
#define TISKORUMO_FRONTEND_DESIGN_TEXT_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/closures/closure_cache.h"
#include "analysis/closures/closure_trace.h"
#include "analysis/design/design.h"
#include "analysis/model/input.h"
#include "frontend/name_display.h"
#include "frontend/text_layout.h"

namespace tiskorumo {

// How many items of each list a bounded explanation writes out in full;
// the rest are counted.
inline constexpr std::size_t kShownInFull = 50;

// How much of a section is written in full: unless all, its first
// kShownInFull items, while the section stays within what a bounded
// explanation of the input may take.
class SectionBound {
 public:
  SectionBound(const Lines& lines, const Input& input, bool all);
  // Whether the item after written ones may be written in full.
  bool room(std::size_t written) const {
    return all_ || (written < kShownInFull && lines_.bytes() < start_ + limit_);
  }

 private:
  const Lines& lines_;       // fixed
  const bool all_;           // fixed
  const std::size_t start_;  // fixed: the bytes before the section
  const std::size_t limit_;  // fixed
};

class DesignText {
 public:
  // input and answers must outlive this.
  DesignText(const Input& input, const DesignAnswers& answers);

  const Input& input() const { return input_; }
  const Problem& relation() const { return answers_.relation; }
  const DesignAnswers& answers() const { return answers_; }

  // Names as the explanation shows them, joined by commas; (none) for none.
  std::string names(IdSpan ids) const { return names_.text(ids); }
  // Names as the input writes them, joined by commas.
  std::string raw_names(IdSpan ids) const;
  // "line 2 (A,B,C)", the names left out when long.
  std::string schema_reference(std::size_t schema) const;
  // "A->B (line 4)" for a dependency of the relation, or "line 4" when its
  // text is long; by its input index with origin.
  std::string dependency_reference(std::uint32_t dependency) const;
  std::string origin_reference(std::size_t origin) const;
  std::size_t dependency_line(std::uint32_t dependency) const;

  // The closure of start (ascending ids) under all the dependencies.
  IdList closure(IdSpan start);
  // Adds the steps by which closure(start) reaches target, a line each:
  // "X -> Y  by D", each from names held already.
  void add_steps(Lines& lines, IdSpan start, IdSpan target,
                 const std::string& indent);

 private:
  const Input& input_;            // fixed
  const DesignAnswers& answers_;  // fixed
  const IdNames names_;           // fixed
  ClosureCache closures_;         // growing: closures kept
  ClosureTracer tracer_;          // scratch
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_DESIGN_TEXT_H_
