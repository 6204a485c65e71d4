#include "analysis/model/number_slots.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace tiskorumo {
namespace {

// A user's side of the table: entries kept in a vector, each found by its
// key, with a hash that the case chooses.
struct Entries {
  std::function<std::uint64_t(std::uint64_t)> hash;
  std::size_t used_quarters;  // the most of the slots in use, in fourths
  std::vector<std::uint64_t> keys;
  NumberSlots slots;

  std::size_t slot_of(std::uint64_t key) const {
    return slots.find(hash(key),
                      [&](std::uint32_t n) { return keys[n] == key; });
  }
  // Adds key unless the table holds it; returns its number.
  std::uint32_t add(std::uint64_t key) {
    slots.make_room(
        keys.size(), [&](std::uint32_t n) { return hash(keys[n]); },
        used_quarters);
    const std::size_t slot = slot_of(key);
    if (slots[slot] != NumberSlots::kFree) return slots[slot];
    const auto number = static_cast<std::uint32_t>(keys.size());
    keys.push_back(key);
    slots.set(slot, number);
    return number;
  }
};

struct HashCase {
  const char* name;
  std::function<std::uint64_t(std::uint64_t)> hash;
};

const HashCase kHashes[] = {
    {"spread", [](std::uint64_t key) { return key * 0x9E3779B97F4A7C15u; }},
    // Every key in one slot of the first table, spread once it grows.
    {"equal modulo 16", [](std::uint64_t key) { return key << 4; }},
    // One probe chain through the whole table, at every size.
    {"all equal", [](std::uint64_t) { return std::uint64_t{5}; }},
};

// Each key added once, through every growth, is found again by its
// number, a key added again gets the number it has, and a key never added
// is not found; half full or three quarters full at most.
TEST(NumberSlotsTest, FindsEveryEntryThroughGrowth) {
  for (const HashCase& c : kHashes) {
    for (std::size_t count : {0u, 1u, 7u, 8u, 9u, 11u, 12u, 13u, 100u, 1000u}) {
      for (std::size_t quarters : {2u, 3u}) {
        Entries entries{c.hash, quarters, {}, {}};
        EXPECT_TRUE(entries.slots.empty()) << c.name;
        for (std::uint64_t key = 0; key < count; ++key) {
          ASSERT_EQ(entries.add(key * 3), key) << c.name << ", key " << key;
        }
        for (std::uint64_t key = 0; key < count; ++key) {
          EXPECT_EQ(entries.add(key * 3), key)
              << c.name << ", " << count << " entries, key " << key * 3
              << " added again";
        }
        EXPECT_EQ(entries.keys.size(), count) << c.name;
        EXPECT_LE(4 * count, quarters * entries.slots.slot_count())
            << c.name << ", " << count << " entries";
        if (count == 0) continue;
        EXPECT_EQ(entries.slots[entries.slot_of(1)], NumberSlots::kFree)
            << c.name << ", " << count << " entries";
      }
    }
  }
}

// At most half the slots are used: 16 slots take 7 entries and room for
// an eighth, and the ninth doubles them, rehashing. A hash of 16 lands in
// slot 0 of 16 and in slot 16 of 32.
TEST(NumberSlotsTest, DoublesPastHalfFullAndRehashes) {
  std::vector<std::uint64_t> hashes = {16};
  auto hash_of = [&](std::uint32_t n) { return hashes[n]; };
  auto none = [](std::uint32_t) { return false; };
  NumberSlots slots;
  slots.make_room(0, hash_of);
  slots.set(slots.find(16, none), 0);
  for (std::size_t count = 1; count <= 8; ++count) {
    slots.make_room(count, hash_of);
    const std::size_t expected = count < 8 ? 0 : 16;
    EXPECT_EQ(slots.find(16, [](std::uint32_t n) { return n == 0; }), expected)
        << "room for entry " << count;
    if (count < 8) {
      // Later entries hash far from slot 0, so that only growth moves it.
      hashes.push_back(8 + count);
      slots.set(slots.find(hashes.back(), none),
                static_cast<std::uint32_t>(count));
    }
  }
  std::set<std::size_t> seen;
  for (std::uint32_t n = 0; n < hashes.size(); ++n) {
    const std::size_t slot =
        slots.find(hashes[n], [n](std::uint32_t m) { return m == n; });
    EXPECT_EQ(slots[slot], n) << "entry " << n << " after the rehash";
    EXPECT_TRUE(seen.insert(slot).second) << "entry " << n << " shares a slot";
  }
}

}  // namespace
}  // namespace tiskorumo
