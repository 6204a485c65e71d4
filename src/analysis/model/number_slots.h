// Open addressing over entries numbered 0, 1, 2, ... and kept by the user:
// the table holds only their numbers, four bytes a slot, and finds one by
// its hash and a test that the user gives. Linear probing; at most half of
// the slots are used, or three in four where the table is most of a run's
// memory.
#ifndef TISKORUMO_ANALYSIS_MODEL_NUMBER_SLOTS_H_
#define TISKORUMO_ANALYSIS_MODEL_NUMBER_SLOTS_H_

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tiskorumo {

class NumberSlots {
 public:
  static constexpr std::uint32_t kFree = UINT32_MAX;

  // Makes room for entry number count, the one after the count entries
  // that the table holds; rehashes them by hash_of(number) when it grows
  // past used_quarters fourths of the slots used.
  template <typename HashOf>
  void make_room(std::size_t count, HashOf hash_of,
                 std::size_t used_quarters = 2) {
    if (4 * (count + 1) <= used_quarters * slots_.size()) return;
    std::vector<std::uint32_t> old = std::move(slots_);
    slots_.assign(old.empty() ? 16 : 2 * old.size(), kFree);
    for (std::uint32_t number : old) {
      if (number == kFree) continue;
      slots_[find(hash_of(number), [](std::uint32_t) { return false; })] =
          number;
    }
  }

  // The slot of the entry with this hash that matches(number) accepts, or
  // else the free slot where it would go. Takes a table with room.
  template <typename Matches>
  std::size_t find(std::uint64_t hash, Matches matches) const {
    assert(!slots_.empty());
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const std::uint32_t number = slots_[slot];
      if (number == kFree || matches(number)) return slot;
    }
  }

  // The number in slot, or kFree.
  std::uint32_t operator[](std::size_t slot) const { return slots_[slot]; }
  void set(std::size_t slot, std::uint32_t number) {
    assert(slots_[slot] == kFree && number != kFree);
    slots_[slot] = number;
  }
  // Puts number in place of the one in slot.
  void replace(std::size_t slot, std::uint32_t number) {
    assert(slots_[slot] != kFree && number != kFree);
    slots_[slot] = number;
  }
  bool empty() const { return slots_.empty(); }
  std::size_t slot_count() const { return slots_.size(); }

 private:
  std::vector<std::uint32_t> slots_;  // growing, a power of two long
};

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_MODEL_NUMBER_SLOTS_H_
