// What the two explanation writers, the text's and the JSON document's,
// write from: one input and what was gathered on it.
#ifndef TISKORUMO_FRONTEND_EXPLAINED_INPUT_H_
#define TISKORUMO_FRONTEND_EXPLAINED_INPUT_H_

#include "analysis/closures/closure_cache.h"
#include "analysis/explanation/explanation.h"
#include "analysis/model/input.h"
#include "analysis/model/problem.h"
#include "frontend/input_notes.h"

namespace tiskorumo {

// How much the explanation states: within a size bounded by the input's,
// the first lost dependencies and derivations in full and the rest listed
// or counted; or every fact, each distinct one once.
enum class ExplainLevel { kBounded, kAll };

// input, its problem, the explanation gathered on that problem with
// closures (which the writers use further, for traces), the notes on the
// input, and the level the explanation was gathered for: limits_for(level,
// input bytes) for the text, json_limits(level == ExplainLevel::kAll) for
// the document.
struct ExplainedInput {
  const Input& input;
  const Problem& problem;
  const Explanation& explanation;
  ClosureCache& closures;
  const InputNotes& notes;
  ExplainLevel level;
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_EXPLAINED_INPUT_H_
