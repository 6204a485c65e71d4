#include "analysis/closures/unit_closures.h"

#include <algorithm>
#include <bit>
#include <span>

#include "analysis/model/bit_sets.h"

namespace tiskorumo {

UnitClosures unit_closures(const RuleSides& sides,
                           std::span<const std::uint32_t> which,
                           std::size_t universe, bool with_reasons) {
  UnitClosures result;
  if (with_reasons) {
    result.rule.assign(universe * universe, UnitClosures::kNoRule);
    result.order.assign(universe * universe, 0);
  }
  std::uint32_t step = 0;
  const std::size_t words = words_for(universe);
  // holders[b * words ..]: the ids whose closure holds b, so far. A rule
  // fires for the ids whose closures hold all of its left side: the meet of
  // its left ids' holders, found for all of them in one go.
  std::vector<std::uint64_t> holders(universe * words, 0);
  auto holders_of = [&holders, words](std::size_t b) {
    return std::span<std::uint64_t>(holders).subspan(b * words, words);
  };
  for (AttributeId a = 0; a < universe; ++a) set_bit(holders_of(a), a);
  std::vector<std::uint64_t> all(words, ~std::uint64_t{0});
  if (universe % 64 != 0) {
    all.back() = (std::uint64_t{1} << (universe % 64)) - 1;
  }
  std::vector<std::uint64_t> meet(words);
  for (bool changed = true; changed;) {
    changed = false;
    for (std::uint32_t rule : which) {
      std::copy(all.begin(), all.end(), meet.begin());
      bool any = true;
      for (AttributeId b : sides.left(rule)) {
        any = false;
        for (std::size_t w = 0; w < words; ++w) {
          meet[w] &= holders[b * words + w];
          any = any || meet[w] != 0;
        }
        if (!any) break;
      }
      if (!any) continue;
      for (AttributeId r : sides.right(rule)) {
        for (std::size_t w = 0; w < words; ++w) {
          std::uint64_t& slot = holders[r * words + w];
          std::uint64_t joining = meet[w] & ~slot;
          if (joining == 0) continue;
          slot |= joining;
          changed = true;
          for (; with_reasons && joining != 0; joining &= joining - 1) {
            const std::size_t a =
                w * 64 + static_cast<std::size_t>(std::countr_zero(joining));
            result.rule[a * universe + r] = rule;
            result.order[a * universe + r] = ++step;
          }
        }
      }
    }
  }
  result.closures.resize(universe);
  for (std::size_t b = 0; b < universe; ++b) {
    for (AttributeId a = 0; a < universe; ++a) {
      if (has_bit(holders_of(b), a)) {
        result.closures[a].push_back(static_cast<AttributeId>(b));
      }
    }
  }
  return result;
}

}  // namespace tiskorumo
