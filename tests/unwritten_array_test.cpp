#include "analysis/model/unwritten_array.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <fstream>

namespace tiskorumo {
namespace {

TEST(UnwrittenArrayTest, HoldsWhatIsWrittenUntilResetOrReleased) {
  UnwrittenArray<std::uint64_t> values;
  EXPECT_EQ(values.size(), 0u);
  values.reset(5);
  ASSERT_EQ(values.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) values[k] = 10 * k + 1;
  const UnwrittenArray<std::uint64_t>& read = values;
  for (std::size_t k = 0; k < 5; ++k) EXPECT_EQ(read[k], 10 * k + 1) << k;
  values.reset(2);  // in place of the old entries
  EXPECT_EQ(values.size(), 2u);
  values[1] = 7;
  EXPECT_EQ(values[1], 7u);
  values.release();
  EXPECT_EQ(values.size(), 0u);
  values.reset(0);
  EXPECT_EQ(values.size(), 0u);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

// Resident pages of this process, or 0 where /proc does not say.
std::size_t resident_pages() {
  std::ifstream statm("/proc/self/statm");
  std::size_t total = 0;
  std::size_t resident = 0;
  statm >> total >> resident;
  return statm ? resident : 0;
}

// The point of the array: a large one costs pages only where written.
TEST(UnwrittenArrayTest, LargeArrayTakesPagesOnlyWhereWritten) {
  if (kAddressSanitizer) {
    GTEST_SKIP() << "the sanitizer's shadow memory counts as resident";
  }
  if (resident_pages() == 0) GTEST_SKIP() << "no /proc/self/statm";
  constexpr std::size_t kEntries = std::size_t{1} << 25;  // 256 MiB
  const std::size_t before = resident_pages();
  UnwrittenArray<std::uint64_t> values;
  values.reset(kEntries);
  for (std::size_t k = 0; k < kEntries; k += kEntries / 16) values[k] = k;
  const std::size_t after = resident_pages();
  // 16 written pages, and room for the rest of the process to move; a
  // written array would be 65,536 pages of 4 KiB.
  EXPECT_LT(after > before ? after - before : 0, 4096u)
      << before << " pages before, " << after << " after";
  for (std::size_t k = 0; k < kEntries; k += kEntries / 16) {
    EXPECT_EQ(values[k], k);
  }
}

}  // namespace
}  // namespace tiskorumo
