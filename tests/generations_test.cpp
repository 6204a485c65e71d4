#include "analysis/generations.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tiskorumo {
namespace {

TEST(GenerationsTest, ClearAllUnmarksEveryItem) {
  Generations marks(3);
  EXPECT_TRUE(marks.mark(1));
  EXPECT_FALSE(marks.mark(1)) << "marked twice";
  EXPECT_TRUE(marks.marked(1));
  EXPECT_FALSE(marks.marked(0));
  marks.clear_all();
  EXPECT_FALSE(marks.marked(1));
}

// Starting two steps before the wrap-around: entries marked in the last
// generations before it, and the one never marked, must not read as marked
// in the generations after it.
TEST(GenerationsTest, WrapAroundLeavesNothingMarked) {
  Generations marks(3, UINT32_MAX - 1);
  marks.mark(0);
  marks.clear_all();  // UINT32_MAX
  marks.mark(1);
  for (int step = 0; step < 3; ++step) {
    marks.clear_all();  // wraps to 1, then 2, 3
    for (std::size_t item = 0; item < 3; ++item) {
      EXPECT_FALSE(marks.marked(item)) << "step " << step << " item " << item;
    }
  }
  EXPECT_TRUE(marks.mark(0));
  EXPECT_TRUE(marks.marked(0));
}

}  // namespace
}  // namespace tiskorumo
