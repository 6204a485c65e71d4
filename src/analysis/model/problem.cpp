#include "analysis/model/problem.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <utility>

#include "analysis/model/generations.h"
#include "analysis/model/hash_mix.h"
#include "analysis/model/input_lines.h"
#include "analysis/model/line_names.h"
#include "analysis/model/name_table.h"

namespace tiskorumo {

namespace {

// Counts the copies of each name met in one list, by the names' numbers.
// Interning is the peak of a run whose names are many and each on few
// lines, so the per-name state is kept small: most lists hold a name once,
// and the counts are made only when one holds a name again.
class ListCopies {
 public:
  // Makes room for the names numbered below size.
  void resize(std::size_t size) {
    marks_.resize(size);
    if (!seen_.empty()) seen_.resize(size, 0);
  }
  // Starts a list.
  void clear() { marks_.clear_all(); }
  // How many copies of the name the list holds so far.
  std::uint32_t count(std::uint32_t number) const {
    if (!marks_.marked(number)) return 0;
    return seen_.empty() ? 1 : seen_[number];
  }
  // How many copies of the name the list held before this one.
  std::uint32_t next(std::uint32_t number) {
    if (marks_.mark(number)) {
      if (!seen_.empty()) seen_[number] = 1;
      return 0;
    }
    // Every name marked so far in this list was met once.
    if (seen_.empty()) seen_.assign(marks_.size(), 1);
    return seen_[number]++;
  }

 private:
  Generations<std::uint16_t> marks_;  // per name: met in this list
  // Per name, copies met in this list where marked; empty until a list
  // holds a name twice.
  std::vector<std::uint32_t> seen_;
};

// Interns the names of one kind of lists. Every name of an open dependency
// gets a number; copies are counted per list.
class Interner {
 public:
  // Returns the number of names. Either side of a dependency is interned
  // alike.
  template <typename Names>
  std::size_t count(const Names& names, bool /*right*/) {
    met_.clear();
    std::size_t counted = 0;
    for (const auto& name : names) {
      ++counted;
      auto [number, added] = table_.add(view(name));
      if (added) {
        copies_.push_back(0);
        met_.resize(copies_.size());
      }
      std::uint32_t copy = met_.next(number);
      copies_[number] = std::max(copies_[number], copy + 1);
    }
    return counted;
  }

  // Gives the names ids in name order.
  void assign(Problem& problem, ProblemDetail detail) {
    std::vector<std::uint32_t> order(table_.size());
    for (std::uint32_t n = 0; n < order.size(); ++n) order[n] = n;
    std::sort(order.begin(), order.end(), [this](auto a, auto b) {
      return table_.name(a) < table_.name(b);
    });
    first_id_.resize(copies_.size());
    std::size_t ids = 0;
    for (std::uint32_t n : order) ids += copies_[n];
    if (ids >= kIdLimit) throw std::bad_alloc();
    problem.id_count = ids;
    if (detail == ProblemDetail::kFull) problem.name_of_id.reserve(ids);
    AttributeId next = 0;
    for (std::uint32_t n : order) {
      first_id_[n] = next;
      next += copies_[n];
      if (detail == ProblemDetail::kFull) {
        problem.name_of_id.insert(problem.name_of_id.end(), copies_[n],
                                  table_.name(n));
      }
    }
  }

  // The ids of names, ascending, into ids.
  template <typename Names>
  void to_ids(const Names& names, IdList& ids, bool /*interned*/) {
    ids.clear();
    met_.clear();
    for (const auto& name : names) {
      std::uint32_t number = table_.find(view(name));
      if (number == NameTable::kNotFound) continue;
      std::uint32_t copy = met_.next(number);
      if (copy < copies_[number]) ids.push_back(first_id_[number] + copy);
    }
    std::sort(ids.begin(), ids.end());
  }

 private:
  NameTable table_;
  std::vector<std::uint32_t> copies_;  // per name: most copies in a list
  std::vector<AttributeId> first_id_;  // per name, once assigned
  ListCopies met_;
};

// Interns the names of an input's open dependencies by where each first
// occurs in the input's bytes: a slot holds that offset, so that a name
// costs its slot and nothing more, and its text is read off the bytes again
// up to the comma, arrow or line end that closes it. Once sorted, the names
// get ids, each slot then holding its name's place in that order. Distinct
// short names are a run's peak here, so the table is dense, and the copies
// that a side holds of a name are noted only where it holds some.
class InputInterner {
 public:
  // Offsets are 32 bits, and none is the free slot's mark.
  static constexpr std::size_t kMostBytes = NumberSlots::kFree;

