// Lists of numbers by a key below a bound, gathered at once into one
// array: the index by id that the search, the chase, the trace of a lost
// dependency and the repair each keep of their lists.
#ifndef TISKORUMO_ANALYSIS_MODEL_BUCKETS_H_
#define TISKORUMO_ANALYSIS_MODEL_BUCKETS_H_

#include <cstddef>
#include <cstdint>
#include <numeric>
#include <span>
#include <vector>

#include "analysis/model/id_lists.h"
#include "analysis/model/input_lines.h"

namespace tiskorumo {

class Buckets {
 public:
  Buckets() = default;
  // each(add) calls add(key, value) for every item, the same each time;
  // every key is below bound.
  template <typename Each>
  Buckets(std::size_t bound, Each each) : begin_(bound + 1, 0) {
    std::size_t count = 0;
    each([&](std::uint32_t key, std::uint32_t) {
      ++begin_[key + 1];
      ++count;
    });
    narrow_index(count);
    std::partial_sum(begin_.begin(), begin_.end(), begin_.begin());
    items_.resize(count);
    std::vector<std::uint32_t> next(begin_.begin(), begin_.end() - 1);
    each([&](std::uint32_t key, std::uint32_t value) {
      items_[next[key]++] = value;
    });
  }

  std::span<const std::uint32_t> operator[](std::size_t key) const {
    return std::span<const std::uint32_t>(items_).subspan(
        begin_[key], begin_[key + 1] - begin_[key]);
  }
  std::size_t size_of(std::size_t key) const {
    return begin_[key + 1] - begin_[key];
  }

 private:
  std::vector<std::uint32_t> begin_;  // fixed: per key, then the end
  std::vector<std::uint32_t> items_;  // fixed
};

// Per id below universe, the lists of lists that hold it, ascending.
inline Buckets holders_by_id(const IdLists& lists, std::size_t universe) {
  return Buckets(universe, [&lists](auto add) {
    for (std::size_t i = 0; i < lists.size(); ++i) {
      for (AttributeId id : lists[i]) add(id, static_cast<std::uint32_t>(i));
    }
  });
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_BUCKETS_H_
