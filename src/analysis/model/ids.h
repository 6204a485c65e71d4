// Attributes as dense integer ids, and lists of them.
#ifndef TISKORUMO_ANALYSIS_MODEL_IDS_H_
#define TISKORUMO_ANALYSIS_MODEL_IDS_H_

#include <cstdint>
#include <span>
#include <vector>

namespace tiskorumo {

using AttributeId = std::uint32_t;

// Ids, the numbers of rules and the values of reasons take 30 bits wherever
// the search packs a kind of two bits beside them; as many ids could not be
// held in memory anyway.
inline constexpr std::uint32_t kIdBits = 30;
inline constexpr std::uint32_t kIdLimit = std::uint32_t{1} << kIdBits;
using IdList = std::vector<AttributeId>;
// No sub-schema, where a number of one is asked for.
inline constexpr std::uint32_t kNoSchema = UINT32_MAX;
using IdSpan = std::span<const AttributeId>;

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_IDS_H_
