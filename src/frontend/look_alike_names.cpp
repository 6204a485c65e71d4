#include "frontend/look_alike_names.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <optional>
#include <string>
#include <utility>

#include "analysis/model/hash_mix.h"
#include "frontend/unicode_forms.h"

namespace tiskorumo {

namespace {

bool is_ascii(std::string_view name) {
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return (c & 0x80) != 0; });
}

bool has_upper_ascii(std::string_view name) {
  return std::any_of(name.begin(), name.end(),
                     [](char c) { return c >= 'A' && c <= 'Z'; });
}

// name, read in encoding, in NFC and with its case folded when fold is
// set; as it is where it is no valid UTF-8.
std::string mapped(std::string_view name, NameEncoding encoding, bool fold) {
  std::string scratch;
  const std::string_view utf8 = as_utf8(name, encoding, scratch);
  std::optional<std::string> text = composed_form(utf8, fold);
  return text ? std::move(*text) : std::string(utf8);
}

}  // namespace

std::vector<std::vector<std::uint32_t>> look_alike_groups(
    std::span<const std::string_view> names, NameEncoding encoding) {
  std::vector<std::vector<std::uint32_t>> groups;
  // Lower-case ASCII names are their own keys: with nothing else, distinct
  // names have distinct keys.
  if (std::all_of(names.begin(), names.end(), [](std::string_view name) {
        return is_ascii(name) && !has_upper_ascii(name);
      })) {
    return groups;
  }
  // An ASCII name's key is the name with its case folded as it is
  // compared, so that a run of many names costs four bytes each; any
  // other name's is its mapped form, kept beside.
  const auto count = static_cast<std::uint32_t>(names.size());
  std::vector<bool> ascii(count);
  std::vector<std::uint32_t> mapped_names;  // ascending
  std::vector<std::string> mapped_keys;     // per mapped name
  for (std::uint32_t k = 0; k < count; ++k) {
    ascii[k] = is_ascii(names[k]);
    if (!ascii[k]) {
      mapped_names.push_back(k);
      mapped_keys.push_back(mapped(names[k], encoding, true));
    }
  }
  auto key = [&](std::uint32_t k) -> std::string_view {
    if (ascii[k]) return names[k];
    const auto at =
        std::lower_bound(mapped_names.begin(), mapped_names.end(), k);
    return mapped_keys[static_cast<std::size_t>(at - mapped_names.begin())];
  };
  auto byte = [](std::string_view text, std::size_t i, bool fold) {
    const auto c = static_cast<unsigned char>(text[i]);
    return fold && c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
  };
  // Negative, zero or positive as the key of a sorts before, with or after
  // that of b.
  auto compare = [&](std::uint32_t a, std::uint32_t b) {
    const std::string_view x = key(a);
    const std::string_view y = key(b);
    const std::size_t common = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < common; ++i) {
      const int d = byte(x, i, ascii[a]) - byte(y, i, ascii[b]);
      if (d != 0) return d;
    }
    return x.size() < y.size() ? -1 : x.size() > y.size() ? 1 : 0;
  };
  // Two names that are their own keys differ in their keys too, so every
  // group holds a name whose key differs from it: those names go into a
  // table by key, and every other name is looked up in it, which costs a
  // hash a name where sorting all of them cost a sort.
  auto changed = [&](std::uint32_t k) {
    return ascii[k] ? has_upper_ascii(names[k]) : key(k) != names[k];
  };
  auto hash = [&](std::uint32_t k) {
    const std::string_view text = key(k);
    std::uint64_t h = text.size();
    for (std::size_t i = 0; i < text.size(); ++i) {
      h = hash_mix(h, static_cast<std::uint64_t>(byte(text, i, ascii[k])));
    }
    return hash_finish(h);
  };
  std::vector<std::uint32_t> changed_names;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (changed(k)) changed_names.push_back(k);
  }
  if (changed_names.empty()) return groups;
  constexpr std::uint32_t kEmpty = UINT32_MAX;
  std::vector<std::uint32_t> table(std::bit_ceil(2 * changed_names.size() + 2),
                                   kEmpty);
  const std::size_t mask = table.size() - 1;
  // The name in the table with the key of k, after adding k when add is
  // set and no name has its key; kEmpty when none has and add is not set.
  auto find = [&](std::uint32_t k, bool add) {
    for (std::size_t slot = hash(k) & mask;; slot = (slot + 1) & mask) {
      if (table[slot] == kEmpty) {
        if (add) table[slot] = k;
        return add ? k : kEmpty;
      }
      if (compare(table[slot], k) == 0) return table[slot];
    }
  };
  // Each name with the first name of its key found before it.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> joined;
  for (std::uint32_t k : changed_names) {
    const std::uint32_t first = find(k, true);
    if (first != k) joined.emplace_back(first, k);
  }
  std::size_t next_changed = 0;
  for (std::uint32_t k = 0; k < count; ++k) {
    if (next_changed < changed_names.size() &&
        changed_names[next_changed] == k) {
      ++next_changed;
      continue;
    }
    const std::uint32_t first = find(k, false);
    if (first != kEmpty) joined.emplace_back(first, k);
  }
  std::sort(joined.begin(), joined.end());
  for (std::size_t start = 0; start < joined.size();) {
    std::vector<std::uint32_t> group{joined[start].first};
    std::size_t stop = start;
    for (; stop < joined.size() && joined[stop].first == joined[start].first;
         ++stop) {
      group.push_back(joined[stop].second);
    }
    std::sort(group.begin(), group.end());
    groups.push_back(std::move(group));
    start = stop;
  }
  std::sort(groups.begin(), groups.end());
  return groups;
}

bool differ_in_case(std::string_view a, std::string_view b,
                    NameEncoding encoding) {
  return mapped(a, encoding, false) != mapped(b, encoding, false);
}

}  // namespace tiskorumo
