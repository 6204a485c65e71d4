#include "analysis/explanation/explanation.h"

#include <algorithm>
#include <cassert>

#include "analysis/closures/rule_index.h"
#include "analysis/explanation/derivation_builder.h"
#include "analysis/model/hash_mix.h"
#include "analysis/model/number_slots.h"
#include "analysis/preservation/certificate_checker.h"
#include "analysis/preservation/left_side_groups.h"

namespace tiskorumo {

namespace {

// The verdict rests on the certificates of the decisions and on the first
// lost dependency's grown set, which are always checked; every other claim
// (each lost dependency's grown set, each derivation as shown) costs a
// closure a sub-schema or a step, and is checked where asserts are on.
#ifdef NDEBUG
constexpr bool kCheckEveryClaim = false;
#else
constexpr bool kCheckEveryClaim = true;
#endif

// Replays each derivation the explanation shows as a certificate's fact:
// each distinct look a fact of its own, checked once however many
// derivations show it.
class DerivationCheck {
 public:
  explicit DerivationCheck(const Problem& problem) : checker_(problem) {}

  // Whether derivation k of derivations, of a dependency that search (in
  // explain mode) found preserved, holds.
  bool holds(const Derivations& derivations, std::size_t k,
             const PreservationSearch& search, const RuleSides& deps) {
    const std::vector<Derivations::Step> steps = derivations.steps(k);
    certificate_.clear();
    for (const Derivations::Step& step : steps) {
      if (step.kind != StepKind::kSubSchema) continue;
      if (step.distinct >= look_fact_.size()) {
        look_fact_.resize(step.distinct + 1, kNoFact);
      }
      if (look_fact_[step.distinct] != kNoFact) continue;
      const IdList from = sorted(step.from);
      const IdList adds = sorted(step.adds);
      look_fact_[step.distinct] =
          certificate_.begin_fact(FactLevel::kGrown, from, adds);
      certificate_.add_step(ProofStepKind::kLook, step.index, kNoSchema, from,
                            adds);
    }
    const std::uint32_t dep = derivations.dependency(k);
    const std::uint32_t fact = certificate_.begin_fact(
        FactLevel::kGrown, deps.left(dep), sorted(deps.right(dep)));
    for (const Derivations::Step& step : steps) {
      if (step.kind == StepKind::kSubSchema) {
        certificate_.add_step(ProofStepKind::kFact, look_fact_[step.distinct],
                              kNoSchema, {}, step.adds);
      } else {
        certificate_.add_step(ProofStepKind::kDependency, step.index,
                              search.holding_schema(step.index), {}, step.adds);
      }
    }
    certificate_.claim(fact, std::span<const std::uint32_t>(&dep, 1));
    return checker_.take(certificate_) && checker_.preserved(dep);
  }

 private:
  static IdList sorted(IdSpan ids) {
    IdList copy(ids.begin(), ids.end());
    std::sort(copy.begin(), copy.end());
    return copy;
  }

