// The normal form of a sub-schema (BCNF, 3NF, 2NF or 1NF), judged under
// the dependencies that follow from the given ones and lie within it: its
// projection, which is never computed whole.
//
// Deciding BCNF under a projection is coNP-complete (Beeri and Bernstein,
// 1979), and whether a name is prime NP-complete (Lucchesi and Osborn,
// 1978), so the search can be exponential; it is pruned, stops at the
// first violation, and is bounded by a work budget, past which the answer
// is "not decided", never a guess:
// - a sub-schema of at most two names is in BCNF (unless a dependency has
//   an empty left side, which the lists allow and the reader never makes);
// - the given dependencies whose left side lies within the sub-schema are
//   tried first: one whose right side reaches into it from a left side
//   that is no superkey violates BCNF, and when every one of them has a
//   superkey on its left, the sub-schema is in BCNF (every closure of a
//   part of it starts with one of them, or adds nothing);
// - otherwise the closed sets of the sub-schema that are not superkeys are
//   examined, each once (Kuznetsov's Close-by-One): the sub-schema is in
//   BCNF exactly when every one-name extension of every such set is closed
//   or a superkey, and in 3NF when what such an extension's closure adds is
//   prime;
// - 2NF is decided from the keys (candidate_keys.h): a name that the
//   closure of a key without one of its names adds is prime, or the
//   sub-schema is not in 2NF.
#ifndef TISKORUMO_ANALYSIS_DESIGN_NORMAL_FORMS_H_
#define TISKORUMO_ANALYSIS_DESIGN_NORMAL_FORMS_H_

#include <cstddef>
#include <cstdint>
#include <map>
#include <string_view>
#include <vector>

#include "analysis/closures/bounded_closure.h"
#include "analysis/design/candidate_keys.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

enum class NormalForm { kNotDecided, kFirst, kSecond, kThird, kBoyceCodd };

// "BCNF", "3NF", "2NF", "1NF" or "not decided".
std::string_view form_name(NormalForm form);

// What showed a sub-schema in BCNF.
enum class BcnfRule {
  kFewNames,           // at most two names, and no empty left side
  kSuperkeyLeftSides,  // every dependency with its left side within it
  kClosedSets,         // its closed sets, each examined
};

struct SchemaForm {
  NormalForm form = NormalForm::kNotDecided;
  // In BCNF: how that was shown, and with kSuperkeyLeftSides how many
  // given dependencies have their left sides within the sub-schema.
  BcnfRule rule = BcnfRule::kFewNames;
  std::size_t left_sides = 0;
  // The closed sets examined for BCNF, and after it for 3NF.
  std::size_t closed_sets = 0;
  std::size_t third_closed_sets = 0;
  // Below BCNF (or not decided, once a violation was found): left -> right
  // within the sub-schema, right in closure(left) ∖ left, left no superkey.
  // Below 3NF, right lies in no key; below 2NF, left is a proper part of
  // the key part_of.
  bool has_violation = false;
  IdList left;
  AttributeId right = 0;
  IdList part_of;
  // Below BCNF: the keys of the sub-schema (all, unless not decided).
  Keys keys;
  std::size_t work = 0;  // the budget's units spent
};

class SchemaJudge {
 public:
  // closures and its problem must outlive this.
  explicit SchemaJudge(BoundedClosures& closures);

  // The normal form of schema (ascending ids) within budget.
  SchemaForm judge(IdSpan schema, std::size_t budget);

  // Whether schema is in BCNF, within the question closures is on, which
  // this does not start: true or false, with a violation into form when
  // false, or nullopt when the budget runs out.
  std::optional<bool> boyce_codd(IdSpan schema, SchemaForm& form);

  KeyFinder& key_finder() { return keys_; }

 private:
  struct Search;
  // Whether left is a superkey of the schema being judged, remembered per
  // left side; nullopt when the budget runs out.
  std::optional<bool> superkey(IdSpan left);
  std::optional<bool> third(const Search& search, SchemaForm& form);

  BoundedClosures& closures_;  // growing: its runs
  KeyFinder keys_;             // growing: its runs
  // Per schema judged: the dependencies with their left sides within it,
  // and which left sides are superkeys.
  std::vector<std::uint32_t> within_;  // scratch
  std::map<IdList, bool> superkeys_;   // scratch
  IdSpan schema_;                      // scratch
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_DESIGN_NORMAL_FORMS_H_
