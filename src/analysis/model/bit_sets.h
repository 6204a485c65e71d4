// Bitsets over ids, a word per 64 ids: in a vector, or a span that is a
// row of a matrix of them. Templates rather than spans, and 32-bit ids:
// either change cost the closure's innermost step 0.4% more instructions.
#ifndef TISKORUMO_ANALYSIS_MODEL_BIT_SETS_H_
#define TISKORUMO_ANALYSIS_MODEL_BIT_SETS_H_

#include <cstddef>
#include <cstdint>

#include "analysis/model/ids.h"

namespace tiskorumo {

inline std::size_t words_for(std::size_t universe) {
  return (universe + 63) / 64;
}
template <typename Bits>
bool has_bit(const Bits& bits, AttributeId id) {
  return (bits[id >> 6] >> (id & 63)) & 1;
}
template <typename Bits>
void set_bit(Bits&& bits, AttributeId id) {
  bits[id >> 6] |= std::uint64_t{1} << (id & 63);
}
template <typename Bits>
void clear_bit(Bits&& bits, AttributeId id) {
  bits[id >> 6] &= ~(std::uint64_t{1} << (id & 63));
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_BIT_SETS_H_
