// The search behind the preservation test, on a problem's ids.
//
// The grown set z of a dependency X -> Y is the least set that holds X and
// is closed under "add closure(z ∩ r) ∩ r" for every sub-schema r: the
// closure of X under the dependencies that hold within the sub-schemas.
// Any order of steps that reaches that fixpoint gives the same set, so the
// work is ordered for speed, and everything learnt is a fact about that
// closure operator that later searches may apply:
// - a dependency within one sub-schema is preserved outright;
// - z is kept closed under the known rules: the dependencies shown
//   preserved, and every look's result (a look at r from S = z ∩ r proves
//   S -> closure(S) ∩ r, a lemma);
// - a sub-schema is looked at only when z ∩ r has grown since its last
//   look, and only for what closure(X) holds of it beyond z: closure(X) is
//   computed once per search, every closure(z ∩ r) lies within it, and a
//   look stops as soon as it has all of it;
// - a sub-schema looked at again from many ids of z goes on from its last
//   look's closure, fed only the ids that joined z ∩ r since, so that its
//   looks in one search cost one closure together (a few sub-schemas at a
//   time; the others start afresh, the base the engine falls back to);
// - an id held by many sub-schemas is not counted in them as it joins z: a
//   look adds something only where r holds an id of the bound outside z,
//   and those sub-schemas are found from such ids, once a search;
// - computed closures are stored (identical ones once) and become rules
//   S -> closure(S) that later closures fire whole; a look that reaches
//   closure(X) itself has its own closure stored that way too, and one
//   that walked far to its target goes on to twice that and keeps a rule
//   to what it reached; once their share refuses, the closures are let go
//   before the next search;
// - what a single id of a left side grows to under the known rules is
//   stored the same way among them, and fired whole when it meets the
//   target; so that such sets cannot cost more than the run they serve,
//   a run walks their members only within a few times its own work.
//
// Words used below and in the code, for a newcomer:
// - look: at sub-schema r, the closure of z ∩ r, run until it holds its
//   target (what the bound, or without one the dependencies' right sides,
//   holds of r outside z) or ends; z takes what it gained.
// - kept look: a look whose closure run is kept, on an index of the given
//   dependencies of its own, for the next look at the same sub-schema.
// - continued look: a later look at a kept look's sub-schema, going on
//   from its closure fed only the ids of z ∩ r that joined since.
// - core: per member of a run, the groups of start ids whose closure holds
//   it (ClosureRun::core_of), so a fact needs only those start ids.
// - group: a bit of a core; each start id has its own while they fit in
//   64, past that each of 64 runs of consecutive ones shares one
//   (start_group).
// - credit: runs left that keep cores on trial (grown_core_credit_,
//   pair_core_credit_); one whose rule needed fewer ids renews it.
// - crowded: an id held by more than SearchOptions::crowded_schemas
//   sub-schemas; it joins z without being counted in them, and those worth
//   a look are found later from the bound (find_from_missing).
// - bound: a closed set holding X, closure(X) or a stored closure; every
//   closure(z ∩ r) lies within it, so it gives each look its target.
// - widest set: the largest stored set a look fired; it lies in the
//   closure of the start ids that led to it, which a rule then records.
// - saturation: a stored bound's ids that some sub-schema holds, with X;
//   a z holding them all is the fixpoint, and the run stops there.
// - settled: a dependency within one sub-schema, preserved outright,
//   decided without a search.
// - derivable: the dependency that the last decision showed preserved by
//   a search, whose grown run a derivation may then read.
//
// What each learnt fact claims, and why the claim holds. F is the given
// dependencies and closure() is under F; G(S) is the grown set of S, the
// closure of S under what holds within the sub-schemas. A claim about F
// lies in dependencies_and_closures_, one about G in proven_; the test and
// fuzz builds check each as it is made (FactAudit), and the verdicts are
// checked against certificates (certificate_checker.h).
// - Core: in a run that keeps cores, each member m lies in the closure of
//   the start ids in the groups of core_of[m]. A start id has its own
//   group; a rule fires with the union of its left ids' groups, and a rule
//   with a core (below) with its core's, for the members it adds outside
//   its left side only. An id added again by a rule of fewer groups takes
//   them: that rule alone derives it.
// - Stored closure: a set closure(S) for the start S of a look or bound
//   that ran to its end, so closed under F; only such sets serve as bounds.
// - Rule S -> W with core C (a look's closure, the bound's rule X ->
//   closure(X)): W lies in closure(S), and W outside S in closure(C), as
//   C's groups are all that the members outside S needed.
// - Core set of that rule: C with W outside S, all of which lies in
//   closure(C); kept with a rule C -> it.
// - Rule to the bound from a look's start S that reached it by a rule L ->
//   B with core K: closure(S) holds L, so B = closure(L) lies in it; B
//   outside S needs K's groups and those of L's ids outside K and S.
// - Widest-set rule from the start ids behind the largest set W a look
//   fired by L -> W with core K: all of W needs the groups of all of L, but
//   the core set of that rule needs K's alone, and is taken when it is
//   large enough.
// - Reached rule from a look's start S to what its run R reached, target
//   or none: R lies in closure(S), and R outside S in closure(C) for the
//   start ids C its cores name; R need not be closed, so it is no bound.
// - Bound: closure(X), or a stored closure holding X; either is closed
//   under F and holds G(X), so every closure(z ∩ r) lies within it, and z
//   can take only its ids that some sub-schema holds (saturation).
// - Lemma from a look at r from S (or its core): what the look gained lies
//   in closure(S) ∩ r, a dependency that holds within r, so in G(S).
// - Dependency within one sub-schema, or shown preserved: its right side
//   lies in G(left).
// - Grown-set rule C -> M: each member of M has a core within C's groups
//   in the run that grew G(X), so lies in G(C).
// - Single id's closure under proven_: each rule of proven_ holds in G,
//   so what they give from {a} lies in G({a}).
// - Kept look: its run is closure(z ∩ r) grown as z ∩ r grows, on an
//   index of F alone; what it gains is a lemma from all of z ∩ r.
// - Left-side group: the ids of X that no sub-schema holds never meet a
//   sub-schema, so G(X) is they with G of the rest; a group's search for
//   the rest that reaches all right sides proves each member.
#ifndef TISKORUMO_ANALYSIS_PRESERVATION_PRESERVATION_SEARCH_H_
#define TISKORUMO_ANALYSIS_PRESERVATION_PRESERVATION_SEARCH_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "analysis/closures/rule_index.h"
#include "analysis/closures/unit_closures.h"
#include "analysis/model/buckets.h"
#include "analysis/model/generations.h"
#include "analysis/model/number_slots.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/certificate.h"
#include "analysis/preservation/fact_audit.h"

