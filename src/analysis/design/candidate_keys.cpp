#include "analysis/design/candidate_keys.h"

#include <algorithm>

namespace tiskorumo {

namespace {

// Lists of dependencies by an id, gathered at once.
template <typename Each>
void gather(std::size_t universe, std::vector<std::uint32_t>& begin,
            std::vector<std::uint32_t>& items, Each each) {
  begin.assign(universe + 1, 0);
  each([&](AttributeId id, std::uint32_t) { ++begin[id + 1]; });
  for (std::size_t k = 0; k < universe; ++k) begin[k + 1] += begin[k];
  items.resize(begin[universe]);
  std::vector<std::uint32_t> next(begin.begin(), begin.end() - 1);
  each([&](AttributeId id, std::uint32_t dep) { items[next[id]++] = dep; });
}

// A rule of the search, as positions in the target.
struct LocalRule {
  IdList left;
  IdList right;  // only the positions that lie in the target
};

}  // namespace

IdList prime_names(const Keys& keys) {
  IdList prime;
  for (const IdList& key : keys.keys) {
    prime.insert(prime.end(), key.begin(), key.end());
  }
  std::sort(prime.begin(), prime.end());
  prime.erase(std::unique(prime.begin(), prime.end()), prime.end());
  return prime;
}

KeyFinder::KeyFinder(BoundedClosures& closures)
    : closures_(closures),
      problem_(closures.problem()),
      determined_(problem_.universe(), false),
      in_target_(problem_.universe()),
      position_(problem_.universe(), kNoSet) {
  const RuleSides& deps = problem_.dependencies;
  const auto count = static_cast<std::uint32_t>(deps.size());
  for (std::uint32_t d = 0; d < count; ++d) {
    for (AttributeId id : deps.right(d)) determined_[id] = true;
    if (deps.left(d).empty()) no_left_.push_back(d);
  }
  gather(problem_.universe(), by_first_left_.begin, by_first_left_.items,
         [&](auto add) {
           for (std::uint32_t d = 0; d < count; ++d) {
             if (!deps.left(d).empty()) add(deps.left(d).front(), d);
           }
         });
  gather(problem_.universe(), by_right_.begin, by_right_.items, [&](auto add) {
    for (std::uint32_t d = 0; d < count; ++d) {
      for (AttributeId id : deps.right(d)) add(id, d);
    }
  });
}

void KeyFinder::mark(IdSpan target) {
  in_target_.clear_all();
  for (AttributeId id : target) in_target_.mark(id);
}

bool KeyFinder::within(IdSpan target, std::vector<std::uint32_t>& out) {
  out = no_left_;
  mark(target);
  for (AttributeId id : target) {
    for (std::uint32_t d : by_first_left_.of(id)) {
      if (!closures_.charge(1)) return false;
      IdSpan left = problem_.dependencies.left(d);
      if (std::all_of(left.begin(), left.end(),
                      [this](AttributeId l) { return in_target_.marked(l); })) {
        out.push_back(d);
      }
    }
  }
  std::sort(out.begin(), out.end());
  return true;
}

std::optional<bool> KeyFinder::reaches_in_from_outside(IdSpan target) {
  mark(target);
  for (AttributeId id : target) {
    for (std::uint32_t d : by_right_.of(id)) {
      if (!closures_.charge(1)) return std::nullopt;
      for (AttributeId l : problem_.dependencies.left(d)) {
        if (!in_target_.marked(l)) return true;
      }
    }
  }
  return false;
}

bool KeyFinder::superkey(const LocalNames& target, const LocalSet& set) {
  target.to_ids(set, ids_);
  return closures_.close(ids_, target.ids()) && closures_.reached();
}

bool KeyFinder::reduce(const LocalNames& target, LocalSet& set) {
  for (std::size_t k = 0; k < target.size(); ++k) {
    const AttributeId position = LocalNames::k32(k);
    if (!has_bit(set, position) || !determined_[target.id(k)]) continue;
    clear_bit(set, position);
    const bool still = superkey(target, set);
    if (closures_.exhausted()) return false;
    if (!still) set_bit(set, position);
  }
  return true;
}

std::optional<IdList> KeyFinder::reduce(IdSpan target, IdSpan start) {
  const LocalNames names(target);
  LocalSet set = names.none();
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (std::binary_search(start.begin(), start.end(), names.id(k))) {
      set_bit(set, LocalNames::k32(k));
    }
  }
  if (!reduce(names, set)) return std::nullopt;
  return names.to_ids(set);
}

