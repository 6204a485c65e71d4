// Lists of ids, stored one after the other.
#ifndef TISKORUMO_ANALYSIS_MODEL_ID_LISTS_H_
#define TISKORUMO_ANALYSIS_MODEL_ID_LISTS_H_

#include <cstddef>
#include <vector>

#include "analysis/model/ids.h"
#include "analysis/model/offsets.h"

namespace tiskorumo {

class IdLists {
 public:
  IdLists() { begin_.push_back(0); }
  // Makes room for as many lists, holding as many ids in all.
  void reserve(std::size_t lists, std::size_t ids);
  void add(IdSpan ids);
  std::size_t size() const { return begin_.size() - 1; }
  IdSpan operator[](std::size_t i) const {
    const std::size_t begin = begin_[i];
    return IdSpan(ids_).subspan(begin, begin_[i + 1] - begin);
  }
  std::size_t id_count() const { return ids_.size(); }

 private:
  Offsets begin_;                 // growing
  std::vector<AttributeId> ids_;  // growing
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_ID_LISTS_H_