namespace tiskorumo {

// What a caller wants the search to keep beside its answers. None changes
// a verdict or how the search finds it, only what it hands over; the
// tuning in SearchOptions leaves them alone.
struct SearchModes {
  // Keep what a derivation needs: why each id joined a grown set, what each
  // look gave and from which start ids (its core, or all of z ∩ r for a
  // continued look), where each lemma came from. A derivation's step cites
  // a look or a dependency, so the facts no step can cite are not kept:
  // single ids' closures but where found all at once, with how they were
  // reached, and grown-set rules. Cores and kept looks stay on: without
  // them the subset ladder of 2,000 levels took 3.4 s against 0.01 s.
  bool explain = false;
  // Keep each dependency's holding sub-schema, as explain mode does, for a
  // caller that wants that alone.
  bool holding_schemas = false;
  // Hand over a certificate of every answer (certificate.h): keep why each
  // id joined a grown set, what each look gave and where each fact came
  // from, as explain mode does, on every shortcut.
  bool certify = false;
  // For the tests of what a failed check leads to: each decision's fact is
  // handed over without its steps, so that its check fails.
  bool forge_certificates = false;
};

// The search's modes, its switches and every constant that tunes it, each with
// the measurement or the reason behind its value. None changes a verdict: the
// randomized comparison and the fuzzer vary every field, the numbers at
// zero, at their default and large.
struct SearchOptions {
  SearchModes modes;