namespace {

// The search of one target: the keys found, the rules as positions, and
// the transversal search that shows no key is missing.
class KeySearch {
 public:
  KeySearch(KeyFinder& finder, const LocalNames& names,
            std::vector<LocalRule> rules, std::size_t most_keys)
      : finder_(finder),
        closures_(finder.closures()),
        names_(names),
        rules_(std::move(rules)),
        most_keys_(most_keys) {}

  // Runs the search; outside says whether the rules may miss keys.
  Keys run(bool outside);

 private:
  // Adds a key; false when most_keys are listed already.
  bool add(const LocalSet& key) {
    if (keys_.size() >= most_keys_) {
      more_ = true;
      return false;
    }
    keys_.push_back(key);
    return true;
  }
  // Whether set holds a known key; true too when the budget runs out.
  bool holds_known_key(const LocalSet& set) {
    if (!closures_.charge(keys_.size())) return true;
    return std::any_of(keys_.begin(), keys_.end(),
                       [&set](const LocalSet& k) { return includes(set, k); });
  }
  // Lucchesi and Osborn's step for the keys from next on; false when the
  // search must end, by the budget or the count of keys.
  bool expand(std::size_t& next);
  // Least transversals of the keys, from chosen and candidates (which it
  // leaves as they were): a set chosen that meets every key leaves the
  // rest, which holds none; the first such rest that is a superkey goes
  // into found, and any is set. False when the budget ran out.
  bool transversals(LocalSet& chosen, LocalSet& candidates, LocalSet& found,
                    bool& any);
  bool alone_in_a_key(const LocalSet& chosen, AttributeId name) const;