  explicit InputInterner(std::string_view bytes) : bytes_(bytes) {
    assert(bytes.size() < kMostBytes);
  }

  // Interns a side of an open dependency; only a right side may hold a
  // name with "->" in it. Returns the number of names.
  std::size_t count(CommaSeparated names, bool right) {
    const bool arrows = right && has_arrow(names.text());
    std::size_t counted = 0;
    for (std::string_view name : names) {
      slots_.make_room(
          count_, [this](std::uint32_t at) { return hash_of(name_at(at)); },
          count_ < kFewSlots ? 2 : kUsedQuarters);
      const std::size_t slot = slot_of(name, arrows);
      std::uint32_t at = slots_[slot];
      if (at == NumberSlots::kFree) {
        at = static_cast<std::uint32_t>(name.data() - bytes_.data());
        if (arrows && has_arrow(name)) arrowed_.push_back(at);
        slots_.set(slot, at);
        ++count_;
      }
      if (counted < kFewNames) few_[counted] = at;
      ++counted;
    }
    if (counted <= kFewNames) {
      note_copies(counted);
    } else {
      note_copies(names, arrows);
    }
    return counted;
  }

  // Gives the names ids in name order.
  void assign(Problem& problem, ProblemDetail detail) {
    merge_copies();
    // The slots that hold names, each with its name's length, found once
    // so that the sort compares views; then in the order of their names.
    // Each distinct name but the empty one takes two bytes of the input at
    // least, so that there are fewer than 2^31, and the slots number 2^32
    // at most.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> order;
    order.reserve(count_);
    for (std::size_t slot = 0; slot < slots_.slot_count(); ++slot) {
      if (slots_[slot] != NumberSlots::kFree) {
        order.emplace_back(
            static_cast<std::uint32_t>(slot),
            static_cast<std::uint32_t>(name_at(slots_[slot]).size()));
      }
    }
    auto name_of = [this](std::pair<std::uint32_t, std::uint32_t> named) {
      return bytes_.substr(slots_[named.first], named.second);
    };
    std::sort(order.begin(), order.end(),
              [&name_of](auto a, auto b) { return name_of(a) < name_of(b); });
    std::size_t ids = order.size();
    for (const auto& [at, copies] : copies_) ids += copies - 1;
    if (ids >= kIdLimit) throw std::bad_alloc();
    problem.id_count = ids;
    has_copies_ = !copies_.empty();
    offset_of_name_.reserve(order.size());
    if (has_copies_) first_id_.reserve(order.size() + 1);
    if (detail == ProblemDetail::kFull) problem.name_of_id.reserve(ids);
    AttributeId next = 0;
    for (const auto& named : order) {
      const std::uint32_t slot = named.first;
      const std::string_view name = name_of(named);
      const std::uint32_t at = slots_[slot];
      std::uint32_t copies = 1;
      if (has_copies_) {
        const auto noted = std::lower_bound(copies_.begin(), copies_.end(),
                                            std::pair{at, std::uint32_t{0}});
        if (noted != copies_.end() && noted->first == at) {
          copies = noted->second;
        }
        first_id_.push_back(next);
      }
      slots_.replace(slot, static_cast<std::uint32_t>(offset_of_name_.size()));
      offset_of_name_.push_back(at);
      if (detail == ProblemDetail::kFull) {
        problem.name_of_id.insert(problem.name_of_id.end(), copies, name);
      }
      next += copies;
    }
    if (has_copies_) first_id_.push_back(next);
    assigned_ = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>>().swap(copies_);
    std::vector<std::uint32_t>().swap(scratch_);
  }

  // The ids of names, ascending, into ids; interned tells that they are
  // all interned, as a dependency's are.
  void to_ids(CommaSeparated names, IdList& ids, bool interned) {
    ids.clear();
    // Interned names hold "->" only if some interned name does.
    const bool arrows = interned ? !arrowed_.empty() : has_arrow(names.text());
    // A short list is searched for a name's copies; a long one is marked.
    if (names.text().size() > kFewBytes) {
      long_ids(names, ids, arrows);
      return;
    }
    for (std::string_view name : names) {
      const std::uint32_t rank = slots_[slot_in_order(name, arrows)];
      if (rank == NumberSlots::kFree) continue;
      // Without copies a name's place is its id.
      if (!has_copies_) {
        if (std::find(ids.begin(), ids.end(), rank) == ids.end()) {
          ids.push_back(rank);
        }
        continue;
      }
      const AttributeId first = first_id_[rank];
      const AttributeId end = first_id_[rank + 1];
      const auto copy = static_cast<std::uint32_t>(std::count_if(
          ids.begin(), ids.end(),
          [&](AttributeId id) { return id >= first && id < end; }));
      if (copy < end - first) ids.push_back(first + copy);
    }
    std::sort(ids.begin(), ids.end());
  }