  // Each shortcut can be turned off.
  bool settle_within_schema = true;
  bool apply_proven = true;
  bool lemmas = true;
  bool store_closures = true;
  bool bound_looks = true;
  bool memoize = true;
  bool unit_closures = true;  // all at once over a small universe
  // A look that stops at its target keeps a rule from the start ids that
  // led to the largest stored set it fired, when that set has at least
  // widest_set_size ids, to that set.
  bool widest_set_rules = true;
  // A look that stops at its target, having walked at least
  // widest_set_size ids beyond its start and gain and beyond the largest
  // stored set it fired, goes on to twice the ids it holds and keeps a rule
  // from its start to what it reached: later looks from that start whose
  // targets lie within get them by the rule, and the sizes double from one
  // such rule to the next. On the star of 4,000 after a filler, each look
  // from {X} walked the chain up to its own target and left nothing,
  // 28.5 s.
  bool reached_rules = true;
  // A look that ran to its end short of its target, under a stored closure
  // taken as the bound, has closure(X) computed as the bound instead.
  bool tighten_bound = true;
  // A search that finds its dependency preserved keeps a rule of the known
  // ones from the ids of X that the right side needs to what of the grown
  // set those give, when that is fewer ids than X (see core_min_start).
  bool grown_set_rules = true;
  // Dependencies with one left side, wherever they stand and leaving out
  // names that no sub-schema holds, are decided by one search whose target
  // is all their right sides, and one by one only when it fails (see
  // LeftSideGroups): on the 2-name ladder of 2,000 levels, whose probes
  // share their left side and each walked down the ladder again, that took
  // 2.02 G instructions to 0.04 G, and probes that differ only in a name no
  // sub-schema holds 33.7 G to 0.05 G at 4,000; undetermined names and
  // clusters took 35% and 45% fewer; a group with a lost dependency costs
  // one search more (pair ring +8%).
  bool decide_together = true;
  // Visits an unbounded look may take, look_slack plus look_visits_per_id
  // for each id of z, before the bound is computed: by then the look has
  // cost about what a closure of z, the bound, costs at least. Chosen by
  // that argument; no other values were measured.
  std::size_t look_slack = 64;
  std::size_t look_visits_per_id = 4;
  // Visits a run of the known rules may take, known_slack plus
  // known_visits_per_id for each id it gains, before it gives up (SIZE_MAX:
  // never): over many dependencies and few attributes a whole closure
  // under them costs as much as all of them.
  std::size_t known_slack = SIZE_MAX;
  std::size_t known_visits_per_id = 8;
  // Ids of z the known rules take up before the first look, and after each
  // look known_pause_growth times as many more (SIZE_MAX: run them to the
  // end first), so that a target that looks reach sooner is not left
  // waiting behind a long run of rules; growing by a factor adds at most a
  // logarithmic number of looks.
  std::size_t known_pause = 64;
  std::size_t known_pause_growth = 2;
  // Ids a run of z may walk in stored sets beyond one per id it holds and
  // rule it visits, so that such sets never cost more than the run they
  // serve.
  std::size_t set_walk_slack = 64;
  // The largest universe whose single ids' closures are found in one go:
  // their bit matrix takes universe^2 bits, 8 KB at 256.
  std::size_t unit_closure_limit = 256;
  // Stored closures remembered as bounds for each first id of a left side:
  // in dense dependency sets most left sides grow to one of a few closures.
  std::size_t bounds_per_id = 4;
  // Lemmas of two start ids or more that gain at least this many ids have
  // them as a stored set kept once: on the scan look of 2,000 names every
  // probe's look gained the same 2,000 ids, and a copy each took 3 bytes
  // per input byte.
  std::size_t set_lemma_size = 16;
  // Looks and bounds from at least this many ids keep cores, so that their
  // lemmas and stored closures need only the start ids they used: on the
  // subset ladder of 800 levels that took the run from 18.4 s to 0.3 s.
  // From fewer a lemma can drop little, and the star, whose looks start
  // from two ids, took 25% more instructions with them.
  std::size_t core_min_start = 3;
  // Looks and bounds from fewer ids, but at least two, keep cores too until
  // pair_core_trials of them in a row gave rules that needed all of their
  // start: on the subset ladder of 1-name levels with 16 names of its own,
  // whose looks start from a level and a probe's name, that took 4,000
  // levels from 37.7 G instructions to 0.14 G; on the pair ring, whose
  // rules need both ids, cores throughout cost 3% more.
  std::size_t pair_core_trials = 64;
  // An id held by more sub-schemas than this is not counted in them as it
  // joins z: the ones worth a look hold an id of the bound that z lacks,
  // and are found from those ids once the other looks are done, once a
  // search; ids that join later are counted in theirs. On the wide name of
  // 15,000 sub-schemas, every one holding the name that each probe's left
  // side holds, counting it in them all took 89% of the instructions.
  std::size_t crowded_schemas = 64;
  // A sub-schema looked at again in one search from at least this many ids
  // of z keeps its look's closure and goes on from it with only the ids
  // that joined since: on the wide walk of 8,000 steps, whose one large
  // sub-schema each step looked at again, restarting took 3.04 G
  // instructions, going on 0.15 G. Past kept_looks, the others start
  // afresh. Below 64 ids a restart costs little, and a fresh look fires
  // stored closures and keeps cores.
  std::size_t continued_min_start = 64;
  // Sub-schemas that keep their looks' closures at once, each with an index
  // of the given dependencies of its own, 4 bytes a name and 6 a
  // dependency, made when first used: on the wide walk of 8,000 steps with
  // its large sub-schema split in two, each step looking at one half, one
  // kept closure left the other half restarting, 1.53 G instructions; two
  // took 0.16 G. Three halves would restart again: each costs memory.
  std::size_t kept_looks = 2;
  // Smaller sets than this give a rule that spares little walking.
  std::size_t widest_set_size = 16;
  // Looks run short under a stored closure taken as the bound, in one
  // search, before closure(X) is computed instead: over 109 attributes
  // and 100,000 dependencies, where a closure of X costs all of them,
  // tightening after one look took the undetermined names from 0.37 to
  // 0.8 s; on the subset ladder, whose closing dependency's looks each
  // went round the ladder, 16 of them cost little.
  std::size_t tighten_after = 16;
  // Searches in a row whose right side needed all of X, after which the
  // grown set keeps no cores: on the 4-name ladder, where every probe needs
  // its whole left side, cores took 29% more instructions.
  std::size_t grown_core_trials = 64;
  // The budget in ids: budget_per_id for every id of the problem's lists,
  // plus budget_floor, so that facts never cost more than a constant times
  // the input. The floor's facts, some 100 KB, fit within what a trivial
  // run leaves of the memory bound's 4 MiB; with 16,384 ids the inputs of
  // 30 to 300 KB took up to 8 bytes per input byte, and the 2-name ladder
  // of 2,000 levels 2.5% fewer instructions.
  double budget_per_id = 0.5;
  std::size_t budget_floor = std::size_t{1} << 12;
  // Each kind of fact stored takes at most its share of the budget; see
  // FactBudget for the measurements behind them.
  double closure_share = 1.5;
  double memo_share = 0.5;
  double lemma_share = 4;
};

// Certify mode: a stored set that a run fired, by a rule whose fact of the
// certificate is fact, from left, to set without the ids of outside_of; a
// fact that claims a part of that set takes the part from it, as the run
// may not have taken those ids up, or not through the start ids claimed.
struct FiredSet {
  std::uint32_t fact = kNoFact;
  IdList left;
  IdSpan set;
  IdSpan outside_of;
  // Whether the firing gives id, which its left side does not hold.
  bool covers(AttributeId id) const {
    return std::binary_search(set.begin(), set.end(), id) &&
           !std::binary_search(outside_of.begin(), outside_of.end(), id) &&
           !std::binary_search(left.begin(), left.end(), id);
  }
};

// Every switch of SearchOptions off: the search the textbook gives, on
// the indexed closure.
SearchOptions shortcuts_off();

// The budget of the facts that a search stores, in ids, and what each
// kind has spent of its share: closures stored in one index, lemmas and
// single ids' closures in another. The indexes count their own ids; the
// lemmas' part of the second is counted here, by spend_lemma and
// spend_lemma_set, which every lemma and its stored set must pass.
//
// Each kind of fact has a budget of its own: with one budget for all, the
// closures stored early on a ladder of 8,000 levels took every id, the
// lemmas that spare each probe a walk back over the ladder found none left,
// and the run went from 1 s at 4,000 levels to 278 s. Without lemmas a
// look repeats in every search that needs it, so they get the most: four
// times the budget, each lemma counted with what its rule costs beside its
// ids (with twice, the 2-name ladder of 4,000 levels took 23.9 G
// instructions instead of 9.5 G). Stored
// closures get one and a half times the budget: with the budget alone the
// 2-name ladder of 4,000 levels took 9.61 G instructions, with that share
// 9.08 G, and with twice the budget 8.91 G but 4.2 bytes per input byte at
// 8,000 levels. Single ids' closures get half: on the memo chain, which
// stores the most of them, the run takes as many instructions as with the
// whole and 0.15 bytes less per input byte. Each index is let go whole
// when a share of it is full (closures_full, proven_full), so that it
// holds what the searches since needed.
class FactBudget {
 public:
  // What a rule costs beside its ids, in ids: its sides' offset and length,
  // and its entry, link and scan mark in the index. A measure of the
  // layout, not a tuning.
  static constexpr std::size_t kRuleCost = 4;

