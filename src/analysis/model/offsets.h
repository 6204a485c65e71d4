// Ascending offsets into a large array, four bytes each however large they
// grow: the low 32 bits of each, and the places where the high part steps
// up.
#ifndef TISKORUMO_ANALYSIS_MODEL_OFFSETS_H_
#define TISKORUMO_ANALYSIS_MODEL_OFFSETS_H_

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiskorumo {

class Offsets {
 public:
  // Appends offset, which must not be below the last one.
  void push_back(std::size_t offset) {
    assert(low_.empty() || offset >= (*this)[low_.size() - 1]);
    // Shifted as 64 bits: where size_t has 32, a shift by 32 is undefined.
    while (wraps_.size() < (std::uint64_t{offset} >> 32)) {
      wraps_.push_back(low_.size());
    }
    low_.push_back(static_cast<std::uint32_t>(offset));
  }

  std::size_t operator[](std::size_t k) const {
    if (wraps_.empty()) return low_[k];
    // Offset k's high part is the number of steps up at k or before.
    auto high = static_cast<std::uint64_t>(
        std::upper_bound(wraps_.begin(), wraps_.end(), k) - wraps_.begin());
    return static_cast<std::size_t>((high << 32) | low_[k]);
  }

  void reserve(std::size_t count) { low_.reserve(count); }
  std::size_t size() const { return low_.size(); }
  bool empty() const { return low_.empty(); }

 private:
  std::vector<std::uint32_t> low_;  // growing
  std::vector<std::size_t> wraps_;  // growing, ascending
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_OFFSETS_H_
