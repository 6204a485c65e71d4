/*
 * Interns names: a name's hash picks where probing starts, each slot holds a number, and the view
 * stored under that number is compared to settle a match.
 */
#include "analysis/model/name_table.h"

#include <functional>
#include <new>

#include "analysis/model/hash_mix.h"

namespace tiskorumo {

namespace {

std::uint32_t hash_of(std::string_view name) {
  return static_cast<std::uint32_t>(
      hash_finish(std::hash<std::string_view>{}(name)));
}

}  // namespace

std::size_t NameTable::slot_of(std::string_view name) const {
  return slots_.find(hash_of(name), [&](std::uint32_t number) {
    return names_[number] == name;
  });
}

std::pair<std::uint32_t, bool> NameTable::add(std::string_view name) {
  // Must come before slot_of: growing moves entries to other slots, and a probe for a new name
  // ends only at a free one.
  slots_.make_room(names_.size(), [this](std::uint32_t number) {
    return hash_of(names_[number]);
  });
  const std::size_t slot = slot_of(name);
  if (slots_[slot] != NumberSlots::kFree) return {slots_[slot], false};
  // Numbers are 32 bits; as many names cannot be held anyway.
  if (names_.size() >= kNotFound - 1) throw std::bad_alloc();
  const auto number = static_cast<std::uint32_t>(names_.size());
  names_.push_back(name);
  slots_.set(slot, number);
  return {number, true};
}

std::uint32_t NameTable::find(std::string_view name) const {
  // Before the first add there are no slots to probe.
  if (slots_.empty()) return kNotFound;
  const std::uint32_t number = slots_[slot_of(name)];
  return number == NumberSlots::kFree ? kNotFound : number;
}

}  // namespace tiskorumo
