#include "analysis/preservation_search.h"

#include <algorithm>
#include <cassert>
#include <new>

#include "analysis/unit_closures.h"

namespace tiskorumo {

namespace {

std::uint64_t hash_ids(IdSpan ids) {
  std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ ids.size();
  for (AttributeId id : ids) {
    hash ^= id + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
  }
  return hash;
}

}  // namespace

PreservationSearch::PreservationSearch(const Problem& problem,
                                       const SearchOptions& options)
    : problem_(problem),
      options_(options),
      all_(problem.universe(), &problem.dependencies),
      known_(problem.universe(), &problem.dependencies),
      schema_marks_(problem.schemas.size()),
      in_z_(problem.schemas.size()),
      looked_at_(problem.schemas.size()),
      in_bound_(problem.schemas.size()),
      queued_(problem.schemas.size()) {
  const std::size_t universe = problem.universe();
  const std::size_t input_ids =
      problem.dependencies.id_count() + problem.schemas.id_count();
  budget_ = static_cast<std::size_t>(options.budget_per_id *
                                     static_cast<double>(input_ids)) +
            (options.budget_per_id > 0 ? options.budget_floor : 0);

  // Offsets are 32 bits; as many ids of sub-schemas cannot be held anyway.
  if (problem.schemas.id_count() >= UINT32_MAX) throw std::bad_alloc();
  schemas_of_begin_.assign(universe + 1, 0);
  for (std::size_t r = 0; r < problem.schemas.size(); ++r) {
    for (AttributeId id : problem.schemas[r]) ++schemas_of_begin_[id + 1];
  }
  for (std::size_t id = 0; id < universe; ++id) {
    schemas_of_begin_[id + 1] += schemas_of_begin_[id];
  }
  schemas_of_.resize(schemas_of_begin_[universe]);
  std::vector<std::uint32_t> fill(schemas_of_begin_.begin(),
                                  schemas_of_begin_.end() - 1);
  for (std::size_t r = 0; r < problem.schemas.size(); ++r) {
    for (AttributeId id : problem.schemas[r]) {
      schemas_of_[fill[id]++] = static_cast<std::uint32_t>(r);
    }
  }

  const auto count = static_cast<std::uint32_t>(problem.dependencies.size());
  for (std::uint32_t dep = 0; dep < count; ++dep) all_.add_shared(dep);

  // A sub-schema whose intersection with z is empty adds closure(∅) ∩ r;
  // that part is the same for every search and is added up front.
  all_.start(look_, {});
  all_.propagate(look_);
  for (AttributeId id : look_.members) {
    if (schemas_of_begin_[id] != schemas_of_begin_[id + 1]) {
      base_.push_back(id);
    }
  }

  memoized_.assign(universe, 0);
  settled_.assign(count, 0);
  std::vector<std::uint32_t> settled;
  if (options.settle_within_schema) {
    for (std::uint32_t dep = 0; dep < count; ++dep) {
      if (within_one_schema(dep)) {
        settled_[dep] = 1;
        settled.push_back(dep);
        known_.add_shared(dep);
      }
    }
  }
  // Over a small universe, what every id grows to under the dependencies
  // settled so far is found in one go, for far less than a closure an id.
  if (options.memoize && options.unit_closures &&
      universe <= kUnitClosureLimit) {
    std::vector<IdList> closures =
        unit_closures(problem.dependencies, settled, universe);
    for (AttributeId id = 0; id < universe; ++id) {
      memoized_[id] = 1;
      if (closures[id].size() > 1 && affordable(closures[id].size() + 1)) {
        known_.add_set_rule(IdSpan(&id, 1), known_.add_set(closures[id]));
      }
    }
  }
}

bool PreservationSearch::within_one_schema(std::uint32_t dep) const {
  const IdSpan sides[] = {problem_.dependencies.left(dep),
                          problem_.dependencies.right(dep)};
  auto schemas_of = [this](AttributeId id) {
    return std::span<const std::uint32_t>(schemas_of_)
        .subspan(schemas_of_begin_[id],
                 schemas_of_begin_[id + 1] - schemas_of_begin_[id]);
  };
  // Only the sub-schemas of its rarest id can hold the whole dependency.
  AttributeId rarest = sides[1].front();
  for (IdSpan side : sides) {
    for (AttributeId id : side) {
      if (schemas_of(id).size() < schemas_of(rarest).size()) rarest = id;
    }
  }
  for (std::uint32_t r : schemas_of(rarest)) {
    IdSpan schema = problem_.schemas[r];
    auto holds = [&schema](IdSpan side) {
      return std::all_of(side.begin(), side.end(), [&](AttributeId id) {
        return std::binary_search(schema.begin(), schema.end(), id);
      });
    };
    if (holds(sides[0]) && holds(sides[1])) return true;
  }
  return false;
}

bool PreservationSearch::affordable(std::size_t ids) const {
  return all_.own_ids() + known_.own_ids() + ids <= budget_;
}

std::uint32_t PreservationSearch::store_closure(IdList& members) {
  std::sort(members.begin(), members.end());
  std::uint64_t hash = hash_ids(members);
  auto [first, last] = closures_.equal_range(hash);
  for (auto it = first; it != last; ++it) {
    IdSpan stored = all_.set_members(it->second);
    if (std::equal(stored.begin(), stored.end(), members.begin(),
                   members.end())) {
      return it->second;
    }
  }
  if (!affordable(members.size())) return kNoSet;
  std::uint32_t set = all_.add_set(members);
  closures_.emplace(hash, set);
  return set;
}

// Any closed set that holds z bounds every look as closure(X) does: each
// closure(z ∩ r) lies within it, and a look that reaches the set's rule
// finds its closure equal to the set. So a stored closure holding z spares
// computing closure(X).
bool PreservationSearch::reuse_bound() {
  const IdList& z = grown_.members;
  for (std::size_t k = 0; k < recent_bounds_.size(); ++k) {
    const std::uint32_t set = recent_bounds_[k];
    IdSpan members = all_.set_members(set);
    if (members.size() < z.size()) continue;
    bool holds =
        set == loaded_bound_
            ? std::all_of(z.begin(), z.end(),
                          [this](AttributeId id) { return in_run(bound_, id); })
            : std::all_of(z.begin(), z.end(), [&](AttributeId id) {
                return std::binary_search(members.begin(), members.end(), id);
              });
    if (!holds) continue;
    if (set != loaded_bound_) {
      all_.start(bound_, {});
      for (AttributeId id : members) add_to_run(bound_, id);
      loaded_bound_ = set;
    }
    bound_set_ = set;
    bounded_ = true;
    auto at = recent_bounds_.begin() + static_cast<std::ptrdiff_t>(k);
    std::rotate(recent_bounds_.begin(), at, at + 1);
    return true;
  }
  return false;
}

void PreservationSearch::compute_bound() {
  // closure(z) = closure(X), as z lies within it; starting from z is less
  // work.
  all_.start(bound_, {});
  for (AttributeId id : grown_.members) add_to_run(bound_, id);
  all_.propagate(bound_);
  bounded_ = true;
  bound_set_ = kNoSet;
  loaded_bound_ = kNoSet;
  if (options_.store_closures) {
    IdList members = bound_.members;
    bound_set_ = store_closure(members);
  }
  if (bound_set_ != kNoSet) {
    loaded_bound_ = bound_set_;
    if (affordable(left_.size())) all_.add_set_rule(left_, bound_set_);
    constexpr std::size_t kRecentBounds = 4;
    recent_bounds_.insert(recent_bounds_.begin(), bound_set_);
    recent_bounds_.erase(
        std::unique(recent_bounds_.begin(), recent_bounds_.end()),
        recent_bounds_.end());
    if (recent_bounds_.size() > kRecentBounds) recent_bounds_.pop_back();
  }
  // The sub-schemas touched so far counted their part of the bound as all
  // of them.
  for (std::uint32_t r : queue_) count_bound(r);
}

void PreservationSearch::count_bound(std::uint32_t schema) {
  IdSpan ids = problem_.schemas[schema];
  in_bound_[schema] =
      bounded_ ? static_cast<std::uint32_t>(std::count_if(
                     ids.begin(), ids.end(),
                     [this](AttributeId id) { return in_run(bound_, id); }))
               : static_cast<std::uint32_t>(ids.size());
}

void PreservationSearch::touch(std::uint32_t schema) {
  if (!schema_marks_.mark(schema)) return;
  in_z_[schema] = 0;
  looked_at_[schema] = UINT32_MAX;
  queued_[schema] = 0;
  count_bound(schema);
}

void PreservationSearch::note_joined() {
  const IdList& members = grown_.members;
  for (; cursor_ < members.size(); ++cursor_) {
    AttributeId id = members[cursor_];
    for (std::size_t k = schemas_of_begin_[id]; k < schemas_of_begin_[id + 1];
         ++k) {
      std::uint32_t r = schemas_of_[k];
      touch(r);
      ++in_z_[r];
      if (!queued_[r]) {
        queued_[r] = 1;
        queue_.push_back(r);
      }
    }
  }
}

void PreservationSearch::look(std::uint32_t schema) {
  bool reached = false;
  for (;;) {
    start_.clear();
    target_.clear();
    for (AttributeId id : problem_.schemas[schema]) {
      if (in_run(grown_, id)) {
        start_.push_back(id);
      } else if (!bounded_ || in_run(bound_, id)) {
        target_.push_back(id);
      }
    }
    if (target_.empty()) {
      looked_at_[schema] = in_z_[schema];
      return;
    }
    all_.start(look_, target_);
    look_.bound = bound_set_;
    // Unbounded, a look may run through all the dependencies only to find
    // that its target is out of reach. Once it has cost more than the
    // bound at least costs, the bound is computed and the look taken again.
    if (!bounded_ && options_.bound_looks) {
      look_.visit_limit = options_.look_slack + 4 * grown_.members.size();
    }
    for (AttributeId id : start_) add_to_run(look_, id);
    reached = all_.propagate(look_);
    if (!look_.aborted) break;
    compute_bound();
  }

  gained_.clear();
  for (AttributeId id : target_) {
    if (in_run(look_, id)) gained_.push_back(id);
  }
  if (options_.store_closures && affordable(start_.size())) {
    if (!reached) {
      // The run went to its end: look_ holds closure(z ∩ r).
      IdList members = look_.members;
      std::uint32_t set = store_closure(members);
      if (set != kNoSet && affordable(start_.size())) {
        all_.add_set_rule(start_, set);
      }
    } else if (look_.reached_bound) {
      // closure(z ∩ r) holds the bound, and lies within it.
      all_.add_set_rule(start_, bound_set_);
    }
  }
  if (options_.lemmas && !gained_.empty() &&
      affordable(start_.size() + gained_.size())) {
    known_.add_rule(start_, gained_);
  }
  looked_at_[schema] =
      static_cast<std::uint32_t>(start_.size() + gained_.size());
  for (AttributeId id : gained_) add_to_run(grown_, id);
}

void PreservationSearch::memoize(IdSpan ids) {
  for (AttributeId id : ids) {
    if (memoized_[id]) continue;
    memoized_[id] = 1;
    known_.start(look_, {});
    add_to_run(look_, id);
    known_.propagate(look_);
    if (look_.members.size() < 2 || !affordable(look_.members.size() + 1)) {
      continue;
    }
    IdList members = look_.members;
    std::sort(members.begin(), members.end());
    known_.add_set_rule(IdSpan(&id, 1), known_.add_set(members));
  }
}

bool PreservationSearch::decide(std::uint32_t dep) {
  if (settled_[dep]) return true;
  left_ = problem_.dependencies.left(dep);
  if (options_.memoize) memoize(left_);
  known_.start(grown_, problem_.dependencies.right(dep));
  grown_.limit_set_walks = true;
  grown_.set_walk_slack = kSetWalkSlack;
  for (AttributeId id : left_) add_to_run(grown_, id);
  for (AttributeId id : base_) add_to_run(grown_, id);
  // What known_ alone gives adds nothing to known_.
  if (known_.propagate(grown_)) return true;

  schema_marks_.clear_all();
  queue_.clear();
  cursor_ = 0;
  bounded_ = false;
  bound_set_ = kNoSet;
  if (options_.bound_looks && options_.store_closures) reuse_bound();
  note_joined();
  for (std::size_t head = 0; head < queue_.size(); ++head) {
    std::uint32_t r = queue_[head];
    queued_[r] = 0;
    if (in_z_[r] == looked_at_[r] || in_z_[r] == in_bound_[r]) continue;
    look(r);
    if (known_.propagate(grown_)) {
      if (options_.apply_proven) known_.add_shared(dep);
      return true;
    }
    note_joined();
  }
  return false;
}

}  // namespace tiskorumo
