// Why an id joined a closure run, packed into one word: a kind of two
// bits beside a value below kIdLimit.
#ifndef TISKORUMO_ANALYSIS_CLOSURES_REASON_H_
#define TISKORUMO_ANALYSIS_CLOSURES_REASON_H_

#include <cassert>
#include <cstdint>

#include "analysis/model/ids.h"

namespace tiskorumo {

// Why an id joined a run, when the run keeps reasons: the rule that fired
// (an entry of the index), the rule from one id to its stored set, or a
// source the caller names.
enum class ReasonKind : std::uint32_t {
  kEntry = 0,
  kUnitSet = 1,  // value is the id whose rule fired
  kCaller = 2,   // value is the caller's own
  kStart = 3,
};

struct Reason {
  ReasonKind kind;
  std::uint32_t value;  // below kIdLimit
};

inline std::uint32_t encode(Reason reason) {
  assert(reason.value < kIdLimit);
  return (static_cast<std::uint32_t>(reason.kind) << kIdBits) | reason.value;
}
inline Reason decode(std::uint32_t code) {
  return {static_cast<ReasonKind>(code >> kIdBits), code & (kIdLimit - 1)};
}

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_CLOSURES_REASON_H_
