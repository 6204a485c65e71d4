#include "analysis/attribute_ids.h"

#include <algorithm>
#include <string>

namespace tiskorumo {

namespace {

// Starts a new list for the per-list copy counters.
void next_list(AttributeIds& ids) {
  if (++ids.list_stamp == 0) {
    for (auto& [name, entry] : ids.entries) entry.list_stamp = 0;
    ids.list_stamp = 1;
  }
}

// The copy number (0-based) of this occurrence of entry's name in the
// current list.
AttributeId next_copy(AttributeIds& ids, NameEntry& entry) {
  if (entry.list_stamp != ids.list_stamp) {
    entry.list_stamp = ids.list_stamp;
    entry.seen = 0;
  }
  return entry.seen++;
}

}  // namespace

void count_names(AttributeIds& ids, const AttributeList& list) {
  next_list(ids);
  for (const std::string& name : list) {
    NameEntry& entry = ids.entries[name];
    AttributeId copy = next_copy(ids, entry);
    entry.copies = std::max(entry.copies, copy + 1);
  }
}

void assign_ids(AttributeIds& ids) {
  std::vector<std::string_view> names;
  names.reserve(ids.entries.size());
  for (const auto& [name, entry] : ids.entries) names.push_back(name);
  std::sort(names.begin(), names.end());
  ids.name_of_id.clear();
  for (std::string_view name : names) {
    NameEntry& entry = ids.entries[name];
    entry.first_id = static_cast<AttributeId>(ids.name_of_id.size());
    ids.name_of_id.insert(ids.name_of_id.end(), entry.copies, name);
  }
}

IdList to_ids(AttributeIds& ids, const AttributeList& list) {
  next_list(ids);
  IdList result;
  for (const std::string& name : list) {
    auto it = ids.entries.find(name);
    if (it == ids.entries.end()) continue;
    AttributeId copy = next_copy(ids, it->second);
    if (copy < it->second.copies) result.push_back(it->second.first_id + copy);
  }
  std::sort(result.begin(), result.end());
  return result;
}

AttributeList to_names(const AttributeIds& ids, const IdList& id_list) {
  AttributeList names;
  for (AttributeId id : id_list) names.emplace_back(ids.name_of_id[id]);
  return names;
}

}  // namespace tiskorumo
