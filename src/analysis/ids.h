// Attributes as dense integer ids, and lists of them.
#ifndef TISKORUMO_ANALYSIS_IDS_H_
#define TISKORUMO_ANALYSIS_IDS_H_

#include <cstdint>
#include <span>
#include <vector>

namespace tiskorumo {

using AttributeId = std::uint32_t;
using IdList = std::vector<AttributeId>;
using IdSpan = std::span<const AttributeId>;

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_IDS_H_
