#include "analysis/explanation/derivations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace tiskorumo {
namespace {

struct StepCase {
  StepKind kind;
  std::uint32_t index;
  IdList from;
  IdList adds;
};

IdList ascending(std::size_t n, AttributeId first) {
  IdList ids(n);
  std::iota(ids.begin(), ids.end(), first);
  return ids;
}

// Steps come back as they went in, whether stored once for many
// derivations, side by side in one chunk, or too large for any chunk.
TEST(DerivationsTest, StepsComeBackAsAdded) {
  RuleSides dependencies;
  dependencies.add(IdList{1, 2}, IdList{3});
  dependencies.add(IdList{4}, IdList{5, 6});
  const std::vector<std::vector<StepCase>> derivations = {
      {{StepKind::kSubSchema, 0, {1}, {2}},
       {StepKind::kDependency, 0, {}, {3}},
       {StepKind::kSubSchema, 7, {}, {9}}},
      {},
      {{StepKind::kSubSchema, 0, {1}, {2}},  // the same as above
       {StepKind::kSubSchema, 0, {1}, {2, 3}},
       {StepKind::kSubSchema, 1, {1}, {2}},
       {StepKind::kDependency, 1, {}, {5, 6}},
       {StepKind::kDependency, 0, {}, {3}}},
      {{StepKind::kSubSchema, 2, ascending(300000, 0), ascending(5, 400000)},
       {StepKind::kSubSchema, 3, {8}, {9}},
       {StepKind::kSubSchema, 4, ascending(200000, 0), {1}},
       {StepKind::kSubSchema, 4, ascending(200000, 0), {2}}},
  };
  Derivations stored(&dependencies);
  for (std::size_t k = 0; k < derivations.size(); ++k) {
    stored.begin(static_cast<std::uint32_t>(10 + k));
    for (const StepCase& step : derivations[k]) {
      stored.add(step.kind, step.index, step.from, step.adds);
    }
  }
  // Many distinct steps that differ only in where they start, so that the
  // table of steps grows and its probes meet steps alike but for that.
  stored.begin(20);
  for (AttributeId id = 0; id < 1000; ++id) {
    stored.add(StepKind::kSubSchema, 5, IdList{id}, IdList{7});
  }

  ASSERT_EQ(stored.size(), derivations.size() + 1);
  for (std::size_t k = 0; k < derivations.size(); ++k) {
    EXPECT_EQ(stored.dependency(k), 10 + k);
    const std::vector<Derivations::Step> steps = stored.steps(k);
    ASSERT_EQ(steps.size(), derivations[k].size()) << "derivation " << k;
    for (std::size_t s = 0; s < steps.size(); ++s) {
      const StepCase& want = derivations[k][s];
      const IdList from = want.kind == StepKind::kDependency
                              ? IdList(dependencies.left(want.index).begin(),
                                       dependencies.left(want.index).end())
                              : want.from;
      EXPECT_EQ(steps[s].kind, want.kind)
          << "derivation " << k << " step " << s;
      EXPECT_EQ(steps[s].index, want.index)
          << "derivation " << k << " step " << s;
      EXPECT_EQ(IdList(steps[s].from.begin(), steps[s].from.end()), from)
          << "derivation " << k << " step " << s;
      EXPECT_EQ(IdList(steps[s].adds.begin(), steps[s].adds.end()), want.adds)
          << "derivation " << k << " step " << s;
    }
  }
  const std::vector<Derivations::Step> many = stored.steps(derivations.size());
  ASSERT_EQ(many.size(), 1000u);
  for (AttributeId id = 0; id < 1000; ++id) {
    ASSERT_EQ(IdList(many[id].from.begin(), many[id].from.end()), IdList{id});
    ASSERT_EQ(IdList(many[id].adds.begin(), many[id].adds.end()), IdList{7});
  }
  // 12 steps above, of which 2 repeat an earlier one.
  EXPECT_EQ(stored.distinct_steps(), 10u + 1000u);

  // A step's distinct number is shared exactly by the steps equal to it,
  // which a writer may then show once.
  std::vector<Derivations::Step> all;
  for (std::size_t k = 0; k < stored.size(); ++k) {
    for (const Derivations::Step& step : stored.steps(k)) all.push_back(step);
  }
  auto same = [](const Derivations::Step& a, const Derivations::Step& b) {
    return a.kind == b.kind && a.index == b.index &&
           std::ranges::equal(a.from, b.from) &&
           std::ranges::equal(a.adds, b.adds);
  };
  for (std::size_t a = 0; a < all.size(); ++a) {
    ASSERT_LT(all[a].distinct, stored.distinct_steps()) << "step " << a;
    for (std::size_t b = a + 1; b < all.size(); ++b) {
      ASSERT_EQ(all[a].distinct == all[b].distinct, same(all[a], all[b]))
          << "steps " << a << " and " << b;
    }
  }
}

}  // namespace
}  // namespace tiskorumo
