// The candidate keys of a set of names: the least sets of its names whose
// closure holds all of it, judged under the dependencies that follow from
// the given ones and lie within the set (for a sub-schema, its projection,
// which is never computed).
//
// Lucchesi and Osborn's method: a first key by leaving out names while
// the rest is still a superkey; then, for every key K found and every
// dependency X -> Y, the superkey X ∪ (K ∖ Y) is reduced to a new key
// unless it holds one found already. Over a cover of the dependencies
// within the set this finds every key, in time polynomial in their number:
// a key not found would, on its way to the whole set, pass a rule that
// makes such a superkey without a known key. The given dependencies whose
// left sides lie within the set are such a cover of its projection unless
// some dependency with a left name outside the set has a right name in
// it; then every maximal set that holds no key found (the complement of a
// least transversal of the keys, found by Murakami and Uno's MMCS) is
// tried as well, and one that is still a superkey gives a further key.
// A name that no right side holds is in every key, and never tried out.
#ifndef TISKORUMO_ANALYSIS_DESIGN_CANDIDATE_KEYS_H_
#define TISKORUMO_ANALYSIS_DESIGN_CANDIDATE_KEYS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "analysis/closures/bounded_closure.h"
#include "analysis/model/generations.h"
#include "analysis/model/local_sets.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// The most keys listed unless asked otherwise.
inline constexpr std::size_t kMostKeys = 1000;

struct Keys {
  std::vector<IdList> keys;  // each ascending, in the order found
  // Whether every key is listed; when not, whether one more was found
  // beyond the most asked for (else the budget ran out first).
  bool complete = false;
  bool more = false;
};

// The names of the keys, ascending: the prime names.
IdList prime_names(const Keys& keys);

class KeyFinder {
 public:
  // closures and its problem must outlive this.
  explicit KeyFinder(BoundedClosures& closures);

  // The keys of target (ascending ids), at most most_keys of them, within
  // the budget of the question closures is on.
  Keys keys(IdSpan target, std::size_t most_keys = kMostKeys);

  // A key of target within start, which must be a superkey of it: start's
  // names left out in order while the rest still is one. nullopt when the
  // budget runs out.
  std::optional<IdList> reduce(IdSpan target, IdSpan start);
  // The same on a set of target's positions, in place; false when the
  // budget runs out.
  bool reduce(const LocalNames& target, LocalSet& set);
  // Whether set is a superkey of target; false too when the budget runs
  // out, which closures().exhausted() tells.
  bool superkey(const LocalNames& target, const LocalSet& set);

  // Whether a right side holds id: a name that none holds is in every key.
  bool determined(AttributeId id) const { return determined_[id]; }
  // Whether some dependency has an empty left side: closure(∅) is not
  // empty then. The reader never makes one, the lists may hold one.
  bool has_empty_left() const { return !no_left_.empty(); }

  // The dependencies whose left side lies within target, ascending; false
  // when the budget runs out (a unit for each dependency looked at).
  bool within(IdSpan target, std::vector<std::uint32_t>& out);
  // Whether a dependency with a left name outside target has a right name
  // in it; nullopt when the budget runs out.
  std::optional<bool> reaches_in_from_outside(IdSpan target);

  BoundedClosures& closures() { return closures_; }

 private:
  // Per id, the dependencies whose smallest left id it is, or whose right
  // side holds it; empty left sides apart.
  struct Buckets {
    std::vector<std::uint32_t> begin;  // fixed: per id, then the end
    std::vector<std::uint32_t> items;  // fixed
    std::span<const std::uint32_t> of(AttributeId id) const {
      return std::span<const std::uint32_t>(items).subspan(
          begin[id], begin[id + 1] - begin[id]);
    }
  };
  void mark(IdSpan target);

  BoundedClosures& closures_;            // growing: its runs
  const Problem& problem_;               // fixed
  std::vector<bool> determined_;         // fixed: per id
  Buckets by_first_left_;                // fixed
  Buckets by_right_;                     // fixed
  std::vector<std::uint32_t> no_left_;   // fixed: empty left sides
  Generations<> in_target_;              // scratch: per id
  std::vector<std::uint32_t> position_;  // scratch: per id, or kNoSet
  IdList ids_;                           // scratch
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DESIGN_CANDIDATE_KEYS_H_
