// The closures of the sub-schemas: a test that can prove a decomposition
// lossy before any chase, and the textbook test of two sub-schemas.
//
// A row of the tableau holds a, through the chase, only in the closure of
// its sub-schema under the dependencies. Let t1 be the tuple of all a and
// t2 one that agrees with it exactly on the closure of R_i: the relation
// {t1, t2} satisfies every dependency, as the closure is closed under them.
// The tableau maps into it, keeping a, with row i on t2 and every other row
// on t1, and each step of the chase keeps such a map, since it equates
// only symbols that the map already sends to one value. So row i holds a
// only where t2 does. A row whose sub-schema's closure lacks a name never
// becomes all a, and when every sub-schema's closure lacks one the
// decomposition is lossy; a name each lacks is the proof, which anyone can
// check by computing the closures. Two shortcuts spare closures: a name
// that no dependency's right side holds is in a closure only if its start
// holds it, so a sub-schema that lacks one such name lacks it in its
// closure; and a sub-schema that lies within the largest closure found so
// far that lacks a name has its closure within it too, and lacks the same
// name.
//
// Cost: a closure costs the dependencies that hold its members on their
// left and their right sides, O(N) for an input of N ids, and the test
// stops at the first closure that holds every name; so it is O(k * N) for
// k sub-schemas at most, and memory is linear in the input: a bit per name
// for the largest closure. The names no right side holds cost O(N) in all.
#include <algorithm>
#include <iterator>

#include "analysis/lossless/chase_engines.h"

namespace tiskorumo {
namespace chase {

namespace {

// The closure of start under every dependency, into closures' last run.
void close(const LosslessProblem& problem, RowClosures& closures, IdSpan start,
           bool stop_when_whole) {
  closures.run(
      start,
      [&problem](std::uint32_t d, auto add) {
        for (AttributeId column : problem.dependencies.right(d)) {
          add(column, d);
        }
      },
      [&] {
        return stop_when_whole &&
               closures.members().size() == problem.name_count;
      });
}

}  // namespace

std::uint32_t first_whole_closure(const LosslessProblem& problem,
                                  RowClosures& closures, IdList* lacking) {
  if (lacking != nullptr) lacking->clear();
  // The names no dependency's right side holds, which a closure holds only
  // where its start does.
  std::vector<char> given(problem.name_count, 0);
  for (std::uint32_t d = 0; d < problem.dependencies.size(); ++d) {
    for (AttributeId c : problem.dependencies.right(d)) given[c] = 1;
  }
  IdList ungiven;
  for (AttributeId c = 0; c < problem.name_count; ++c) {
    if (!given[c]) ungiven.push_back(c);
  }
  // The largest closure that lacked a name, and that name: a sub-schema
  // within it has its closure within it too, and lacks the same name.
  std::vector<std::uint64_t> kept(words_for(problem.name_count), 0);
  std::size_t kept_size = 0;
  AttributeId kept_lacks = 0;
  for (std::size_t i = 0; i < problem.schemas.size(); ++i) {
    IdSpan schema = problem.schemas[i];
    if (schema.size() < ungiven.size() ||
        !std::includes(schema.begin(), schema.end(), ungiven.begin(),
                       ungiven.end())) {
      if (lacking != nullptr) {
        lacking->push_back(*std::find_if(
            ungiven.begin(), ungiven.end(), [&schema](AttributeId c) {
              return !std::binary_search(schema.begin(), schema.end(), c);
            }));
      }
      continue;
    }
    if (kept_size > 0 &&
        std::all_of(schema.begin(), schema.end(),
                    [&kept](AttributeId c) { return has_bit(kept, c); })) {
      if (lacking != nullptr) lacking->push_back(kept_lacks);
      continue;
    }
    close(problem, closures, schema, true);
    const IdList& members = closures.members();
    if (members.size() == problem.name_count) {
      if (lacking != nullptr) lacking->clear();
      return static_cast<std::uint32_t>(i);
    }
    AttributeId missing = 0;
    while (closures.holds(missing)) ++missing;
    if (lacking != nullptr) lacking->push_back(missing);
    if (members.size() > kept_size) {
      std::fill(kept.begin(), kept.end(), 0);
      for (AttributeId c : members) set_bit(kept, c);
      kept_size = members.size();
      kept_lacks = missing;
    }
  }
  return kNone;
}

BinaryTest binary_test(const LosslessProblem& problem, RowClosures& closures) {
  BinaryTest test;
  IdSpan first = problem.schemas[0];
  IdSpan second = problem.schemas[1];
  std::set_intersection(first.begin(), first.end(), second.begin(),
                        second.end(), std::back_inserter(test.common));
  close(problem, closures, test.common, false);
  test.closure = closures.members();
  std::sort(test.closure.begin(), test.closure.end());
  auto covered = [&test](IdSpan schema, IdSpan other) {
    IdList rest;
    std::set_difference(schema.begin(), schema.end(), other.begin(),
                        other.end(), std::back_inserter(rest));
    return std::includes(test.closure.begin(), test.closure.end(), rest.begin(),
                         rest.end());
  };
  test.covers = covered(first, second) ? 1 : covered(second, first) ? 2 : 0;
  return test;
}

}  // namespace chase
}  // namespace tiskorumo