  // The shares of options for a problem of input_ids ids in its lists;
  // closures and proven must outlive the budget.
  FactBudget(const SearchOptions& options, std::size_t input_ids,
             const RuleIndex& closures, const RuleIndex& proven);

  // Whether the closures' share can take ids more. A refusal that an
  // emptied share would take, of a share at least half spent, asks for the
  // share to be emptied before the next search (closures_full).
  bool closures_afford(std::size_t ids) const {
    if (closures_->own_ids() + ids <= closure_cap_) return true;
    if (2 * ids <= closure_cap_ && 2 * closures_->own_ids() >= closure_cap_) {
      closures_full_ = true;
    }
    return false;
  }
  // Whether the closures' share refused a fact since it was last emptied;
  // closures_emptied says that it has been.
  bool closures_full() const { return closures_full_; }
  void closures_emptied() { closures_full_ = false; }
  // Whether the lemmas' share can take ids more, beside what each lemma's
  // rule costs; and the single ids' closures'. A lemma refused that an
  // emptied share would take, of a share at least half spent, asks for
  // proven_ to be emptied before the next search (proven_full); a single
  // id's closure refused does not: on the memo chain, whose closures fill
  // their share, that took 47% more instructions.
  bool lemmas_afford(std::size_t ids) const;
  bool memos_afford(std::size_t ids) const {
    return proven_->own_ids() - lemma_ids_ + ids <= memo_cap_;
  }
  // Whether the lemmas' share refused a fact since proven_ was last
  // emptied; proven_emptied says that it has been.
  bool proven_full() const { return proven_full_; }
  void proven_emptied() {
    proven_full_ = false;
    lemma_ids_ = 0;
    lemma_count_ = 0;
  }
  // Whether the facts of one decision's looks, made aside in certify mode,
  // of ids ids, still fit the lemmas' share.
  bool looks_fit(std::size_t ids) const { return ids <= lemma_cap_; }

  // Counts a lemma's rule of ids ids.
  void spend_lemma(std::size_t ids) {
    lemma_ids_ += ids;
    ++lemma_count_;
  }
  // Counts a lemma's stored set of ids ids.
  void spend_lemma_set(std::size_t ids) { lemma_ids_ += ids; }
  std::size_t lemma_count() const { return lemma_count_; }

#ifndef NDEBUG
  // Asserts that the lemmas have spent no more than their share, and the
  // closures no more than theirs and what one fact may pass it by. The
  // single ids' closures are not checked: memos_afford takes them as
  // proven's own ids less the lemmas' count, which differs from the
  // lemmas' own ids (a rule to a set from one id stores none, a grown-set
  // rule stores its core twice).
  void check_within_caps() const;
#endif

 private:
  const RuleIndex* closures_;
  const RuleIndex* proven_;
  // The most ids each pool may take: its share of the budget.
  std::size_t closure_cap_ = 0;
  std::size_t memo_cap_ = 0;
  std::size_t lemma_cap_ = 0;
  std::size_t lemma_ids_ = 0;    // ids of proven's lemmas
  std::size_t lemma_count_ = 0;  // proven's lemmas
  mutable bool closures_full_ = false;
  mutable bool proven_full_ = false;
};

class PreservationSearch {
 public:
  // problem must outlive the search.
  PreservationSearch(const Problem& problem, const SearchOptions& options);

  // Whether the grown set of dependency dep of the problem holds its right
  // side. Decide the dependencies in order: every one shown preserved
  // speeds up the later ones.
  bool decide(std::uint32_t dep);
  // Whether the grown sets of the dependencies deps, whose left sides have
  // the same ids that some sub-schema holds, hold all their right sides.
  // Derives nothing. When false, the search reached the fixpoint, and
  // outside explain mode each member whose right side it holds is preserved
  // all the same, with its fact in certify mode: those are marked in
  // preserved_each, one flag per member, where given.
  bool decide_together(std::span<const std::uint32_t> deps,
                       std::vector<bool>* preserved_each = nullptr);
  // Whether some sub-schema holds id.
  bool in_some_schema(AttributeId id) const {
    return schemas_of_.size_of(id) != 0 ||
           (!problem_.alone.empty() && problem_.alone[id]);
  }
  // Whether dependency dep lies within one sub-schema, decided without a
  // search.
  bool settled(std::uint32_t dep) const { return settled_[dep]; }

  // The sub-schema that holds dependency dep whole, making it preserved
  // outright, or kNoSchema. Known in explain mode.
  std::uint32_t holding_schema(std::uint32_t dep) const {
    return holding_schema_.empty() ? kNoSchema : holding_schema_[dep];
  }
  // Hands over holding_schema's table, after which it says kNoSchema.
  std::vector<std::uint32_t> release_holding_schemas() {
    return std::move(holding_schema_);
  }

  // The grown set of the dependency decided last, ascending; after a
  // decision that it is not preserved, the whole fixpoint.
  IdList grown_set() const;

