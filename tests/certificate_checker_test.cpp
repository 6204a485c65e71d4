#include "analysis/preservation/certificate_checker.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/model/problem.h"
#include "analysis/preservation/certificate.h"
#include "list_builders.h"

namespace tiskorumo {
namespace {

// Sub-schemas A,B and B,C (0 and 1) and the dependencies A->B and B->C
// (0 and 1); with C->A (2), the decomposition preserves them all.
constexpr AttributeId A = 0, B = 1, C = 2;

Problem make(const std::string& input) {
  ReadLists lists = parse_sorted(input);
  return make_problem(lists.decomposition, lists.dependencies);
}

struct Step {
  ProofStepKind kind;
  std::uint32_t index;
  std::uint32_t detail;  // a dependency's sub-schema, or a look's fact of F
  IdList from;
  IdList adds;
};
struct Fact {
  IdList left, right;
  std::vector<Step> steps;
  FactLevel level = FactLevel::kGrown;
};

Certificate certificate_of(const std::vector<Fact>& facts,
                           std::uint32_t first_fact = 0) {
  Certificate certificate;
  // A certificate's numbering goes on from where the last one ended.
  for (std::uint32_t k = 0; k < first_fact; ++k) {
    certificate.begin_fact(FactLevel::kGrown, {}, {});
  }
  certificate.clear();
  for (const Fact& fact : facts) {
    certificate.begin_fact(fact.level, fact.left, fact.right);
    for (const Step& step : fact.steps) {
      certificate.add_step(step.kind, step.index, step.detail, step.from,
                           step.adds);
    }
  }
  return certificate;
}

TEST(CertificateCheckerTest, Facts) {
  using K = ProofStepKind;
  const struct {
    const char* name;
    std::vector<Fact> facts;
    bool holds;
  } kCases[] = {
      {"a look within its sub-schema",
       {{{A}, {B}, {{K::kLook, 0, kNoSchema, {A}, {B}}}}},
       true},
      {"two looks in a row",
       {{{A},
         {B, C},
         {{K::kLook, 0, kNoSchema, {A}, {B}},
          {K::kLook, 1, kNoSchema, {B}, {C}}}}},
       true},
      {"a look that adds what its start does not determine",
       {{{B}, {A}, {{K::kLook, 0, kNoSchema, {B}, {A}}}}},
       false},
      {"a look from ids the set does not hold",
       {{{A}, {C}, {{K::kLook, 1, kNoSchema, {B}, {C}}}}},
       false},
      {"a look that adds ids outside its sub-schema",
       {{{A}, {C}, {{K::kLook, 0, kNoSchema, {A}, {C}}}}},
       false},
      {"a look at a sub-schema that does not exist",
       {{{A}, {B}, {{K::kLook, 7, kNoSchema, {A}, {B}}}}},
       false},
      {"a dependency within the sub-schema named",
       {{{A}, {B}, {{K::kDependency, 0, 0, {}, {B}}}}},
       true},
      {"a dependency not proven, and not within the sub-schema named",
       {{{A}, {B}, {{K::kDependency, 0, 1, {}, {B}}}}},
       false},
      {"a dependency applied without its left side",
       {{{A}, {C}, {{K::kDependency, 1, 1, {}, {C}}}}},
       false},
      {"a dependency that adds beyond its right side",
       {{{A}, {C}, {{K::kDependency, 0, 0, {}, {B, C}}}}},
       false},
      {"a fact used after it is proven",
       {{{A}, {B}, {{K::kLook, 0, kNoSchema, {A}, {B}}}},
        {{A}, {B}, {{K::kFact, 0, kNoSchema, {}, {B}}}}},
       true},
      {"a fact used before it is proven",
       {{{A}, {B}, {{K::kFact, 0, kNoSchema, {}, {B}}}}},
       false},
      {"a fact applied without its left side",
       {{{B}, {C}, {{K::kLook, 1, kNoSchema, {B}, {C}}}},
        {{A}, {C}, {{K::kFact, 0, kNoSchema, {}, {C}}}}},
       false},
      {"steps that fall short of the right side",
       {{{A}, {B, C}, {{K::kLook, 0, kNoSchema, {A}, {B}}}}},
       false},
      {"a side that is not ascending", {{{A}, {C, B}, {}}}, false},
      // Facts of the given dependencies, and looks that rest on them.
      {"a look shown by a fact of F",
       {{{B},
         {C},
         {{K::kDependency, 1, kNoSchema, {}, {C}}},
         FactLevel::kGiven},
        {{B}, {C}, {{K::kLook, 1, 0, {B}, {C}}}}},
       true},
      {"a fact of F with a dependency applied without its left side",
       {{{A},
         {C},
         {{K::kDependency, 1, kNoSchema, {}, {C}}},
         FactLevel::kGiven}},
       false},
      {"a look in a fact of F",
       {{{A}, {B}, {{K::kLook, 0, kNoFact, {A}, {B}}}, FactLevel::kGiven}},
       false},
      {"a look whose fact of F starts outside its start",
       {{{A},
         {B, C},
         {{K::kDependency, 0, kNoSchema, {}, {B}},
          {K::kDependency, 1, kNoSchema, {}, {C}}},
         FactLevel::kGiven},
        {{B}, {C}, {{K::kLook, 1, 0, {B}, {C}}}}},
       false},
      {"a look that names a fact of the grown sets",
       {{{A}, {B}, {{K::kLook, 0, kNoFact, {A}, {B}}}},
        {{A}, {B}, {{K::kLook, 0, 0, {A}, {B}}}}},
       false},
      {"a look whose fact of F does not reach what it adds",
       {{{B},
         {C},
         {{K::kDependency, 1, kNoSchema, {}, {C}}},
         FactLevel::kGiven},
        {{C}, {B}, {{K::kLook, 1, 0, {C}, {B}}}}},
       false},
      {"a fact of F used in a fact of the grown sets",
       {{{A},
         {B},
         {{K::kDependency, 0, kNoSchema, {}, {B}}},
         FactLevel::kGiven},
        {{A}, {B}, {{K::kFact, 0, kNoSchema, {}, {B}}}}},
       false},
  };
  const Problem problem = make("A,B\nB,C\n\nA->B\nB->C\n");
  for (const auto& c : kCases) {
    CertificateChecker checker(problem);
    EXPECT_EQ(checker.take(certificate_of(c.facts)), c.holds)
        << c.name << ": " << checker.failure();
  }
}

TEST(CertificateCheckerTest, ClaimsAndVerdicts) {
  using K = ProofStepKind;
  const Problem problem = make("A,B\nB,C\n\nA->B\nB->C\nC->A\n");
  // C->A through both sub-schemas: the look at B,C from C adds B, and the
  // look at A,B from B adds A.
  const Fact derivation = {
      {C},
      {A},
      {{K::kLook, 1, kNoSchema, {C}, {B}}, {K::kLook, 0, kNoSchema, {B}, {A}}}};
  {
    CertificateChecker checker(problem);
    Certificate certificate = certificate_of({derivation});
    const std::uint32_t claimed[] = {2};
    certificate.claim(0, claimed);
    EXPECT_TRUE(checker.take(certificate)) << checker.failure();
    EXPECT_TRUE(checker.preserved(2));
    // Within a sub-schema without a claim, but not within another.
    EXPECT_TRUE(checker.preserved(0, 0));
    EXPECT_FALSE(checker.preserved(1, 0));
    // Once a check fails, nothing holds after.
    EXPECT_FALSE(checker.preserved(1, 1));
  }
  {
    // A claim for a dependency whose left side lacks the fact's.
    CertificateChecker checker(problem);
    Certificate certificate = certificate_of({derivation});
    const std::uint32_t claimed[] = {0};
    certificate.claim(0, claimed);
    EXPECT_FALSE(checker.take(certificate));
  }
  {
    // Facts that do not follow on from those taken.
    CertificateChecker checker(problem);
    EXPECT_FALSE(checker.take(certificate_of({derivation}, 3)));
  }
}

TEST(CertificateCheckerTest, LostDependencies) {
  // A,C and B,C lose A->B: from A the look at A,C adds C, and nothing
  // more follows.
  const Problem problem = make("A,C\nB,C\n\nA->B\nB->C\n");
  const struct {
    const char* name;
    std::uint32_t dependency;
    IdList z;
    bool holds;
  } kCases[] = {
      {"the fixpoint", 0, {A, C}, true},
      {"a set a sub-schema adds to", 0, {A}, false},
      {"a set that holds the right side", 0, {A, B, C}, false},
      {"a set without the left side", 0, {C}, false},
      {"a set not ascending", 0, {C, A}, false},
      {"a dependency that is preserved", 1, {B, C}, false},
  };
  for (const auto& c : kCases) {
    CertificateChecker checker(problem);
    EXPECT_EQ(checker.lost(c.dependency, c.z), c.holds)
        << c.name << ": " << checker.failure();
  }
  // A sub-schema of one name, which a problem of ids marks alone, adds it
  // from nothing when closure(∅) holds it: a dependency with no left side,
  // which lists can hold though no input line gives one.
  const Problem alone = make_problem(
      to_decomposition({{"A"}, {"B", "C"}}),
      to_dependencies({{{}, {"A"}}, {{"B"}, {"A"}}}), ProblemDetail::kIdsOnly);
  CertificateChecker checker(alone);
  EXPECT_FALSE(checker.lost(1, IdList{B})) << "A alone adds A";
}

TEST(CertificateCheckerTest, DependenciesLostOutright) {
  // D lies in no sub-schema.
  const struct {
    const char* name;
    const char* input;
    bool holds;
  } kCases[] = {
      {"a right side in no sub-schema", "A,B\nB,C\n\nA->D\n", true},
      {"one id of it in none", "A,B\nB,C\n\nA->C,D\n", true},
      {"every id held", "A,B\nB,C\n\nA->C\n", false},
      {"the id in none on the left side too", "A,B\nB,C\n\nA,D->B,D\n", false},
  };
  for (const auto& c : kCases) {
    const Problem problem = make(c.input);
    CertificateChecker checker(problem);
    EXPECT_EQ(checker.lost_outright(0), c.holds)
        << c.name << ": " << checker.failure();
  }
  // A sub-schema of one name, which a problem of ids marks rather than
  // lists, holds it.
  const Problem alone =
      make_problem(to_decomposition({{"A"}, {"B", "C"}}),
                   to_dependencies({{{"B"}, {"A"}}}), ProblemDetail::kIdsOnly);
  CertificateChecker checker(alone);
  EXPECT_FALSE(checker.lost_outright(0)) << "A is held alone";
}

}  // namespace
}  // namespace tiskorumo
