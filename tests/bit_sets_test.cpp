#include "analysis/model/bit_sets.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <set>
#include <span>
#include <vector>

namespace tiskorumo {
namespace {

TEST(BitSetsTest, WordsForRoundsUpToWholeWords) {
  const struct {
    std::size_t universe;
    std::size_t words;
  } kCases[] = {{0, 0}, {1, 1}, {63, 1}, {64, 1}, {65, 2}, {128, 2}, {129, 3}};
  for (const auto& c : kCases) {
    EXPECT_EQ(words_for(c.universe), c.words) << "universe " << c.universe;
  }
}

// A row of a matrix of bitsets, through a span, with the rows beside it
// left alone; and a vector of its own. Each is set and cleared at the
// words' edges and compared with a set of ids after every change.
TEST(BitSetsTest, SetAndClearChangeOneBitOfOneRow) {
  constexpr std::size_t kUniverse = 200;
  const std::size_t words = words_for(kUniverse);
  const struct {
    bool set;
    AttributeId id;
  } kSteps[] = {{true, 0},   {true, 63},   {true, 64},  {true, 127},
                {true, 128}, {true, 199},  {false, 64}, {true, 1},
                {false, 0},  {false, 199}, {true, 199}, {false, 65}};
  for (const bool in_matrix : {false, true}) {
    const char* where = in_matrix ? "a matrix row" : "a vector";
    std::vector<std::uint64_t> matrix(3 * words, 0);
    std::vector<std::uint64_t> own(words, 0);
    const std::span<std::uint64_t> row(matrix.data() + words, words);
    std::set<AttributeId> model;
    for (const auto& step : kSteps) {
      if (in_matrix) {
        step.set ? set_bit(row, step.id) : clear_bit(row, step.id);
      } else {
        step.set ? set_bit(own, step.id) : clear_bit(own, step.id);
      }
      step.set ? (void)model.insert(step.id) : (void)model.erase(step.id);
      for (AttributeId id = 0; id < kUniverse; ++id) {
        const bool held = in_matrix ? has_bit(row, id) : has_bit(own, id);
        ASSERT_EQ(held, model.count(id) == 1)
            << where << ", id " << id << " after "
            << (step.set ? "setting " : "clearing ") << step.id;
      }
    }
    for (std::size_t w = 0; w < words; ++w) {
      EXPECT_EQ(matrix[w], 0u) << where << ": the row before, word " << w;
      EXPECT_EQ(matrix[2 * words + w], 0u)
          << where << ": the row after, word " << w;
    }
  }
}

}  // namespace
}  // namespace tiskorumo
