// Sets of names of one list (a sub-schema, or every name) as bitsets over
// their positions in it, for searches that test and combine many of them.
#ifndef TISKORUMO_ANALYSIS_MODEL_LOCAL_SETS_H_
#define TISKORUMO_ANALYSIS_MODEL_LOCAL_SETS_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "analysis/model/bit_sets.h"
#include "analysis/model/ids.h"

namespace tiskorumo {

using LocalSet = std::vector<std::uint64_t>;

// The positions of a list of ascending ids, and its subsets as LocalSets.
class LocalNames {
 public:
  explicit LocalNames(IdSpan ids)
      : ids_(ids.begin(), ids.end()), words_(words_for(ids.size())) {}

  std::size_t size() const { return ids_.size(); }
  AttributeId id(std::size_t position) const { return ids_[position]; }
  IdSpan ids() const { return ids_; }
  LocalSet none() const { return LocalSet(words_, 0); }
  LocalSet all() const {
    LocalSet set = none();
    for (std::size_t k = 0; k < size(); ++k) set_bit(set, k32(k));
    return set;
  }
  // The ids of set, ascending, into out.
  void to_ids(const LocalSet& set, IdList& out) const {
    out.clear();
    for (std::size_t w = 0; w < set.size(); ++w) {
      for (std::uint64_t bits = set[w]; bits != 0; bits &= bits - 1) {
        out.push_back(ids_[64 * w + std::countr_zero(bits)]);
      }
    }
  }
  IdList to_ids(const LocalSet& set) const {
    IdList out;
    to_ids(set, out);
    return out;
  }

  static AttributeId k32(std::size_t position) {
    return static_cast<AttributeId>(position);
  }

 private:
  IdList ids_;         // fixed
  std::size_t words_;  // fixed
};

inline bool includes(const LocalSet& big, const LocalSet& small) {
  for (std::size_t w = 0; w < big.size(); ++w) {
    if ((small[w] & ~big[w]) != 0) return false;
  }
  return true;
}

inline bool meets(const LocalSet& a, const LocalSet& b) {
  for (std::size_t w = 0; w < a.size(); ++w) {
    if ((a[w] & b[w]) != 0) return true;
  }
  return false;
}

inline std::size_t count(const LocalSet& set) {
  std::size_t n = 0;
  for (std::uint64_t word : set)
    n += static_cast<std::size_t>(std::popcount(word));
  return n;
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_LOCAL_SETS_H_
