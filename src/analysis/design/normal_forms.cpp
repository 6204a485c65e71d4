#include "analysis/design/normal_forms.h"

#include <algorithm>

#include "analysis/model/local_sets.h"

namespace tiskorumo {

namespace {

enum class Found { kNone, kViolation, kOutOfBudget };

bool in_list(IdSpan ids, AttributeId id) {
  return std::binary_search(ids.begin(), ids.end(), id);
}

// A one-name extension of a closed set whose closure adds a name that bad
// takes: left -> right.
struct Extension {
  IdList left;
  AttributeId right = 0;
};

// Close-by-One over the closed sets of names that are not superkeys: from
// each closed set C, every name j outside it (with later_only, only those
// after the name C was made with, which suffices for BCNF: the least set
// that is no superkey and not closed is a closed set and one later name),
// the closure D of C ∪ {j} within names; D is a new closed set, searched
// in turn, when it adds no name before j. Stops at the first extension
// whose closure adds a name that bad(position) takes, into found.
template <typename Bad>
Found closed_sets(BoundedClosures& closures, const LocalNames& names,
                  bool later_only, Bad bad, std::size_t& examined,
                  Extension& found) {
  const std::size_t r = names.size();
  const std::size_t words = words_for(r) + 1;
  std::vector<char> in_c(r, 0);
  IdList added;  // the names each open set added, one frame after another
  IdList start;
  auto violation = [&](std::size_t j, std::size_t b) {
    found.left.clear();
    for (std::size_t k = 0; k < r; ++k) {
      if (in_c[k] != 0 || k == j) found.left.push_back(names.id(k));
    }
    found.right = names.id(b);
    return Found::kViolation;
  };
  // The root: the closure of no names.
  examined = 1;
  if (!closures.charge(words) || !closures.close({}, names.ids())) {
    return Found::kOutOfBudget;
  }
  if (closures.reached()) return Found::kNone;
  for (std::size_t k = 0; k < r; ++k) {
    if (!closures.holds(names.id(k))) continue;
    if (bad(k)) return violation(r, k);
    in_c[k] = 1;
    added.push_back(LocalNames::k32(k));
  }
  struct Frame {
    std::size_t first;  // the least name an extension may add, for children
    std::size_t next;   // the next name to extend by
    std::size_t added;  // where this set's names begin in added
  };
  std::vector<Frame> stack = {{0, 0, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    while (frame.next < r && in_c[frame.next] != 0) ++frame.next;
    if (frame.next >= r) {
      for (std::size_t k = frame.added; k < added.size(); ++k) {
        in_c[added[k]] = 0;
      }
      added.resize(frame.added);
      stack.pop_back();
      continue;
    }
    const std::size_t j = frame.next++;
    start.clear();
    for (std::size_t k = 0; k < r; ++k) {
      if (in_c[k] != 0 || k == j) start.push_back(names.id(k));
    }
    if (!closures.charge(words) || !closures.close(start, names.ids())) {
      return Found::kOutOfBudget;
    }
    if (closures.reached()) continue;
    bool canonical = true;
    for (std::size_t k = 0; k < r; ++k) {
      if (in_c[k] != 0 || k == j || !closures.holds(names.id(k))) continue;
      if (bad(k)) return violation(j, k);
      canonical = canonical && k > j;
    }
    if (!canonical || j < frame.first) continue;
    // The child: C, j and what the closure adds.
    const std::size_t from = added.size();
    for (std::size_t k = 0; k < r; ++k) {
      if (in_c[k] == 0 && (k == j || closures.holds(names.id(k)))) {
        in_c[k] = 1;
        added.push_back(LocalNames::k32(k));
      }
    }
    ++examined;
    stack.push_back({j + 1, later_only ? j + 1 : 0, from});
  }
  return Found::kNone;
}

}  // namespace

std::string_view form_name(NormalForm form) {
  switch (form) {
    case NormalForm::kBoyceCodd:
      return "BCNF";
    case NormalForm::kThird:
      return "3NF";
    case NormalForm::kSecond:
      return "2NF";
    case NormalForm::kFirst:
      return "1NF";
    case NormalForm::kNotDecided:
      break;
  }
  return "not decided";
}

struct SchemaJudge::Search {
  LocalNames names;
  std::vector<bool> prime;  // per position
};

SchemaJudge::SchemaJudge(BoundedClosures& closures)
    : closures_(closures), keys_(closures) {}

std::optional<bool> SchemaJudge::superkey(IdSpan left) {
  IdList key(left.begin(), left.end());
  auto it = superkeys_.find(key);
  if (it != superkeys_.end()) return it->second;
  if (!closures_.close(left, schema_)) return std::nullopt;
  const bool is_superkey = closures_.reached();
  superkeys_.emplace(std::move(key), is_superkey);
  return is_superkey;
}

std::optional<bool> SchemaJudge::boyce_codd(IdSpan schema, SchemaForm& form) {
  // With no names to determine, two names can only determine each other.
  if (schema.size() <= 2 && !keys_.has_empty_left()) {
    form.rule = BcnfRule::kFewNames;
    return true;
  }
  schema_ = schema;
  superkeys_.clear();
  if (!keys_.within(schema, within_)) return std::nullopt;
  const RuleSides& deps = closures_.problem().dependencies;
  auto first_inside = [&](std::uint32_t d) -> const AttributeId* {
    for (const AttributeId& id : deps.right(d)) {
      if (in_list(schema, id)) return &id;
    }
    return nullptr;
  };
  // The given dependencies within the sub-schema first, then the rest
  // whose left sides lie in it, for the rule.
  for (std::uint32_t d : within_) {
    const AttributeId* inside = first_inside(d);
    if (inside == nullptr) continue;
    const std::optional<bool> is_superkey = superkey(deps.left(d));
    if (!is_superkey) return std::nullopt;
    if (!*is_superkey) {
      form.has_violation = true;
      form.left.assign(deps.left(d).begin(), deps.left(d).end());
      form.right = *inside;
      return false;
    }
  }
  bool rule = true;
  for (std::uint32_t d : within_) {
    if (first_inside(d) != nullptr) continue;
    const std::optional<bool> is_superkey = superkey(deps.left(d));
    if (!is_superkey) return std::nullopt;
    if (!*is_superkey) {
      rule = false;
      break;
    }
  }
  if (rule) {
    form.rule = BcnfRule::kSuperkeyLeftSides;
    form.left_sides = within_.size();
    return true;
  }
  const LocalNames names(schema);
  Extension found;
  const Found result = closed_sets(
      closures_, names, true, [](std::size_t) { return true; },
      form.closed_sets, found);
  if (result == Found::kOutOfBudget) return std::nullopt;
  if (result == Found::kNone) {
    form.rule = BcnfRule::kClosedSets;
    return true;
  }
  form.has_violation = true;
  form.left = std::move(found.left);
  form.right = found.right;
  return false;
}

std::optional<bool> SchemaJudge::third(const Search& search, SchemaForm& form) {
  const RuleSides& deps = closures_.problem().dependencies;
  auto non_prime = [&](AttributeId id) {
    const auto it = std::lower_bound(schema_.begin(), schema_.end(), id);
    return it != schema_.end() && *it == id &&
           !search.prime[static_cast<std::size_t>(it - schema_.begin())];
  };
  for (std::uint32_t d : within_) {
    const auto right = deps.right(d);
    const auto bad = std::find_if(right.begin(), right.end(), non_prime);
    if (bad == right.end()) continue;
    const std::optional<bool> is_superkey = superkey(deps.left(d));
    if (!is_superkey) return std::nullopt;
    if (!*is_superkey) {
      form.left.assign(deps.left(d).begin(), deps.left(d).end());
      form.right = *bad;
      return false;
    }
  }
  Extension found;
  const Found result = closed_sets(
      closures_, search.names, false,
      [&search](std::size_t k) { return !search.prime[k]; },
      form.third_closed_sets, found);
  if (result == Found::kOutOfBudget) return std::nullopt;
  if (result == Found::kNone) return true;
  form.left = std::move(found.left);
  form.right = found.right;
  return false;
}

SchemaForm SchemaJudge::judge(IdSpan schema, std::size_t budget) {
  closures_.start_question(budget);
  SchemaForm form;
  auto done = [&](NormalForm result) {
    form.form = result;
    form.work = closures_.spent();
    return form;
  };
  const std::optional<bool> bcnf = boyce_codd(schema, form);
  if (!bcnf) return done(NormalForm::kNotDecided);
  if (*bcnf) return done(NormalForm::kBoyceCodd);
  form.keys = keys_.keys(schema, SIZE_MAX);
  if (!form.keys.complete) return done(NormalForm::kNotDecided);
  Search search{LocalNames(schema), std::vector<bool>(schema.size(), false)};
  for (const IdList& key : form.keys.keys) {
    for (AttributeId id : key) {
      search.prime[static_cast<std::size_t>(
          std::lower_bound(schema.begin(), schema.end(), id) -
          schema.begin())] = true;
    }
  }
  auto prime = [&](AttributeId id) {
    return search.prime[static_cast<std::size_t>(
        std::lower_bound(schema.begin(), schema.end(), id) - schema.begin())];
  };
  // 2NF: what the closure of a key without one name adds is prime.
  IdList part;
  for (const IdList& key : form.keys.keys) {
    for (std::size_t k = 0; k < key.size(); ++k) {
      part.assign(key.begin(), key.end());
      part.erase(part.begin() + static_cast<std::ptrdiff_t>(k));
      if (!closures_.close(part, {})) return done(NormalForm::kNotDecided);
      for (AttributeId id : schema) {
        if (closures_.holds(id) && !in_list(part, id) && !prime(id)) {
          form.left = part;
          form.right = id;
          form.part_of = key;
          return done(NormalForm::kFirst);
        }
      }
    }
  }
  if (!prime(form.right)) return done(NormalForm::kSecond);
  const std::optional<bool> third_form = third(search, form);
  if (!third_form) return done(NormalForm::kNotDecided);
  return done(*third_form ? NormalForm::kThird : NormalForm::kSecond);
}

}  // namespace tiskorumo