 private:
  // A large table up to three quarters full: probes stay short, and the
  // slots cost about what the names' own bytes do. A small one is kept
  // half empty, for shorter probes still.
  static constexpr std::size_t kUsedQuarters = 3;
  static constexpr std::size_t kFewSlots = std::size_t{1} << 15;
  // A list of at most this many bytes holds few names.
  static constexpr std::size_t kFewBytes = 64;
  // A side of at most this many names is searched for a name twice.
  static constexpr std::size_t kFewNames = 8;

  static std::uint64_t hash_of(std::string_view name) {
    return hash_finish(std::hash<std::string_view>{}(name));
  }

  // The bytes that may close a name: a comma, a line end, an arrow.
  static constexpr auto kMayClose = [] {
    std::array<bool, 256> may{};
    for (unsigned char c : {',', '\n', '\r', '-'}) may[c] = true;
    return may;
  }();

  static bool has_arrow(std::string_view text) {
    return std::memchr(text.data(), '-', text.size()) != nullptr &&
           find_arrow(text) != std::string_view::npos;
  }

  // Whether the name interned at offset at, if its bytes go on to end,
  // closes there. Most bytes close no name, which one test shows.
  bool ends_at(std::uint32_t at, std::size_t end) const {
    if (end == bytes_.size()) return true;
    const char c = bytes_[end];
    if (!kMayClose[static_cast<unsigned char>(c)]) return false;
    switch (c) {
      case '\r':
        return end + 1 < bytes_.size() && bytes_[end + 1] == '\n';
      case '-':
        return end + 1 < bytes_.size() && bytes_[end + 1] == '>' &&
               !arrowed(at);
      default:
        return true;
    }
  }

  // Whether the name interned at at holds "->": a right one that does.
  bool arrowed(std::uint32_t at) const {
    return !arrowed_.empty() &&
           std::binary_search(arrowed_.begin(), arrowed_.end(), at);
  }

  std::string_view name_at(std::uint32_t at) const {
    std::size_t end = at;
    while (!ends_at(at, end)) ++end;
    return bytes_.substr(at, end - at);
  }

  // Whether the name interned at at is name; arrows tells whether name
  // may hold "->". The interned name's bytes may go on as name's do and
  // still close sooner: at an arrow, which no left name holds, or at a
  // carriage return that name ends with and a line feed follows.
  bool holds(std::uint32_t at, std::string_view name, bool arrows) const {
    if (name.size() > bytes_.size() - at) return false;
    const std::size_t end = at + name.size();
    // Where the lengths differ, the end test mostly tells.
    if (end < bytes_.size()) {
      const char c = bytes_[end];
      if (!kMayClose[static_cast<unsigned char>(c)]) return false;
      if (c == '\n' ? !name.empty() && name.back() == '\r'
                    : c != ',' && !ends_at(at, end)) {
        return false;
      }
    }
    return std::memcmp(bytes_.data() + at, name.data(), name.size()) == 0 &&
           (!arrows || arrowed(at) || !has_arrow(name));
  }

  // The slot of name, or else the free slot where it would go: while the
  // slots hold offsets, and once they hold places in name order. Two
  // functions, each small enough to be taken into its loop.
  std::size_t slot_of(std::string_view name, bool arrows) const {
    assert(!assigned_);
    return slots_.find(hash_of(name), [&](std::uint32_t at) {
      return holds(at, name, arrows);
    });
  }
  std::size_t slot_in_order(std::string_view name, bool arrows) const {
    assert(assigned_);
    return slots_.find(hash_of(name), [&](std::uint32_t rank) {
      return holds(offset_of_name_[rank], name, arrows);
    });
  }

  // Calls use with the slot of each of a long list's names, found by
  // find; a name that is the one before it, as in a line of many copies,
  // is not looked up again.
  template <typename Find, typename Use>
  static void each_slot(CommaSeparated names, Find find, Use use) {
    std::string_view last;
    std::size_t slot = 0;
    bool looked = false;
    for (std::string_view name : names) {
      if (!looked || name != last) {
        slot = find(name);
        last = name;
        looked = true;
      }
      use(slot);
    }
  }

