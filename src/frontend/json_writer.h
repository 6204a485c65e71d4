// Writes the report as one JSON document instead of the text: the
// sub-schemas, every dependency with its status, the lost ones with their
// grown sets, missing names and two rows, the repair, the notes, and with
// --lossless the chase's proof or counterexample. Written as it is made,
// so a large input takes no more memory for it than a block of output.
#ifndef TISKORUMO_FRONTEND_JSON_WRITER_H_
#define TISKORUMO_FRONTEND_JSON_WRITER_H_

#include <ostream>

#include "analysis/design/design.h"
#include "analysis/explanation/explanation.h"
#include "analysis/lossless/lossless_join.h"
#include "frontend/explained_input.h"

namespace tiskorumo {

// What the document states: every lost dependency in full; with all, also
// every derivation and every lost dependency's trace.
ExplainLimits json_limits(bool all);

// The chase's problem and facts, decided with LosslessDetail::kFacts, for
// a document that answers --lossless too.
struct ChaseFacts {
  const LosslessProblem& problem;
  const LosslessFacts& facts;
};

// Writes the document of explained.input, and a final LF; all is
// explained.level == ExplainLevel::kAll, and the explanation was gathered
// within json_limits(all). chase is null unless --lossless asks for it,
// and design unless a design question is asked (its fields then follow
// the others).
void write_json(std::ostream& out, const ExplainedInput& explained,
                const ChaseFacts* chase, const DesignAnswers* design = nullptr);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_JSON_WRITER_H_