  KeyFinder& finder_;                   // growing: its runs
  BoundedClosures& closures_;           // growing: its runs
  const LocalNames& names_;             // fixed
  const std::vector<LocalRule> rules_;  // fixed
  const std::size_t most_keys_;         // fixed
  std::vector<LocalSet> keys_;          // growing
  bool more_ = false;                   // growing
};

bool KeySearch::expand(std::size_t& next) {
  for (; next < keys_.size(); ++next) {
    // A copy: keys added below may move the list.
    const LocalSet key = keys_[next];
    for (const LocalRule& rule : rules_) {
      if (!closures_.charge(1)) return false;
      if (std::none_of(rule.right.begin(), rule.right.end(),
                       [&key](AttributeId p) { return has_bit(key, p); })) {
        continue;
      }
      LocalSet set = key;
      for (AttributeId p : rule.right) clear_bit(set, p);
      for (AttributeId p : rule.left) set_bit(set, p);
      if (holds_known_key(set)) {
        if (closures_.exhausted()) return false;
        continue;
      }
      if (!finder_.reduce(names_, set) || !add(set)) return false;
    }
  }
  return true;
}

bool KeySearch::alone_in_a_key(const LocalSet& chosen, AttributeId name) const {
  return std::any_of(keys_.begin(), keys_.end(), [&](const LocalSet& key) {
    if (!has_bit(key, name)) return false;
    for (std::size_t w = 0; w < key.size(); ++w) {
      std::uint64_t others = key[w] & chosen[w];
      if (w == name / 64) others &= ~(std::uint64_t{1} << (name % 64));
      if (others != 0) return false;
    }
    return true;
  });
}

bool KeySearch::transversals(LocalSet& chosen, LocalSet& candidates,
                             LocalSet& found, bool& any) {
  // A frame per name chosen, on a stack of its own: the depth can reach
  // the number of keys.
  struct Frame {
    LocalSet branch;  // the picked key's candidates, taken out of them
    std::size_t next = 0;
    bool holds = false;  // whether chosen holds the name before next
  };
  std::vector<Frame> stack;
  // Opens the frame of chosen: false at a leaf, where chosen meets every
  // key and the rest, which holds none, is tried as a superkey.
  auto open = [&]() -> std::optional<bool> {
    if (!closures_.charge(1 + keys_.size())) return std::nullopt;
    // The key not yet met with the fewest candidates.
    const LocalSet* pick = nullptr;
    std::size_t fewest = SIZE_MAX;
    for (const LocalSet& key : keys_) {
      if (meets(key, chosen)) continue;
      std::size_t n = 0;
      for (std::size_t w = 0; w < key.size(); ++w) {
        n += static_cast<std::size_t>(std::popcount(key[w] & candidates[w]));
      }
      if (n < fewest) {
        fewest = n;
        pick = &key;
      }
    }
    if (pick == nullptr) {
      LocalSet rest = names_.all();
      for (std::size_t w = 0; w < rest.size(); ++w) rest[w] &= ~chosen[w];
      const bool is_superkey = finder_.superkey(names_, rest);
      if (closures_.exhausted()) return std::nullopt;
      if (is_superkey) {
        found = std::move(rest);
        any = true;
      }
      return false;
    }
    // Murakami and Uno's order: the branch on a name may use the names
    // before it, not those after, so that each transversal comes once.
    Frame frame;
    frame.branch.resize(pick->size());
    for (std::size_t w = 0; w < pick->size(); ++w) {
      frame.branch[w] = (*pick)[w] & candidates[w];
      candidates[w] &= ~frame.branch[w];
    }
    stack.push_back(std::move(frame));
    return true;
  };
  if (!open().has_value()) return false;
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.holds) {
      const AttributeId e = LocalNames::k32(frame.next - 1);
      clear_bit(chosen, e);
      set_bit(candidates, e);
      frame.holds = false;
    }
    while (frame.next < names_.size() &&
           !has_bit(frame.branch, LocalNames::k32(frame.next))) {
      ++frame.next;
    }
    if (any || frame.next == names_.size()) {
      for (std::size_t w = 0; w < frame.branch.size(); ++w) {
        candidates[w] |= frame.branch[w];
      }
      stack.pop_back();
      continue;
    }
    const AttributeId e = LocalNames::k32(frame.next++);
    set_bit(chosen, e);
    frame.holds = true;
    // Every name chosen before must still be the only one chosen of some
    // key, or chosen would not be least.
    bool least = true;
    for (std::size_t f = 0; f < names_.size() && least; ++f) {
      const AttributeId name = LocalNames::k32(f);
      if (name != e && has_bit(chosen, name)) {
        least = alone_in_a_key(chosen, name);
      }
    }
    if (!closures_.charge(count(chosen) * keys_.size())) return false;
    // frame may move as the stack grows; it is not used after this.
    if (least && !open().has_value()) return false;
  }
  return true;
}

Keys KeySearch::run(bool outside) {
  Keys result;
  LocalSet first = names_.all();
  std::size_t next = 0;
  bool going = finder_.reduce(names_, first) && add(first) && expand(next);
  while (going && outside) {
    LocalSet chosen = names_.none();
    LocalSet candidates = names_.all();
    LocalSet found;
    bool any = false;
    if (!transversals(chosen, candidates, found, any)) {
      going = false;
    } else if (!any) {
      break;
    } else {
      going = finder_.reduce(names_, found) && add(found) && expand(next);
    }
  }
  for (const LocalSet& key : keys_) result.keys.push_back(names_.to_ids(key));
  result.complete = going;
  result.more = more_;
  return result;
}

}  // namespace

Keys KeyFinder::keys(IdSpan target, std::size_t most_keys) {
  std::vector<std::uint32_t> within_target;
  const std::optional<bool> outside = reaches_in_from_outside(target);
  if (!outside || !within(target, within_target)) return {};
  const LocalNames names(target);
  for (std::size_t k = 0; k < names.size(); ++k) {
    position_[names.id(k)] = LocalNames::k32(k);
  }
  std::vector<LocalRule> rules;
  for (std::uint32_t d : within_target) {
    LocalRule rule;
    for (AttributeId id : problem_.dependencies.left(d)) {
      rule.left.push_back(position_[id]);
    }
    for (AttributeId id : problem_.dependencies.right(d)) {
      if (position_[id] != kNoSet) rule.right.push_back(position_[id]);
    }
    if (!rule.right.empty()) rules.push_back(std::move(rule));
  }
  for (AttributeId id : target) position_[id] = kNoSet;
  return KeySearch(*this, names, std::move(rules), most_keys).run(*outside);
}

}  // namespace tiskorumo
