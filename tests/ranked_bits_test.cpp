#include "analysis/ranked_bits.h"

#include <gtest/gtest.h>

#include <string>

namespace tiskorumo {
namespace {

// Each case's bits as 0s and 1s; every rank is checked against a count of
// the ones before it, across the 64-bit words.
TEST(RankedBitsTest, RankCountsTheSetBitsBefore) {
  const std::string kCases[] = {
      "0",
      "1",
      "10110",
      std::string(64, '1'),
      std::string(63, '0') + "11",
      std::string(64, '1') + std::string(64, '0') + "1",
      std::string(130, '1'),
  };
  for (const std::string& bits : kCases) {
    RankedBits ranked;
    for (char c : bits) ranked.push_back(c == '1');
    ASSERT_EQ(ranked.size(), bits.size()) << bits;
    std::uint32_t ones = 0;
    for (std::size_t i = 0; i < bits.size(); ++i) {
      EXPECT_EQ(ranked[i], bits[i] == '1') << bits << " bit " << i;
      EXPECT_EQ(ranked.rank(i), ones) << bits << " bit " << i;
      if (bits[i] == '1') ++ones;
    }
    EXPECT_EQ(ranked.count(), ones) << bits;
  }
}

}  // namespace
}  // namespace tiskorumo
