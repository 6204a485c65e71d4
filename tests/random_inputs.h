// Small decompositions and dependency lists, shaped to reach the corners:
// few distinct names, repeats, empty names and empty lists.
#ifndef TISKORUMO_TESTS_RANDOM_INPUTS_H_
#define TISKORUMO_TESTS_RANDOM_INPUTS_H_

#include <random>
#include <string>

#include "analysis/attribute_sets.h"
#include "analysis/dependency_types.h"
#include "escaped.h"

namespace tiskorumo {

struct RandomCase {
  Decomposition decomposition;
  DependencyList dependencies;
  AttributeList x;  // a start set for closure
};

// The most of each thing a case may hold.
struct CaseShape {
  int names = 7;
  int schemas = 4;
  int schema_size = 4;
  int dependencies = 6;
  int side = 3;
};

// Few names and short lists: repeats, empty names and empty lists.
inline constexpr CaseShape kSmallCases{};
// More names, sub-schemas and dependencies, so that searches take several
// looks and learn from each other.
inline constexpr CaseShape kLargerCases{12, 7, 5, 16, 3};

// A sorted case whose every choice comes from pick(low, high), a number in
// [low, high]: a random engine in the tests, the fuzzer's bytes in the fuzz
// target.
template <typename Pick>
RandomCase make_case(Pick pick, const CaseShape& shape = kSmallCases) {
  static const char* const kPool[] = {"A",    "B", "C", "",  "D", " A",
                                      "\xe9", "E", "F", "G", "H", "I"};
  const int names = pick(1, shape.names);
  auto list = [&](int most) {
    AttributeList result;
    for (int n = pick(0, most); n > 0; --n) {
      result.push_back(kPool[pick(0, names - 1)]);
    }
    return result;
  };
  RandomCase c;
  for (int n = pick(0, shape.schemas); n > 0; --n) {
    c.decomposition.push_back(list(shape.schema_size));
  }
  for (int n = pick(0, shape.dependencies); n > 0; --n) {
    c.dependencies.push_back(Dependency{list(shape.side), list(shape.side)});
  }
  c.x = list(shape.side);
  sort_lists(c.decomposition, c.dependencies);
  c.x.sort();
  return c;
}

inline RandomCase random_case(std::mt19937& random,
                              const CaseShape& shape = kSmallCases) {
  return make_case(
      [&random](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
      },
      shape);
}

// The case as an input file would hold it, with names shown escaped.
inline std::string describe(const RandomCase& c) {
  auto join = [](const AttributeList& names) {
    std::string text = "[";
    for (const std::string& name : names) {
      text += '"' + escaped(name) + "\" ";
    }
    return text + "]";
  };
  std::string text = "sub-schemas:";
  for (const AttributeList& r : c.decomposition) text += " " + join(r);
  text += "\ndependencies:";
  for (const Dependency& d : c.dependencies) {
    text += " " + join(d.left) + "->" + join(d.right);
  }
  text += "\nx: " + join(c.x);
  return text;
}

}  // namespace tiskorumo

#endif  // TISKORUMO_TESTS_RANDOM_INPUTS_H_
