// Writes the answers of --normal-forms: a line per sub-schema after the
// verdicts, and with --explain a section that proves each.
#ifndef TISKORUMO_FRONTEND_NORMAL_FORM_WRITER_H_
#define TISKORUMO_FRONTEND_NORMAL_FORM_WRITER_H_

#include <string>

#include "analysis/design/normal_forms.h"
#include "frontend/design_text.h"
#include "frontend/text_layout.h"

namespace tiskorumo {

// A line per sub-schema, in file order: the sub-schema as the echo writes
// it, ": ", and its form, or "not decided within N rule visits".
void write_normal_form_lines(Lines& lines, const DesignText& text);

// The section "Normal forms": for each sub-schema how its form was shown,
// with the violating dependency, its closure and steps, and the keys where
// they decide it; unless all, the first sub-schemas in full.
void write_normal_form_explanation(Lines& lines, DesignText& text, bool all);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_NORMAL_FORM_WRITER_H_
