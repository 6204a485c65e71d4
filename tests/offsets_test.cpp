#include "analysis/model/offsets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tiskorumo {
namespace {

constexpr std::uint64_t kGiB4 = std::uint64_t{1} << 32;

// Offsets as numbers alone, so that those past 4 GiB need no data behind
// them: each sequence must read back as pushed.
struct OffsetsCase {
  const char* name;
  std::vector<std::uint64_t> offsets;
};

const OffsetsCase kCases[] = {
    {"empty", {}},
    {"below 4 GiB", {0, 0, 1, 7, 1000, kGiB4 - 1}},
    {"stepping over 4 GiB", {0, kGiB4 - 1, kGiB4, kGiB4 + 1}},
    {"repeated at the step", {kGiB4 - 1, kGiB4, kGiB4, kGiB4, kGiB4 + 5}},
    {"a low part that falls", {kGiB4 - 2, kGiB4 + 3, 2 * kGiB4 - 1}},
    {"several steps between two offsets", {5, 3 * kGiB4 + 2, 3 * kGiB4 + 2}},
    {"the first past 4 GiB", {2 * kGiB4, 2 * kGiB4 + 1, 5 * kGiB4}},
    {"every step taken",
     {0, kGiB4, 2 * kGiB4, 3 * kGiB4, 3 * kGiB4 + 9, 4 * kGiB4 - 1}},
};

TEST(OffsetsTest, ReadsBackEveryOffsetAsPushed) {
  if (sizeof(std::size_t) < 8) GTEST_SKIP() << "offsets past 4 GiB";
  for (const OffsetsCase& c : kCases) {
    Offsets offsets;
    offsets.reserve(c.offsets.size());
    for (std::uint64_t offset : c.offsets) {
      offsets.push_back(static_cast<std::size_t>(offset));
    }
    ASSERT_EQ(offsets.size(), c.offsets.size()) << c.name;
    EXPECT_EQ(offsets.empty(), c.offsets.empty()) << c.name;
    for (std::size_t k = 0; k < c.offsets.size(); ++k) {
      EXPECT_EQ(offsets[k], c.offsets[k]) << c.name << ", offset " << k;
    }
  }
}

// Offsets read between pushes see the same values as at the end: a step
// up recorded for a later offset must not reach back to earlier ones.
TEST(OffsetsTest, EarlierOffsetsKeepTheirValueAsLaterOnesStepUp) {
  if (sizeof(std::size_t) < 8) GTEST_SKIP() << "offsets past 4 GiB";
  const std::vector<std::uint64_t> pushed = {1, kGiB4 - 1, kGiB4 + 1, 3 * kGiB4,
                                             3 * kGiB4 + 4};
  Offsets offsets;
  for (std::size_t n = 0; n < pushed.size(); ++n) {
    offsets.push_back(static_cast<std::size_t>(pushed[n]));
    for (std::size_t k = 0; k <= n; ++k) {
      EXPECT_EQ(offsets[k], pushed[k]) << "after " << n + 1 << ", offset " << k;
    }
  }
}

}  // namespace
}  // namespace tiskorumo
