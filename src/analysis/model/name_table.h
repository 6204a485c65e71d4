// Names numbered in the order they are first added, found again by an open
// addressing table of four bytes a slot: a set of names costs little more
// than their views. No hash is kept a name: interning 100,000 names is the
// peak of a run whose input names each only a few times, and the names'
// own bytes tell a slot's entry apart as well.
#ifndef TISKORUMO_ANALYSIS_MODEL_NAME_TABLE_H_
#define TISKORUMO_ANALYSIS_MODEL_NAME_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "analysis/model/number_slots.h"

namespace tiskorumo {

class NameTable {
 public:
  static constexpr std::uint32_t kNotFound = UINT32_MAX;

  // The number of name, added if new, and whether it was added. The view
  // must stay valid as long as the table.
  std::pair<std::uint32_t, bool> add(std::string_view name);
  // The number of name, or kNotFound.
  std::uint32_t find(std::string_view name) const;

  std::size_t size() const { return names_.size(); }
  std::string_view name(std::uint32_t number) const { return names_[number]; }

 private:
  std::size_t slot_of(std::string_view name) const;

  std::vector<std::string_view> names_;  // growing: per number
  NumberSlots slots_;                    // growing: the numbers by hash
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_NAME_TABLE_H_
