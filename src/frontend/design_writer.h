// Writes the answers of --normal-forms, --keys, --cover and --synthesize:
// their lines after the verdicts, and their sections after the rest of
// the explanation.
#ifndef TISKORUMO_FRONTEND_DESIGN_WRITER_H_
#define TISKORUMO_FRONTEND_DESIGN_WRITER_H_

#include <ostream>

#include "analysis/design/design.h"
#include "analysis/model/input.h"

namespace tiskorumo {

// The lines of each answer given, in this order: the normal forms, the
// keys, the cover, the syntheses. Every line ends with CR LF; they are
// handed over in blocks of 64 KiB.
void write_design_lines(std::ostream& out, const Input& input,
                        const DesignAnswers& answers);

// The explanation's sections for the same answers, each after an empty
// line; unless all, long lists are cut short.
void write_design_explanation(std::ostream& out, const Input& input,
                              const DesignAnswers& answers, bool all);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_DESIGN_WRITER_H_