  // Explain mode: what the decision made last kept of how its grown set
  // grew, for a derivation (see derivation_builder.h). The grown set's
  // members in the order they joined, each with its reason.
  const ClosureRun& grown_run() const { return grown_; }
  // Whether the decision made last found dep preserved by a search, so
  // that grown_run holds how.
  bool derivable(std::uint32_t dep) const { return dep == derivable_; }
  // The start reason of ids that every grown set holds from the outset:
  // they lie in closure(∅) and in some sub-schema.
  static constexpr std::uint32_t kBaseReason = 1;
  // A rule of the known ones that an entry reason names: a dependency
  // shown preserved, or a lemma, proven by a look at a sub-schema.
  struct Source {
    bool dependency;
    std::uint32_t index;  // of the dependency, or of the lemma's sub-schema
    IdSpan left;
  };
  Source source_of(std::uint32_t entry) const;
  // Look k of the decision made last that gained something, which a caller
  // reason names: its sub-schema and its start z ∩ r.
  struct Look {
    std::uint32_t schema;
    IdSpan start;
  };
  Look look_record(std::uint32_t k) const;
  // Single ids' closures, with how each id was reached, where found all at
  // once.
  const UnitClosures& single_id_closures() const { return unit_; }

  // Certify mode: the facts and claims made since the certificate was last
  // taken, for a CertificateChecker; after a decision that found its
  // dependencies preserved, a claim of them. certificate_taken lets them go.
  const Certificate& certificate() const { return certificate_; }
  void certificate_taken() { certificate_.clear(); }
  // A sub-schema holding id, which some sub-schema must.
  std::uint32_t first_schema_of(AttributeId id) const;

  std::size_t schema_count() const { return problem_.schemas.size(); }
  IdSpan schema(std::uint32_t r) const { return problem_.schemas[r]; }

 private:
  struct KeptLook;

  // --- Construction and the decision loop (preservation_search.cpp) ---
  std::uint32_t within_one_schema(std::uint32_t dep) const;
  // Resets the scratch of one decision (decision_, the sub-schemas'
  // marks, the kept looks) for a search from left.
  void begin_search(IdSpan left);
  bool decide_target(IdSpan left, IdSpan target,
                     std::span<const std::uint32_t> deps);
  // After a failed decide_together of deps: marks in each the members
  // whose right sides the fixpoint holds, and keeps their facts.
  void members_in_fixpoint(std::span<const std::uint32_t> deps,
                           std::vector<bool>& each);
  bool search(std::span<const std::uint32_t> deps);
#ifndef NDEBUG
  // Asserts what must hold after each search, for the test and fuzz
  // builds: the queue's and the sub-schemas' counts against z, the
  // budgets within their caps (FactBudget::check_within_caps), each kept
  // look's cursors within the lists they walk, and the saturation without
  // X's ids outside the sub-schemas.
  void check_invariants() const;
#endif

  // --- Stored facts (search_facts.cpp) ---
  static constexpr std::size_t kRuleCost = FactBudget::kRuleCost;
  // Stored sets of one kind, each kept once, found by a hash of their
  // members: four bytes a slot, where a node map took some 40 bytes a set
  // (0.3 MB for the 8,500 closures that the scan look of 8,500 stores).
  struct SetsByHash {
    NumberSlots slots;      // growing: set numbers by hash
    std::size_t count = 0;  // growing: sets in slots
  };
  // The set of index in sets whose members are ids, or kNoSet.
  static std::uint32_t find_set(const RuleIndex& index, SetsByHash& sets,
                                IdSpan ids, std::uint64_t hash);
  // Adds set, of members with that hash, which sets does not hold yet.
  static void keep_set(const RuleIndex& index, SetsByHash& sets,
                       std::uint32_t set, std::uint64_t hash);
  // Stores run's members as a closure unless the same set is stored or
  // the closures' share cannot take it; returns its set, or kNoSet.
  std::uint32_t store_closure(const ClosureRun& run);
  // Empties the stored closures and every rule to them, between searches,
  // once their share is full: dependencies_and_closures_ holds the given
  // dependencies alone again.
  void empty_closures();
  // The same for proven_: it holds the dependencies settled or shown
  // preserved alone again, and every id is memoized afresh.
  void empty_proven();
  // via: in certify mode, the fact of F of what the look gained.
  void add_lemma(std::uint32_t schema, IdSpan left, std::uint32_t via);
  // The set of proven_ holding members (ascending), kept once, or kNoSet
  // when the lemmas' budget cannot take it and rule_cost more.
  std::uint32_t lemma_set(IdSpan members, std::size_t rule_cost);
  // Cores (ClosureRun::core_of): whether a run from start_size ids keeps
  // them (with pairs, also one from fewer than core_min_start while
  // pair_core_credit_ lasts); adds start to run, each id with its group;
  // the groups that a run's members outside start need (all when the run
  // keeps none); and the ids of start in groups, with the copies before
  // them in explain mode, in core_ unless that is all of start.
  bool keep_cores(std::size_t start_size, bool pairs) const;
  static void add_start(ClosureRun& run, IdSpan start);
  static std::uint64_t groups_outside(const ClosureRun& run, IdSpan start);
  IdSpan core_part(IdSpan start, std::uint64_t groups);
  // Stores the members of closure, of start, that core's ids give, and the
  // rule from core to them; returns that set, or kNoSet.
  std::uint32_t store_core_closure(std::uint32_t closure, IdSpan start,
                                   IdSpan core, std::uint32_t fact);
  // The groups of run's start ids whose closure holds the whole set that
  // rule (RuleIndex::set_rule, or kNoRule) fired with core_source, but for
  // the ids of start.
  std::uint64_t whole_core(const ClosureRun& run, std::uint32_t rule,
                           std::uint64_t core_source, IdSpan start) const;
  // Counts a run that kept cores against pair_core_credit_: a rule from
  // core_size < start_size ids renews the credit, one from all spends it.
  void count_pair_core(std::size_t start_size, std::size_t core_size);
  void add_grown_rule(IdSpan right);
  void memoize(IdSpan ids);
  // Whether id, memoized before, is to be again (see memo_round_).
  bool memo_stale(AttributeId id);
  // Records an own rule of proven_ just added: a lemma's sub-schema and
  // the fact of F of its look, or kNoSchema and its fact.
  void note_own_rule(std::uint32_t schema, std::uint32_t via,
                     std::uint32_t fact);
  // Adds the rule left -> set to dependencies_and_closures_ with its fact,
  // as RuleIndex::add_set_rule does.
  void add_closure_rule(IdSpan left, std::uint32_t set, IdSpan core,
                        std::uint32_t core_set, std::uint32_t fact);
  // Adds the closure rule start -> set that run found, with the core of
  // start's groups as its reason where that is narrower; a core of at
  // least min_core ids gets a set of its own (store_core_closure).
  void add_cored_closure_rule(const ClosureRun& run, IdSpan start,
                              std::uint32_t set, IdSpan core,
                              std::uint64_t groups, std::size_t min_core);
  // The rules a look at start_ leaves, with look_ its run: its closure,
  // when the run went to its end; the bound, when it reached the bound's
  // rule; the widest set it fired, when it stopped at its target.
  void add_look_closure_rule();
  void add_bound_rule();
  void add_widest_set_rule();
  // Whether the look's run, stopped at its target, walked enough beyond
  // the sets it fired to be kept (SearchOptions::reached_rules); and the
  // rule from its start to what it reached.
  bool reached_worth_keeping() const;
  void add_reached_rule();
  // Has look_'s run, which holds its target, go on without one to twice
  // the ids it holds.
  void extend_reached_look();