  CertificateChecker checker_;
  Certificate certificate_;               // scratch
  std::vector<std::uint32_t> look_fact_;  // growing: per distinct step
};

// What a text takes at least to show ids: each name and a separator.
std::size_t text_bytes(const Problem& problem, IdSpan ids) {
  std::size_t bytes = ids.size();
  if (problem.name_of_id.size() == problem.universe()) {
    for (AttributeId id : ids) bytes += problem.name_of_id[id].size();
  }
  return bytes;
}

// Whether dependency dep is lost without a search: it has ids on its
// right side outside its left side, and no sub-schema holds any of those;
// or, where no dependency has an empty left side (empty_lefts false), no
// sub-schema holds an id of its left side, so that every look starts from
// nothing and adds nothing.
bool lost_outright(const PreservationSearch& search, const RuleSides& deps,
                   std::uint32_t dep, bool empty_lefts) {
  const IdSpan left = deps.left(dep);
  bool outside = false;
  bool held = false;
  for (AttributeId id : deps.right(dep)) {
    if (std::binary_search(left.begin(), left.end(), id)) continue;
    if (search.in_some_schema(id)) {
      held = true;
    } else {
      outside = true;
    }
  }
  if (!held) return outside;
  if (empty_lefts) return false;
  return std::none_of(left.begin(), left.end(), [&search](AttributeId id) {
    return search.in_some_schema(id);
  });
}

// The explanation's facts, each decision checked when check is set; the
// dependency whose check failed, if one did.
std::optional<std::uint32_t> gather(const Problem& problem,
                                    const ExplainLimits& limits,
                                    SearchOptions options, bool check,
                                    Explanation& explanation) {
  const RuleSides& deps = problem.dependencies;
  const auto count = static_cast<std::uint32_t>(deps.size());
  // The decisions come from the search as the verdict runs it. Explain
  // mode keeps reasons and so finds no single ids' closures one by one;
  // a second search in it decides again only the dependencies derived.
  std::vector<bool> preserved(count, false);
  // Without derivations the first search's holding sub-schemas are all the
  // second would be made for.
  const bool derive = limits.full_derivations > 0;
  {
    options.modes.explain = false;
    options.modes.holding_schemas = !derive;
    options.modes.certify = check;
    PreservationSearch search(problem, options);
    std::optional<CertificateChecker> checker;
    if (check) {
      checker.emplace(problem);
      if (!checker->take(search.certificate())) return 0;
      search.certificate_taken();
    }
    // The distinct grown sets by their hash, as numbers in grown_sets.
    NumberSlots grown_by_hash;
    bool keeping = true;
    std::size_t lost_bytes = 0;  // of the grown sets kept, in a text
    LeftSideGroups groups(search, deps, options.decide_together);
    bool empty_lefts = false;
    for (std::uint32_t dep = 0; dep < count && !empty_lefts; ++dep) {
      empty_lefts = deps.left(dep).empty();
    }
    for (std::uint32_t dep = 0; dep < count; ++dep) {
      // No grown set holds an id that neither X nor any sub-schema holds, so
      // a dependency whose right side's ids outside X are all such is lost,
      // lacking them; so is one whose X no sub-schema touches, lacking all
      // of Y outside X. It needs a search only for a grown set to keep. On
      // the wide walk of 16,000 steps, whose every step has such a lost
      // dependency that grows the rest of the walk, that took --explain
      // from 16.8 s to 0.22 s.
      if (!(keeping && explanation.lost.size() < limits.full_lost) &&
          lost_outright(search, deps, dep, empty_lefts)) {
        if (checker && (kCheckEveryClaim || explanation.lost.empty()) &&
            !checker->lost_outright(dep)) {
          return dep;
        }
        LostDependency lost{dep, kNotKept, {}};
        const IdSpan left = deps.left(dep);
        for (AttributeId id : deps.right(dep)) {
          if (!std::binary_search(left.begin(), left.end(), id)) {
            lost.missing.push_back(id);
          }
        }
        explanation.lost.push_back(std::move(lost));
        continue;
      }
      const bool is_preserved = groups.decide(dep);
      if (checker) {
        const bool confirm =
            is_preserved || kCheckEveryClaim || explanation.lost.empty();
        const bool holds =
            checker->take(search.certificate()) &&
            (!confirm ||
             (is_preserved ? checker->preserved(dep, search.holding_schema(dep))
                           : checker->lost(dep, search.grown_set())));
        search.certificate_taken();
        if (!holds) return dep;
      }
      if (is_preserved) {
        preserved[dep] = true;
        continue;
      }
      LostDependency lost{dep, kNotKept, {}};
      for (AttributeId id : deps.right(dep)) {
        if (!in_run(search.grown_run(), id)) lost.missing.push_back(id);
      }
      // The grown sets kept are those of the first lost dependencies.
      keeping = keeping && explanation.lost.size() < limits.full_lost &&
                explanation.grown_sets.id_count() +
                        search.grown_run().members.size() <=
                    limits.kept_ids;
      if (keeping) {
        // In full, a text shows the grown set in the closure of X and as
        // the last Z, and each id it adds to X twice in the looks.
        const std::size_t grown =
            text_bytes(problem, search.grown_run().members);
        const std::size_t left = text_bytes(problem, deps.left(dep));
        lost_bytes += 2 * grown + 2 * (grown > left ? grown - left : 0);
        keeping = lost_bytes <= limits.text_bytes;
      }
      if (keeping) {
        const IdList grown = search.grown_set();
        const IdLists& sets = explanation.grown_sets;
        grown_by_hash.make_room(sets.size(), [&sets](std::uint32_t set) {
          return hash_id_list(sets[set]);
        });
        const std::size_t slot =
            grown_by_hash.find(hash_id_list(grown), [&](std::uint32_t set) {
              const IdSpan kept = sets[set];
              return std::equal(kept.begin(), kept.end(), grown.begin(),
                                grown.end());
            });
        lost.grown = grown_by_hash[slot];
        if (lost.grown == NumberSlots::kFree) {
          lost.grown = static_cast<std::uint32_t>(sets.size());
          grown_by_hash.set(slot, lost.grown);
          explanation.grown_sets.add(grown);
        }
      }
      explanation.lost.push_back(std::move(lost));
    }
    if (!derive) {
      explanation.holding_schema = search.release_holding_schemas();
      for (std::uint32_t dep = 0; dep < count; ++dep) {
        explanation.derived +=
            preserved[dep] && explanation.holding_schema[dep] == kNoSchema;
      }
    }
  }
  if (derive) {
    options.modes.explain = true;
    options.modes.holding_schemas = false;
    options.modes.certify = false;
    PreservationSearch search(problem, options);
    DerivationBuilder builder(problem);
    std::optional<DerivationCheck> derivation_check;
    if (check && kCheckEveryClaim) derivation_check.emplace(problem);
    explanation.derivations = Derivations(&deps);
    std::size_t derived_bytes = 0;  // of the derivations' steps, in a text
    for (std::uint32_t dep = 0; dep < count; ++dep) {
      if (!preserved[dep] || search.holding_schema(dep) != kNoSchema) continue;
      if (explanation.derived++ >= limits.full_derivations ||
          derived_bytes > limits.text_bytes) {
        continue;
      }
      // The same search in explain mode: the decision is the same.
      if (!search.decide(dep)) return dep;
      builder.build(search, dep, explanation.derivations);
      for (const Derivations::Step& step :
           explanation.derivations.steps(explanation.derivations.size() - 1)) {
        derived_bytes +=
            text_bytes(problem, step.from) + text_bytes(problem, step.adds);
      }
      if (derivation_check &&
          !derivation_check->holds(explanation.derivations,
                                   explanation.derivations.size() - 1, search,
                                   deps)) {
        return dep;
      }
    }
    explanation.holding_schema = search.release_holding_schemas();
  }
  return std::nullopt;
}

}  // namespace

Explanation explain(const Problem& problem, ClosureCache& closures,
                    const ExplainLimits& limits, SearchOptions options,
                    bool check) {
  Explanation explanation;
  std::optional<std::uint32_t> failed =
      gather(problem, limits, options, check, explanation);
  if (failed) {
    // A certificate that fails is a fault of the search, never an answer.
    explanation = Explanation();
    explanation.checked =
        !gather(problem, limits, shortcuts_off(), check, explanation);
    explanation.check_failed = failed;
  }
  std::vector<LostSides> sides;
  sides.reserve(explanation.lost.size());
  for (const LostDependency& lost : explanation.lost) {
    sides.push_back({lost.dependency, lost.missing});
  }
  explanation.repair = plan_repair(problem, sides, closures);
  return explanation;
}

}  // namespace tiskorumo
