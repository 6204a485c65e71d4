#include "analysis/model/generations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace tiskorumo {
namespace {

TEST(GenerationsTest, ClearAllUnmarksEveryItem) {
  Generations<> marks(3);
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
template <typename Stamp>
void check_wrap_around() {
  const char* type = sizeof(Stamp) == 2 ? "16 bits" : "32 bits";
  Generations<Stamp> marks(3, std::numeric_limits<Stamp>::max() - 1);
  marks.mark(0);
  marks.clear_all();  // the largest stamp
  marks.mark(1);
  for (int step = 0; step < 3; ++step) {
    marks.clear_all();  // wraps to 1, then 2, 3
    for (std::size_t item = 0; item < 3; ++item) {
      EXPECT_FALSE(marks.marked(item))
          << type << " step " << step << " item " << item;
    }
  }
  EXPECT_TRUE(marks.mark(0)) << type;
  EXPECT_TRUE(marks.marked(0)) << type;
}

TEST(GenerationsTest, WrapAroundLeavesNothingMarked) {
  check_wrap_around<std::uint32_t>();
  check_wrap_around<std::uint16_t>();
}

}  // namespace
}  // namespace tiskorumo
