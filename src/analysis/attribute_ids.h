// Dense integer ids for attribute names, so that the analysis works on
// integer sets. A name that some list holds up to c times gets c ids, one
// per copy; a list holding it m times stands for the first m copies. Multiset
// union, intersection and inclusion then become plain set operations.
#ifndef TISKORUMO_ANALYSIS_ATTRIBUTE_IDS_H_
#define TISKORUMO_ANALYSIS_ATTRIBUTE_IDS_H_

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "analysis/dependency_types.h"

namespace tiskorumo {

using AttributeId = std::uint32_t;
using IdList = std::vector<AttributeId>;

struct NameEntry {
  AttributeId first_id = 0;
  AttributeId copies = 0;  // the most times one list holds the name
  // Copies seen so far in the list being converted, valid while
  // list_stamp matches.
  AttributeId seen = 0;
  std::uint32_t list_stamp = 0;
};

// Ids ordered like the names, copies of one name side by side. The views
// point into the lists the table was made from, which must outlive it.
struct AttributeIds {
  std::unordered_map<std::string_view, NameEntry> entries;
  std::vector<std::string_view> name_of_id;
  std::uint32_t list_stamp = 0;
};

// Counts the names of list, and its repeats, into ids. Call for every list
// before assign_ids.
void count_names(AttributeIds& ids, const AttributeList& list);

// Numbers the counted names in name order.
void assign_ids(AttributeIds& ids);

// The ids of list's names, ascending. Names the table does not know, and
// copies beyond the counted ones, are left out.
IdList to_ids(AttributeIds& ids, const AttributeList& list);

// The names of ascending ids, as a sorted attribute list.
AttributeList to_names(const AttributeIds& ids, const IdList& id_list);

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_ATTRIBUTE_IDS_H_
