// The questions of a decomposition exercise beyond preservation and the
// lossless join: each sub-schema's normal form, the relation's keys, a
// minimal cover, and decompositions that pass, each with its witnesses.
// All of them take the relation's names as a set (set_problem.h).
#ifndef TISKORUMO_ANALYSIS_DESIGN_DESIGN_H_
#define TISKORUMO_ANALYSIS_DESIGN_DESIGN_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/closures/bounded_closure.h"
#include "analysis/design/candidate_keys.h"
#include "analysis/design/minimal_cover.h"
#include "analysis/design/normal_forms.h"
#include "analysis/design/synthesis.h"
#include "analysis/model/input.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

struct DesignRequest {
  bool normal_forms = false;
  bool keys = false;
  bool cover = false;
  bool synthesize = false;
  // The work each question may take: a sub-schema's normal form, the
  // keys, the BCNF decomposition.
  std::size_t budget = kDefaultBudget;
  std::size_t most_keys = kMostKeys;
  // Every answer's witnesses checked independently (design_checks.h), as
  // the test and fuzz builds always do.
  bool check = false;

  bool any() const { return normal_forms || keys || cover || synthesize; }
};

struct RelationKeys {
  Keys keys;
  IdList prime;
  std::size_t work = 0;
};

// A decomposition made, as the tool's own tests judge it.
struct DecompositionChecks {
  bool preserving = false;
  // The dependencies (of the relation) it does not preserve.
  std::vector<std::uint32_t> lost;
  bool lossless = false;
  // Per sub-schema, its normal form within the budget.
  std::vector<SchemaForm> forms;
};

struct SynthesisAnswer {
  Synthesis third;
  DecompositionChecks third_checks;
  BcnfDecomposition boyce_codd;
  DecompositionChecks boyce_codd_checks;
};

struct DesignAnswers {
  DesignRequest request;
  // The relation: every name once; the answers are on its ids.
  Problem relation;
  std::vector<SchemaForm> forms;  // per sub-schema, with normal_forms
  std::optional<RelationKeys> keys;
  // With cover, or synthesize, which starts from it.
  std::optional<MinimalCover> cover;
  std::optional<SynthesisAnswer> synthesis;
  // With check: the first claim whose check failed, else empty. Such an
  // answer is a fault of the search, never one to give.
  std::string check_failed;
};

// The answers request asks for, on relation.
DesignAnswers answer_design(Problem relation, const DesignRequest& request);
// The same on the relation of input, which must outlive the answers.
DesignAnswers answer_design(const Input& input, const DesignRequest& request);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DESIGN_DESIGN_H_
