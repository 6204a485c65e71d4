#include "analysis/id_lists.h"

namespace tiskorumo {

void IdLists::add(IdSpan ids) {
  ids_.insert(ids_.end(), ids.begin(), ids.end());
  begin_.push_back(ids_.size());
}

}  // namespace tiskorumo