  // --- The bound (search_bound.cpp) ---
  std::uint32_t* bounds_of(AttributeId id);
  bool reuse_bound(IdSpan ids);
  void remember_bound(std::uint32_t set);
  void load_bound(std::uint32_t set);
  void compute_bound();
  // Has limits stop the run of z once it holds the loaded bound's
  // saturation, with X's ids added to it; remove_left_from_saturation
  // takes out again those of X that no sub-schema holds.
  void limit_by_bound(RunLimits& limits);
  void remove_left_from_saturation();
  // Counts the ids of the bound (or, without one, that z may take) that
  // schema holds, into its in_bound.
  void count_bound(std::uint32_t schema);

  // --- Looks (search_looks.cpp) ---
  // Starts tracking schema in this search, its state reset, unless it is
  // tracked already.
  void track_schema(std::uint32_t schema);
  // Counts the members that joined z since the last call in the
  // sub-schemas that hold them, and queues those; crowded ids are put
  // aside in Decision::crowded_joined instead.
  void count_joined_ids();
  // Tracks, and counts z in, the sub-schemas that hold an id of the bound
  // outside z, for the crowded ids that joined without being counted in
  // theirs.
  void find_from_missing();
  // Looks at schema: adds to z what closure(z ∩ r) holds of it. Returns
  // false, having done nothing, when an unbounded look proves costly.
  bool look(std::uint32_t schema);
  // The kept look that a look at schema from start_ is to take, or null
  // when it starts afresh.
  KeptLook* slot_for(std::uint32_t schema);
  // A look at schema on kept, started now from start_ to target_ when
  // fresh, else going on from its closure with the ids of z that joined
  // since.
  void continued_look(KeptLook& kept, std::uint32_t schema, bool fresh);
  void drop_kept_looks();
  // Adds gained_ to z after a look at schema, with core as the groups of
  // z's cores that they need.
  void take_gains(std::uint32_t schema, IdSpan from, std::uint64_t core,
                  std::uint32_t via);

  // --- Certify mode (search_certificate.cpp) ---
  // The index a run was on: proven_ (its facts are of G),
  // dependencies_and_closures_, or a kept look's index of the given
  // dependencies (facts of F).
  enum class TracedIndex { kProven, kClosures, kKept };
  // The fact left -> right, left ascending, of a run that kept reasons: its
  // steps traced back from right, each through the first reason of an id
  // whose core lies within groups (all ids: ~0), in the order the ids
  // joined; returns its number.
  std::uint32_t trace_fact(const ClosureRun& run, TracedIndex index,
                           IdSpan left, IdSpan right, std::uint64_t groups,
                           FiredSet fired = {}, Certificate* into = nullptr);
  // The fact of F of what a look gained from from, made aside, in
  // decision_.look_facts, as it looks: only a lemma kept, or a decision
  // that needs the look, commits it to the certificate, so that a look's
  // proof costs memory only where it is used. Returns its number there.
  std::uint32_t trace_look(const ClosureRun& run, TracedIndex index,
                           IdSpan from, std::uint64_t groups);
  // The certificate's number of a look's fact, committed when first asked.
  std::uint32_t commit_look(std::uint32_t look_fact);
  // The left side of the fact of own rule rule of dependencies_and_closures_:
  // its core, or its left side when it has none.
  IdSpan closure_fact_left(std::uint32_t rule) const;
  // The fact of a set that a run fired by its rule (RuleIndex::set_rule, or
  // kNoRule for the rule from id alone), taken as the rule's core set.
  FiredSet fired_set(std::uint32_t rule, AttributeId id,
                     bool core_set = false) const;
  // The fact of F that a rule to set from left, of run, claims: all of set,
  // or without outside_of (the rule's left side) the ids of set outside it,
  // for left, a part of it, with groups those of left's ids.
  std::uint32_t certify_closure_rule(const ClosureRun& run, IdSpan left,
                                     std::uint32_t set, IdSpan outside_of,
                                     std::uint64_t groups, FiredSet fired = {});
  // A step of a fact being traced: what it is, and its adds.
  struct TraceStep {
    struct Step {
      ProofStepKind kind;
      std::uint32_t index;
      std::uint32_t detail;
      IdSpan from;
    };
    Step step;
    std::size_t begin, end;  // in trace_adds_
  };
  // The left side that reason needs in a run on index, but for a single
  // id's; and the step it makes for id, its facts made when first needed.
  IdSpan reason_left(TracedIndex index, Reason reason) const;
  TraceStep::Step step_of(TracedIndex index, Reason reason, AttributeId id);
  // The fact of own rule of proven_ rule, of entry entry, made when first
  // asked for.
  std::uint32_t rule_fact(std::uint32_t rule, std::uint32_t entry);
  // The fact of id's closure under the dependencies settled, found at once.
  void certify_unit_closure(AttributeId id, const IdList& closure);
  // The fact of a search that reached target from X, and a claim that
  // it proves deps.
  void certify_search(IdSpan target, std::span<const std::uint32_t> deps);

