// What the search's answers rest on, handed over as plain claims that a
// checker can confirm from the problem alone (certificate_checker.h).
//
// A fact is a rule left -> right, of one of two levels: of the given
// dependencies F, when right lies in closure(left) under F; or of the
// grown-set operator G, when right lies in G(left), the closure of left
// under what holds within the sub-schemas. Its proof is a list of steps,
// replayed from left: each step adds ids to the set from ids the set holds
// already, and the set at the end holds right. A step is
// - a dependency whose left side the set holds: it adds ids of its right
//   side. In a fact of G it must hold within a sub-schema, or have been
//   shown preserved;
// - a fact of the same level proven before, whose left side the set holds;
// - in a fact of G, a look at a sub-schema r from ids from of r: it adds
//   ids of r that closure(from) holds, as a fact of F shows, or, without
//   one, as the checker's own closure does.
// A fact may rest on a fact of its level proven before, its base: its
// steps then need to reach the base's left side, and its right side is the
// base's with its own; so a rule to a set that many rules lead to costs
// the rules' left sides, not the set's size each. A claim says which
// dependencies a fact proves preserved: those whose left side holds the
// fact's and whose right side lies within the fact's and their left side.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_CERTIFICATE_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_CERTIFICATE_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "analysis/model/ids.h"

namespace tiskorumo {

// A sub-schema of one name, which the problem marks alone rather than
// lists: a look at it from nothing adds its name when closure(∅) holds it.
inline constexpr std::uint32_t kAloneSchema = UINT32_MAX - 1;
inline constexpr std::uint32_t kNoFact = UINT32_MAX;

enum class FactLevel : std::uint8_t { kGiven, kGrown };
enum class ProofStepKind : std::uint8_t { kLook, kDependency, kFact };

struct ProofStep {
  ProofStepKind kind;
  // The sub-schema of a look (or kAloneSchema), the dependency, or the fact.
  std::uint32_t index;
  // For a dependency within a sub-schema that has not been proven so
  // before, that sub-schema, else kNoSchema; for a look, the fact of F that
  // shows what it adds, or kNoFact.
  std::uint32_t detail;
  IdSpan from;  // a look's start; empty for the others
  IdSpan adds;
};

// Facts and claims made since the checker last took them. Facts are
// numbered on from first_fact, in the order they were added.
class Certificate {
 public:
  // Starts fact number next_fact(), of left -> right, both ascending, and
  // all that base gives, when given; its steps follow.
  std::uint32_t begin_fact(FactLevel level, IdSpan left, IdSpan right,
                           std::uint32_t base = kNoFact);
  void add_step(ProofStepKind kind, std::uint32_t index, std::uint32_t detail,
                IdSpan from, IdSpan adds);
  // Adds a copy of fact k of from, with its steps; returns its number.
  std::uint32_t copy_fact(const Certificate& from, std::size_t k);
  // Claims that fact proves each of dependencies preserved.
  void claim(std::uint32_t fact, std::span<const std::uint32_t> dependencies);

  std::uint32_t first_fact() const { return first_fact_; }
  std::uint32_t next_fact() const {
    return first_fact_ + static_cast<std::uint32_t>(facts_.size());
  }
  std::size_t fact_count() const { return facts_.size(); }
  // Ids held in facts and steps, a measure of the memory taken.
  std::size_t id_count() const { return ids_.size(); }
  // Fact k of those held, its sides and its steps; the spans stay valid
  // until the next add or clear.
  FactLevel fact_level(std::size_t k) const { return facts_[k].level; }
  std::uint32_t fact_base(std::size_t k) const { return facts_[k].base; }
  IdSpan fact_left(std::size_t k) const;
  IdSpan fact_right(std::size_t k) const;
  std::size_t step_count(std::size_t k) const;
  // Step i of fact k.
  ProofStep fact_step(std::size_t k, std::size_t i) const;

  struct Claim {
    std::uint32_t fact;
    std::size_t begin, end;  // in claimed_
  };
  const std::vector<Claim>& claims() const { return claims_; }
  std::span<const std::uint32_t> claimed(const Claim& claim) const {
    return std::span<const std::uint32_t>(claimed_).subspan(
        claim.begin, claim.end - claim.begin);
  }

  // Lets everything go; numbering goes on from next_fact().
  void clear();
  bool empty() const { return facts_.empty() && claims_.empty(); }

 private:
  // Where a fact's or a step's ids are in ids_: one side, then the other.
  // Four bytes each: what one decision hands over is far smaller than that.
  struct Stored {
    std::uint32_t begin, middle, end;
  };
  struct StoredFact {
    FactLevel level;
    std::uint32_t base;
    Stored sides;               // left, right
    std::uint32_t steps_begin;  // in steps_
  };
  struct StoredStep {
    ProofStepKind kind;
    std::uint32_t index;
    std::uint32_t detail;
    Stored sides;  // from, adds
  };
  Stored store(IdSpan first, IdSpan second);
  IdSpan ids(std::size_t begin, std::size_t end) const {
    return IdSpan(ids_).subspan(begin, end - begin);
  }

  std::uint32_t first_fact_ = 0;        // growing
  std::vector<StoredFact> facts_;       // scratch
  std::vector<StoredStep> steps_;       // scratch
  IdList ids_;                          // scratch
  std::vector<Claim> claims_;           // scratch
  std::vector<std::uint32_t> claimed_;  // scratch
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_CERTIFICATE_H_