  // to_ids for a long list, its copies marked by slot.
  void long_ids(CommaSeparated names, IdList& ids, bool arrows) {
    met_.resize(slots_.slot_count());
    met_.clear();
    each_slot(
        names,
        [&](std::string_view name) { return slot_in_order(name, arrows); },
        [&](std::size_t slot) {
          const std::uint32_t rank = slots_[slot];
          if (rank == NumberSlots::kFree) return;
          const std::uint32_t copy =
              met_.next(static_cast<std::uint32_t>(slot));
          const AttributeId first = has_copies_ ? first_id_[rank] : rank;
          const AttributeId end = has_copies_ ? first_id_[rank + 1] : rank + 1;
          if (copy < end - first) ids.push_back(first + copy);
        });
    std::sort(ids.begin(), ids.end());
  }

  // Notes which names the short side of n names in few_ holds more than
  // once, and how often. Most sides hold none twice, which a few
  // comparisons show.
  void note_copies(std::size_t n) {
    bool twice = false;
    for (std::size_t i = 1; i < n && !twice; ++i) {
      for (std::size_t j = 0; j < i && !twice; ++j) {
        twice = few_[i] == few_[j];
      }
    }
    if (!twice) return;
    const auto end = few_.begin() + static_cast<std::ptrdiff_t>(n);
    std::sort(few_.begin(), end);
    for (auto at = few_.begin(); at != end;) {
      const auto stop = std::find_if(
          at, end, [name = *at](std::uint32_t other) { return other != name; });
      if (stop - at > 1) {
        copies_.emplace_back(*at, static_cast<std::uint32_t>(stop - at));
      }
      at = stop;
    }
    if (copies_.size() >= 2 * merged_ + 64) merge_copies();
  }

  // The same for a long side, its names all interned: they are counted by
  // slot, which stays while no name is added, so that a side of many
  // copies costs no more than its names.
  void note_copies(CommaSeparated names, bool arrows) {
    met_.resize(slots_.slot_count());
    met_.clear();
    scratch_.clear();  // the slots of the names met twice
    each_slot(
        names, [&](std::string_view name) { return slot_of(name, arrows); },
        [&](std::size_t slot) {
          if (met_.next(static_cast<std::uint32_t>(slot)) == 1) {
            scratch_.push_back(static_cast<std::uint32_t>(slot));
          }
        });
    for (std::uint32_t slot : scratch_) {
      copies_.emplace_back(slots_[slot], met_.count(slot));
    }
    if (copies_.size() >= 2 * merged_ + 64) merge_copies();
  }

  // Keeps one entry a name in copies_, its most copies, by offset.
  void merge_copies() {
    std::sort(copies_.begin(), copies_.end(), [](auto a, auto b) {
      return a.first != b.first ? a.first < b.first : a.second > b.second;
    });
    copies_.erase(
        std::unique(copies_.begin(), copies_.end(),
                    [](auto a, auto b) { return a.first == b.first; }),
        copies_.end());
    merged_ = copies_.size();
  }