  // Each member is tagged fixed (set up by the constructor), growing (facts
  // that later decisions use) or scratch (of one decision or one look).

  // --- Fixed after construction ---
  const Problem& problem_;       // fixed
  const SearchOptions options_;  // fixed
  Buckets schemas_of_;           // fixed: per id, the sub-schemas holding it
  std::size_t most_schemas_of_ = 0;  // fixed: the longest of those lists
  IdList empty_closure_;             // fixed: closure(∅)
  IdList base_;  // fixed: closure(∅) within the sub-schemas, in every z
  std::vector<bool> settled_;  // fixed: per dependency, within one schema
  // Per id, whether some dependency's right side holds it: no closure adds
  // another id.
  std::vector<std::uint64_t> determined_;  // fixed
  std::size_t known_slack_ = SIZE_MAX;     // fixed: options_.known_slack
  // Explain and certify modes: per dependency the sub-schema holding it,
  // or kNoSchema; and how single ids' closures were reached, where found
  // all at once.
  std::vector<std::uint32_t> holding_schema_;  // fixed
  UnitClosures unit_;                          // fixed
  // Explain mode, with names: per id, whether it is a later copy of the
  // name of the id before it (problem.h). A set of ids stands for a list of
  // names only when it holds every copy before each it holds, so the start
  // ids a derivation cites are taken with those copies (core_part).
  std::vector<std::uint64_t> later_copy_;  // fixed
  // Each fact checked as it is learnt, where asserts are on.
  FactAudit audit_;  // fixed
  // The first ids of the left sides that searches start from, ascending:
  // the only ids a bound is asked for (see bounds_of_).
  std::vector<AttributeId> bound_keys_;  // fixed

  // --- Stored facts and their budgets ---
  // Every given dependency, then the closures stored as rules to them.
  RuleIndex dependencies_and_closures_;  // growing
  // The facts proven: dependencies shown preserved, lemmas, and single
  // ids' closures under them.
  RuleIndex proven_;  // growing
  // What the two may store beyond the given dependencies.
  FactBudget budget_;  // growing
  // Per own rule of proven_ its lemma's sub-schema, or kNoSchema (explain
  // and certify modes).
  std::vector<std::uint32_t> lemma_schema_;  // growing
  // Per dependency, whether proven_ holds it: settled, or shown preserved.
  std::vector<bool> in_proven_;  // growing
  // Per id, whether what it grows to under proven_ has been stored there.
  std::vector<bool> memoized_;  // growing
  // Per id of bound_keys_, the bit width of the lemmas' count when it was
  // last memoized: it is again once that count has doubled, as what it
  // grows to may have grown with them. Made at the first memoize.
  std::vector<std::uint8_t> memo_round_;  // growing
  // Stored closures by a hash of their members, so that each is kept once.
  SetsByHash closures_;  // growing
  // Stored closures cut down to what their cores give, kept once by a hash
  // of their members; see store_core_closure.
  SetsByHash core_sets_;  // growing
  // Lemmas' stored sets in proven_ by a hash of their members, each kept
  // once (see SearchOptions::set_lemma_size).
  SetsByHash lemma_sets_;  // growing
  // Hashes of the grown set rules kept, each a core's and its set's.
  std::unordered_set<std::uint64_t> grown_rules_;  // growing
  // The stored closures last used as bounds that hold an id, most recent
  // first, at SearchOptions::bounds_per_id an id of bound_keys_: the
  // closures that hold a left side's first id are where a bound for it is
  // found. Made at the first bound remembered.
  std::vector<std::uint32_t> bounds_of_;  // growing
  // Whether a bound computed found no room among the stored closures.
  bool bound_unstored_ = false;  // growing
  // Searches left before the grown set stops keeping cores; reset by one
  // whose right side needed fewer ids than X.
  std::size_t grown_core_credit_ = 0;  // growing
  // Looks and bounds left that keep cores from fewer than core_min_start
  // ids; reset by one whose rule needed fewer ids than it started from.
  std::size_t pair_core_credit_ = 0;  // growing
  // Certify mode: per own rule of proven_, and per id for its rule from
  // that id alone, the fact that proves it, or kNoFact while it has none;
  // per lemma the fact of F of its look; the same for the rules of
  // dependencies_and_closures_.
  std::vector<std::uint32_t> rule_fact_;          // growing
  std::vector<std::uint32_t> unit_fact_;          // growing
  std::vector<std::uint32_t> lemma_via_;          // growing
  std::vector<std::uint32_t> closure_rule_fact_;  // growing
  std::vector<std::uint32_t> closure_unit_fact_;  // growing
  Certificate certificate_;                       // growing until taken

  // --- The bound, kept across decisions while it is a stored set ---
  // A closed set holding X, the bound of every look: closure(X) itself, or
  // a stored closure holding z. Computed only once a look proves costly.
  // Its cores are look_'s array, lent while the bound is computed.
  ClosureRun bound_;                     // growing
  std::uint32_t loaded_bound_ = kNoSet;  // growing: the stored set bound_ holds
  // The ids of the loaded bound in some sub-schema, and X while a search
  // runs: what saturates z. Empty when the bound is not a stored set.
  std::vector<std::uint64_t> saturation_;  // growing
  std::size_t saturation_size_ = 0;        // growing

