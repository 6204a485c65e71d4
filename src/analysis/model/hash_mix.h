// The hash mixing that the tables share: words folded into a 64-bit state,
// and the state finished so that its low bits, which pick a slot, depend on
// all of it.
#ifndef TISKORUMO_ANALYSIS_MODEL_HASH_MIX_H_
#define TISKORUMO_ANALYSIS_MODEL_HASH_MIX_H_

#include <cstdint>

#include "analysis/model/ids.h"

namespace tiskorumo {

// The state h with the word v folded in.
inline std::uint64_t hash_mix(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15 + (h << 6) + (h >> 2);
  return h * 0xff51afd7ed558ccd;
}

// The hash of state h, its high half folded onto the low one.
inline std::uint64_t hash_finish(std::uint64_t h) { return h ^ (h >> 32); }

// The hash of a list of ids, its length included.
inline std::uint64_t hash_id_list(IdSpan ids) {
  std::uint64_t h = ids.size();
  for (AttributeId id : ids) h = hash_mix(h, id);
  return hash_finish(h);
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_HASH_MIX_H_
