/*
 * Fixes where the sub-schema lines end and the dependency lines begin.
 */
#include "analysis/model/input.h"

#include <cassert>

namespace tiskorumo {

void Input::end_schema_block() {
  assert(!has_dependency_block_ && !ends_.empty());
  // Leaves out the empty line: 4 lines give 3 sub-schemas.
  schema_count_ = ends_.size() - 1;
  has_dependency_block_ = true;
}

}  // namespace tiskorumo
