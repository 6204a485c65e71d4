/*
 * Replays each fact from its left side in a membership set, accepting a step only when what it
 * starts from is already there, and keeps the facts that pass for later steps, looks and claims to
 * cite. Claims, and steps that place a dependency within a sub-schema, mark it in proven_, which
 * preserved reads; lost and lost_outright work from the problem alone. The first failure turns
 * every later check false. Certificates must therefore be taken in numbering order, and before the
 * answers that rest on them.
 */
#include "analysis/preservation/certificate_checker.h"

#include <algorithm>

namespace tiskorumo {

namespace {

// Only sorted has to be ascending; ids may come in any order, and an empty ids gives true.
bool holds_all(IdSpan sorted, IdSpan ids) {
  return std::all_of(ids.begin(), ids.end(), [&](AttributeId id) {
    return std::binary_search(sorted.begin(), sorted.end(), id);
  });
}

}  // namespace

CertificateChecker::CertificateChecker(const Problem& problem)
    : problem_(problem),
      closure_(problem),
      proven_(problem.dependencies.size(), false),
      in_set_(problem.universe(), false) {}

// Keeps the first reason and drops later ones. The pointer is stored, not the text, so why has to
// outlive the checker, as a literal does. The result is false so that a check can return it
// directly.
bool CertificateChecker::fail(const char* why) {
  if (*failure_ == '\0') failure_ = why;
  return false;
}

bool CertificateChecker::within(std::uint32_t dep, std::uint32_t schema) const {
  if (schema >= problem_.schemas.size()) return false;
  const IdSpan ids = problem_.schemas[schema];
  return holds_all(ids, problem_.dependencies.left(dep)) &&
         holds_all(ids, problem_.dependencies.right(dep));
}

bool CertificateChecker::in_set_holds(IdSpan ids) const {
  return std::all_of(ids.begin(), ids.end(),
                     [this](AttributeId id) { return in_set_[id]; });
}

// Two lookups are enough because check_fact stores a base that has no base itself, so there is no
// chain to follow.
bool CertificateChecker::right_holds(std::uint32_t fact, IdSpan ids) const {
  const IdSpan own = facts_.right(fact);
  const std::uint32_t base = bases_[fact];
  return std::all_of(ids.begin(), ids.end(), [&](AttributeId id) {
    return std::binary_search(own.begin(), own.end(), id) ||
           (base != kNoFact &&
            std::binary_search(facts_.right(base).begin(),
                               facts_.right(base).end(), id));
  });
}

void CertificateChecker::add_to_set(IdSpan ids) {
  for (AttributeId id : ids) {
    if (!in_set_[id]) {
      in_set_[id] = true;
      // set_ lists each marked id once, which lets check_fact unmark them without a walk over the
      // whole universe.
      set_.push_back(id);
    }
  }
}

bool CertificateChecker::check_look(const ProofStep& step) {
  if (!in_set_holds(step.from)) return fail("a look starts outside the set");
  if (step.index == kAloneSchema) {
    // A sub-schema of one name adds it from nothing, through closure(∅).
    if (!step.from.empty() || step.adds.size() != 1 ||
        step.adds[0] >= problem_.alone.size() ||
        !problem_.alone[step.adds[0]]) {
      return fail("a look at a sub-schema of one name is not one");
    }
  } else {
    if (step.index >= problem_.schemas.size()) {
      return fail("a look names no sub-schema");
    }
    const IdSpan schema = problem_.schemas[step.index];
    if (!holds_all(schema, step.from) || !holds_all(schema, step.adds)) {
      return fail("a look takes ids outside its sub-schema");
    }
  }
  if (step.detail != kNoFact) {
    // A fact of F from ids of from that reaches what the look adds.
    const std::uint32_t fact = step.detail;
    if (fact >= facts_.size() || levels_[fact] != FactLevel::kGiven) {
      return fail("a look names no fact of the dependencies");
    }
    // The step's start need not be ascending, but the lookup in holds_all needs it to be, hence
    // the sorted copy. The fact may start from fewer ids than the look: closure only grows with
    // its start, so what follows from a part of from follows from all of it.
    IdList from(step.from.begin(), step.from.end());
    std::sort(from.begin(), from.end());
    if (!holds_all(from, facts_.left(fact)) || !right_holds(fact, step.adds)) {
      return fail("a look's fact does not show what it adds");
    }
    return true;
  }
  // Recomputed from the look's start alone, not from the whole replayed set: ids held outside the
  // sub-schema must not help to show what it adds.
  closure_.clear();
  for (AttributeId id : step.from) closure_.add(id);
  if (!closure_.propagate(step.adds)) {
    return fail("a look adds ids that its start does not determine");
  }
  return true;
}

// The step's ids join the set only after its case has passed, so a step cannot serve as its own
// premise.
bool CertificateChecker::check_step(FactLevel level, const ProofStep& step) {
  const RuleSides& deps = problem_.dependencies;
  switch (step.kind) {
    case ProofStepKind::kLook:
      if (level != FactLevel::kGrown) return fail("a look in a fact of F");
      if (!check_look(step)) return false;
      break;
    case ProofStepKind::kDependency: {
      const std::uint32_t dep = step.index;
      if (dep >= deps.size()) return fail("a step names no dependency");
      // Every given dependency holds under F; under G only those within a
      // sub-schema and those proven preserved.
      if (level == FactLevel::kGrown && !proven_[dep]) {
        if (step.detail == kNoSchema || !within(dep, step.detail)) {
          return fail("a step uses a dependency not proven preserved");
        }
        // Lying within a sub-schema is proof enough for good, so later steps may use the
        // dependency without naming the sub-schema again.
        proven_[dep] = true;
      }
      if (!in_set_holds(deps.left(dep))) {
        return fail("a dependency is applied without its left side");
      }
      // A step may add just a part of the right side, but nothing beyond it.
      if (!holds_all(deps.right(dep), step.adds)) {
        return fail("a dependency adds ids outside its right side");
      }
      break;
    }
    case ProofStepKind::kFact: {
      // The fact being replayed is not in facts_ until check_fact ends, so it can cite neither
      // itself nor a later one, and proofs cannot go in circles.
      if (step.index >= facts_.size() || levels_[step.index] != level) {
        return fail("a step names no fact of its level");
      }
      if (!in_set_holds(facts_.left(step.index))) {
        return fail("a fact is applied without its left side");
      }
      if (!right_holds(step.index, step.adds)) {
        return fail("a fact adds ids outside its right side");
      }
      break;
    }
  }
  add_to_set(step.adds);
  return true;
}

bool CertificateChecker::check_fact(const Certificate& certificate,
                                    std::size_t k) {
  const IdSpan left = certificate.fact_left(k);
  const IdSpan right = certificate.fact_right(k);
  if (!std::is_sorted(left.begin(), left.end()) ||
      !std::is_sorted(right.begin(), right.end())) {
    return fail("a fact's sides are not ascending");
  }
  // Has to run before set_.clear(), as set_ is the only list of the marks left by the last replay.
  for (AttributeId id : set_) in_set_[id] = false;
  set_.clear();
  add_to_set(left);
  const FactLevel level = certificate.fact_level(k);
  for (std::size_t i = 0; i < certificate.step_count(k); ++i) {
    if (!check_step(level, certificate.fact_step(k, i))) return false;
  }
  // The steps must reach the fact's own right side without help from the base, whose right side is
  // not put into the set.
  if (!in_set_holds(right)) return fail("a fact's steps fall short of it");
  std::uint32_t base = certificate.fact_base(k);
  if (base == kNoFact) {
    facts_.add(left, right);
  } else {
    if (base >= facts_.size() || levels_[base] != level) {
      return fail("a fact rests on no fact of its level");
    }
    // With the base's left side reached, all that the base gives follows too.
    if (!in_set_holds(facts_.left(base))) {
      return fail("a fact's steps fall short of its base's left side");
    }
    // Resting on the base's base takes in the base's own right side; what
    // that base gives need not be kept again, so that a chain of rules to
    // one set keeps each rule's few ids, not the set's.
    IdList own(right.begin(), right.end());
    // Say the base has own ids {4} and rests on fact 2, which gives {7, 8}. A new fact with right
    // side {8, 9} gathers {8, 9, 4}, moves its base to fact 2, drops 8 as given there, and is
    // stored with {4, 9}.
    if (bases_[base] != kNoFact) {
      const IdSpan more = facts_.right(base);
      own.insert(own.end(), more.begin(), more.end());
      base = bases_[base];
    }
    const IdSpan given = facts_.right(base);
    std::erase_if(own, [&](AttributeId id) {
      return std::binary_search(given.begin(), given.end(), id);
    });
    // The appended ids break the order that the binary searches in right_holds rely on, and may
    // repeat some of the fact's own.
    std::sort(own.begin(), own.end());
    own.erase(std::unique(own.begin(), own.end()), own.end());
    facts_.add(left, own);
  }
  // levels_ and bases_ share their index with facts_, so all three grow together, and only once
  // the fact has passed.
  levels_.push_back(level);
  bases_.push_back(base);
  return true;
}

bool CertificateChecker::take(const Certificate& certificate) {
  if (*failure_ != '\0') return false;
  // Steps, bases and claims name facts by their number over all certificates, which is their index
  // in facts_ only if no certificate was skipped or taken twice.
  if (certificate.first_fact() != facts_.size()) {
    return fail("facts are missing from the certificates");
  }
  for (std::size_t k = 0; k < certificate.fact_count(); ++k) {
    if (!check_fact(certificate, k)) return false;
  }
  const RuleSides& deps = problem_.dependencies;
  // Claims come after all the facts, so one may name any fact of this certificate or of an earlier
  // one.
  for (const Certificate::Claim& claim : certificate.claims()) {
    if (claim.fact >= facts_.size() ||
        levels_[claim.fact] != FactLevel::kGrown) {
      return fail("a claim names no fact of the grown sets");
    }
    const IdSpan left = facts_.left(claim.fact);
    for (std::uint32_t dep : certificate.claimed(claim)) {
      if (dep >= deps.size()) return fail("a claim names no dependency");
      const IdSpan dep_left = deps.left(dep);
      // The fact may start from less than the dependency's left side, since a grown set only grows
      // with its start.
      if (!holds_all(dep_left, left)) {
        return fail("a claim's fact starts outside the dependency's left side");
      }
      // A fact {1} -> {3} proves {1, 2} -> {2, 3}: 3 comes from the fact, and 2 is in the left
      // side already.
      for (AttributeId id : deps.right(dep)) {
        if (!right_holds(claim.fact, IdSpan(&id, 1)) &&
            !std::binary_search(dep_left.begin(), dep_left.end(), id)) {
          return fail("a claim's fact does not reach the right side");
        }
      }
      proven_[dep] = true;
    }
  }
  return true;
}

// Confirms an answer already given rather than asking an open question: a dependency without proof
// counts as a failure and stops all later checks.
bool CertificateChecker::preserved(std::uint32_t dep, std::uint32_t schema) {
  if (*failure_ != '\0') return false;
  if (dep < proven_.size() && proven_[dep]) return true;
  if (schema != kNoSchema && dep < proven_.size() && within(dep, schema)) {
    proven_[dep] = true;
    return true;
  }
  return fail("a dependency found preserved has no proof");
}

bool CertificateChecker::lost_outright(std::uint32_t dep) {
  if (*failure_ != '\0') return false;
  const RuleSides& deps = problem_.dependencies;
  if (dep >= deps.size()) return fail("a lost dependency is not one");
  // Built once and kept, as it depends on the problem alone. Both listed sub-schemas and those of
  // one name count as holding an id.
  if (held_.empty()) {
    held_.assign(problem_.universe(), false);
    for (std::size_t r = 0; r < problem_.schemas.size(); ++r) {
      for (AttributeId id : problem_.schemas[r]) held_[id] = true;
    }
    for (std::size_t id = 0; id < problem_.alone.size(); ++id) {
      if (problem_.alone[id]) held_[id] = true;
    }
    for (std::uint32_t d = 0; d < deps.size() && !empty_lefts_; ++d) {
      empty_lefts_ = deps.left(d).empty();
    }
  }
  const IdSpan left = deps.left(dep);
  bool beyond = false;  // right holds an id outside left
  for (AttributeId id : deps.right(dep)) {
    if (std::binary_search(left.begin(), left.end(), id)) continue;
    if (!held_[id]) return true;
    beyond = true;
  }
  // Without empty left sides closure(∅) is empty, so a look from nothing adds nothing, and an
  // untouched left side gives no look a start. With left {1}, right {2} and only 2 held, the grown
  // set stays {1}. Without beyond, a right side inside the left would wrongly pass as lost.
  if (beyond && !empty_lefts_ &&
      std::none_of(left.begin(), left.end(),
                   [this](AttributeId id) { return bool{held_[id]}; })) {
    return true;
  }
  return fail("a dependency found lost outright has its right side held");
}

bool CertificateChecker::lost(std::uint32_t dep, IdSpan z) {
  if (*failure_ != '\0') return false;
  const RuleSides& deps = problem_.dependencies;
  if (dep >= deps.size()) return fail("a lost dependency is not one");
  if (!std::is_sorted(z.begin(), z.end()) ||
      std::adjacent_find(z.begin(), z.end()) != z.end()) {
    return fail("a grown set is not ascending");
  }
  if (!holds_all(z, deps.left(dep))) {
    return fail("a grown set lacks its dependency's left side");
  }
  if (holds_all(z, deps.right(dep))) {
    return fail("a grown set holds the right side of a dependency found lost");
  }
  // A sub-schema of one name adds it through closure(∅); every other
  // sub-schema is a part of what closure(z) bounds below.
  if (!empty_closure_) {
    closure_.clear();
    closure_.propagate();
    // Kept as a list of its own, because closure_ is cleared and reused below.
    empty_closure_ = closure_.members();
  }
  std::vector<bool> in_z(problem_.universe(), false);
  for (AttributeId id : z) in_z[id] = true;
  for (AttributeId id : *empty_closure_) {
    if (!in_z[id] && id < problem_.alone.size() && problem_.alone[id]) {
      return fail("a sub-schema of one name adds to a grown set");
    }
  }
  // Every closure(z ∩ r) lies within closure(z): a sub-schema whose part of
  // closure(z) lies in z adds nothing, and only the others need their own.
  closure_.clear();
  for (AttributeId id : z) closure_.add(id);
  closure_.propagate();
  // Copied out of closure_, which the loop below overwrites for each sub-schema it has to look at.
  std::vector<bool> in_closure(problem_.universe(), false);
  for (AttributeId id : closure_.members()) in_closure[id] = true;
  for (std::size_t r = 0; r < problem_.schemas.size(); ++r) {
    const IdSpan schema = problem_.schemas[r];
    // For z {1} with closure {1, 2, 3}, sub-schema {1, 4} is skipped, as its only id in the
    // closure is in z. Sub-schema {2, 3} is not, and gets a closure of its own from the empty part
    // it shares with z.
    const bool adds = std::any_of(
        schema.begin(), schema.end(),
        [&](AttributeId id) { return in_closure[id] && !in_z[id]; });
    if (!adds) continue;
    closure_.clear();
    for (AttributeId id : schema) {
      if (in_z[id]) closure_.add(id);
    }
    closure_.propagate();
    for (AttributeId id : schema) {
      if (closure_.holds(id) && !in_z[id]) {
        return fail("a sub-schema adds to a grown set");
      }
    }
  }
  // z holds the left side and no sub-schema adds to it, so the left side's grown set lies within z
  // and misses part of the right side. z may be larger than that grown set and still prove the
  // loss.
  return true;
}

}  // namespace tiskorumo
