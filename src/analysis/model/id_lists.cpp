/*
 * Appends lists to one shared array, noting where each ends.
 */
#include "analysis/model/id_lists.h"

namespace tiskorumo {

void IdLists::reserve(std::size_t lists, std::size_t ids) {
  // One extra for the leading 0.
  begin_.reserve(lists + 1);
  ids_.reserve(ids);
}

void IdLists::add(IdSpan ids) {
  ids_.insert(ids_.end(), ids.begin(), ids.end());
  begin_.push_back(ids_.size());
}

}  // namespace tiskorumo