  // --- Result of the last decision ---
  // The dependency that the last decision found preserved by a search, for
  // a derivation to check that it follows it; UINT32_MAX when there is
  // none.
  std::uint32_t derivable_ = UINT32_MAX;  // scratch, read after a decision
  // z, closed under proven_, while a decision runs; after it, the grown set
  // it reached, which grown_set and grown_run read.
  ClosureRun grown_;  // scratch, read after a decision

  // --- Scratch of one decision ---
  // Explain mode: the looks of the current search that gained something,
  // as sub-schema, start and gain; ids in Decision::look_ids.
  struct LookRecord {
    std::uint32_t schema;
    std::size_t start_begin, start_end, gained_end;
    std::uint32_t via;  // certify mode: the fact of F of what it gained
  };
  // What one decision keeps of its own; begin_search resets all of it.
  struct Decision {
    IdSpan left;                        // X
    std::size_t known_step = SIZE_MAX;  // ids proven_ takes up next in z
    bool bounded = false;               // whether bound_ is the bound
    bool bound_exact = false;  // whether the bound is closure(X) itself
    bool tighten = false;      // whether the last look asks for it
    // Looks that ran to their end short of their target under a stored
    // closure taken as the bound (see SearchOptions::tighten_after).
    std::size_t short_looks = 0;
    std::uint32_t bound_set = kNoSet;  // the bound as a stored set, if stored
    // Members of grown_ before it are counted in their sub-schemas.
    std::size_t counted = 0;
    // The sub-schemas waiting for a look, and the looks put off until
    // needed.
    std::vector<std::uint32_t> queue;
    std::vector<std::uint32_t> deferred;
    // Crowded ids (SearchOptions::crowded_schemas) that joined z without
    // being counted in their sub-schemas, whose counts of z may so lack
    // them; none once find_from_missing has run in this search.
    IdList crowded_joined;
    bool found_from_missing = false;
    std::vector<LookRecord> looks;
    IdList look_ids;
    // The looks' facts, and each one's number once committed to the
    // certificate, or kNoFact.
    Certificate look_facts;
    std::vector<std::uint32_t> look_committed;
  };
  Decision decision_;  // scratch
  // Per sub-schema, valid while schema_marks_ marks it: ids of z it holds
  // (short of crowded ids that joined after it was first tracked, while
  // crowded_joined holds them; exact after a look);
  // that count when it was last looked at (UINT32_MAX: never); ids of the
  // bound it holds; whether it waits in the queue.
  Generations<std::uint16_t> schema_marks_;  // scratch
  struct SchemaState {
    std::uint32_t in_z;
    std::uint32_t looked_at;
    // queued is packed beside in_bound, which is seldom written, rather
    // than beside in_z, which is counted up for every id that joins z: 2%
    // fewer instructions on a ladder.
    std::uint32_t in_bound : 31;  // a count of ids, below kIdLimit
    bool queued : 1;
  };
  // An in_bound not counted yet.
  static constexpr std::uint32_t kUncounted = (std::uint32_t{1} << 31) - 1;
  static_assert(kIdBits < 31);
  static_assert(sizeof(SchemaState) == 12);
  // Side by side, as a search that tracks many sub-schemas reads them all
  // at once.
  std::vector<SchemaState> state_;          // scratch
  Generations<std::uint16_t> found_marks_;  // scratch: per sub-schema
  // A look that keeps its closure (SearchOptions::continued_min_start),
  // run on an index of the given dependencies of its own, as every run
  // moves its index's watches.
  struct KeptLook {
    std::uint32_t schema = kNoSchema;      // its sub-schema, or kNoSchema: free
    std::uint32_t marked = kNoSchema;      // the sub-schema in_schema marks
    std::vector<std::uint64_t> in_schema;  // a bitset
    std::optional<RuleIndex> given;        // fixed once made
    ClosureRun run;
    IdList start;            // the ids of z ∩ r it holds, in order
    std::size_t fed = 0;     // members of grown_ before it are seen
    std::uint64_t core = 0;  // the union of its start's cores in grown_
    std::size_t seen = 0;    // members of run before it: z holds their gains
  };
  // kept_looks of them, made at the first look that keeps its closure.
  std::vector<KeptLook> kept_;  // scratch
  IdList group_left_;           // scratch: decide_together's left side
  IdList group_target_;         // scratch: decide_together's target

  // --- Scratch of one look ---
  // closure(z ∩ r) on dependencies_and_closures_, or a single id's
  // closure on proven_.
  ClosureRun look_;      // scratch
  IdList kept_new_;      // scratch: ids to feed a kept look
  IdList start_;         // scratch: z ∩ r of a look
  IdList target_;        // scratch: what a look may add
  IdList gained_;        // scratch: what a look added
  IdList core_;          // scratch: a part of start_
  IdList core_set_ids_;  // scratch: store_core_closure's set

  // --- Scratch of trace_fact (certify mode) ---
  // All scratch: per id, whether the fact needs it; the places and
  // narrowings its adds come from; the adds in order, with their reasons,
  // and the steps they make.
  Generations<> trace_needed_;
  IdList trace_stack_;
  IdList trace_right_;
  IdList trace_ids_;
  std::vector<std::size_t> trace_narrowed_;
  std::vector<std::uint32_t> trace_places_;
  std::vector<std::size_t> trace_late_;
  struct TraceAdd {
    std::uint32_t reason;
    AttributeId id;
  };
  std::vector<TraceAdd> trace_adds_;
  std::vector<TraceStep> trace_steps_;
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_PRESERVATION_PRESERVATION_SEARCH_H_
