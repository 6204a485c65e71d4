// Small sums and bit groups that the preservation search's files share.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_SEARCH_HELPERS_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_SEARCH_HELPERS_H_

#include <cstddef>
#include <cstdint>

namespace tiskorumo::search_helpers {

// slack + per_id * ids, or SIZE_MAX where that does not fit.
inline std::size_t allowance(std::size_t slack, std::size_t per_id,
                             std::size_t ids) {
  if (per_id != 0 && ids > (SIZE_MAX - slack) / per_id) return SIZE_MAX;
  return slack + per_id * ids;
}

// The core group of the k-th of n start ids of a look: each its own while
// they fit in 64, then 64 runs of them.
inline std::uint64_t start_group(std::size_t k, std::size_t n) {
  return std::uint64_t{1} << (n <= 64 ? k : k * 64 / n);
}

}  // namespace tiskorumo::search_helpers

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_SEARCH_HELPERS_H_
