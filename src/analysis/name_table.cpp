#include "analysis/name_table.h"

#include <functional>
#include <new>

namespace tiskorumo {

namespace {

std::uint32_t hash_of(std::string_view name) {
  const std::size_t hash = std::hash<std::string_view>{}(name);
  return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

}  // namespace

std::size_t NameTable::slot_of(std::string_view name,
                               std::uint32_t hash) const {
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint32_t entry = slots_[slot];
    if (entry == 0) return slot;
    if (hashes_[entry - 1] == hash && names_[entry - 1] == name) return slot;
  }
}

void NameTable::grow() {
  std::vector<std::uint32_t> old = std::move(slots_);
  slots_.assign(old.empty() ? 16 : 2 * old.size(), 0);
  const std::size_t mask = slots_.size() - 1;
  for (std::uint32_t entry : old) {
    if (entry == 0) continue;
    std::size_t slot = hashes_[entry - 1] & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = entry;
  }
}

std::pair<std::uint32_t, bool> NameTable::add(std::string_view name) {
  if (2 * (names_.size() + 1) > slots_.size()) grow();
  const std::uint32_t hash = hash_of(name);
  const std::size_t slot = slot_of(name, hash);
  if (slots_[slot] != 0) return {slots_[slot] - 1, false};
  // Numbers are 32 bits; as many names cannot be held anyway.
  if (names_.size() >= kNotFound - 1) throw std::bad_alloc();
  names_.push_back(name);
  hashes_.push_back(hash);
  slots_[slot] = static_cast<std::uint32_t>(names_.size());
  return {slots_[slot] - 1, true};
}

std::uint32_t NameTable::find(std::string_view name) const {
  if (slots_.empty()) return kNotFound;
  const std::size_t slot = slot_of(name, hash_of(name));
  return slots_[slot] == 0 ? kNotFound : slots_[slot] - 1;
}

}  // namespace tiskorumo