  std::string_view bytes_;
  NumberSlots slots_;
  std::size_t count_ = 0;
  // Ascending: the offsets of interned names that hold "->".
  std::vector<std::uint32_t> arrowed_;
  // The names that some side holds more than once, by offset, and the most
  // copies in a side; merged as it grows.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> copies_;
  std::size_t merged_ = 0;
  // The offsets of a short side's names, and the slots of a long one's
  // names met twice: a fixed array, which a side of a few names fills at
  // no cost of growing.
  std::array<std::uint32_t, kFewNames> few_{};
  std::vector<std::uint32_t> scratch_;
  // Once assigned, per name in order: its offset.
  std::vector<std::uint32_t> offset_of_name_;
  bool assigned_ = false;
  // Whether some name has more than one id, and then per name in order its
  // first id, and the count of ids after the last.
  bool has_copies_ = false;
  std::vector<AttributeId> first_id_;
  // Per slot, while no name is added: made when a long list is met.
  ListCopies met_;
};

// Up to this many names on the right, the sides are compared without
// sorting.
constexpr std::size_t kFewRightNames = 8;

// Whether every name of right has its own partner in left.
template <typename Names>
bool right_within_left(const Names& left, const Names& right,
                       std::vector<std::string_view>& left_names,
                       std::vector<std::string_view>& right_names) {
  // The common case of one name on the right needs no sorting: it is
  // within the left side when some left name is it.
  auto second = right.begin();
  if (second != right.end()) {
    auto second_next = second;
    if (++second_next == right.end()) {
      const std::string_view only = view(*second);
      for (const auto& name : left) {
        if (view(name) == only) return true;
      }
      return false;
    }
  }
  left_names.clear();
  right_names.clear();
  for (const auto& name : right) right_names.push_back(view(name));
  // A right name that no left name is settles most dependencies before
  // the left side is read out.
  auto on_left = [&left](std::string_view name) {
    for (const auto& other : left) {
      if (view(other) == name) return true;
    }
    return false;
  };
  if (right_names.empty()) return true;
  if (!on_left(right_names.front())) return false;
  for (const auto& name : left) left_names.push_back(view(name));
  if (right_names.size() > left_names.size()) return false;
  // A few names on the right are counted on either side, name by name.
  if (right_names.size() <= kFewRightNames) {
    for (auto at = right_names.begin(); at != right_names.end(); ++at) {
      const std::string_view name = *at;
      auto is_name = [name](std::string_view other) { return other == name; };
      if (std::find(right_names.begin(), at, name) != at) continue;
      if (std::count_if(left_names.begin(), left_names.end(), is_name) <
          std::count_if(at, right_names.end(), is_name)) {
        return false;
      }
    }
    return true;
  }
  std::sort(left_names.begin(), left_names.end());
  std::sort(right_names.begin(), right_names.end());
  return std::includes(left_names.begin(), left_names.end(),
                       right_names.begin(), right_names.end());
}

template <typename Schemas, typename Dependencies, typename Names>
Problem build(const Schemas& schemas, const Dependencies& dependencies,
              ProblemDetail detail, Names interner) {
  Problem problem;
  std::vector<std::string_view> left_names;
  std::vector<std::string_view> right_names;
  // The open dependencies, a bit each, and how many ids they take: every
  // name of theirs gets one.
  std::vector<bool> open;
  std::size_t open_count = 0;
  std::size_t open_ids = 0;
  std::size_t index = 0;
  for (const auto& d : dependencies) {
    const auto& left = left_of(d);
    const auto& right = right_of(d);
    const bool is_open =
        !right_within_left(left, right, left_names, right_names);
    open.push_back(is_open);
    if (is_open) {
      open_ids += interner.count(left, false) + interner.count(right, true);
      ++open_count;
      problem.dependency_origin.push_back(narrow_index(index));
    }
    ++index;
  }
  if (open_count == 0) return problem;
  interner.assign(problem, detail);

  IdList left_ids;
  IdList right_ids;
  problem.dependencies.reserve(open_count, open_ids);
  index = 0;
  for (const auto& d : dependencies) {
    if (open[index]) {
      interner.to_ids(left_of(d), left_ids, true);
      interner.to_ids(right_of(d), right_ids, true);
      problem.dependencies.add(left_ids, right_ids);
    }
    ++index;
  }
  index = 0;
  for (const auto& schema : schemas) {
    interner.to_ids(schema, left_ids, false);
    if (left_ids.size() == 1 && detail == ProblemDetail::kIdsOnly) {
      // A line of one name costs a bit of its id, not a list.
      if (problem.alone.empty()) problem.alone.resize(problem.universe());
      problem.alone[left_ids.front()] = true;
    } else if (!left_ids.empty()) {
      problem.schemas.add(left_ids);
      if (detail == ProblemDetail::kFull) {
        problem.schema_origin.push_back(narrow_index(index));
      }
    }
    ++index;
  }
  return problem;
}

}  // namespace

Problem make_problem(const Decomposition& decomposition,
                     const DependencyList& dependencies, ProblemDetail detail) {
  return build(decomposition, dependencies, detail, Interner());
}

Problem make_problem(const Input& input, ProblemDetail detail) {
  if (input.bytes().size() < InputInterner::kMostBytes) {
    return build(SchemaLines(input), DependencyLines(input), detail,
                 InputInterner(input.bytes()));
  }
  return build(SchemaLines(input), DependencyLines(input), detail, Interner());
}

IdList to_ids(const Problem& problem, const AttributeList& names) {
  assert(problem.name_of_id.size() == problem.universe());
  // The first id of each name, and then the next copy's as they are met.
  NameTable table;
  std::vector<AttributeId> next;
  for (AttributeId id = 0; id < problem.universe(); ++id) {
    if (table.add(problem.name_of_id[id]).second) next.push_back(id);
  }
  IdList ids;
  for (const std::string& name : names) {
    std::uint32_t number = table.find(name);
    if (number == NameTable::kNotFound) continue;
    AttributeId id = next[number]++;
    if (id < problem.universe() && problem.name_of_id[id] == name) {
      ids.push_back(id);
    }
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

}  // namespace tiskorumo
