// The fuzzer's bytes choose a small case (few names, repeats, empty names,
// empty lists); the production closure and preservation test must give what
// the literal pass-by-pass algorithms give. A difference aborts with the
// case printed.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "analysis/closure.h"
#include "analysis/preservation.h"
#include "random_inputs.h"
#include "reference_model.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  using namespace tiskorumo;
  FuzzedDataProvider bytes(data, size);
  RandomCase c = make_case([&bytes](int low, int high) {
    return bytes.ConsumeIntegralInRange<int>(low, high);
  });
  if (closure(c.x, c.dependencies) != reference_closure(c.x, c.dependencies)) {
    std::fprintf(stderr, "closure differs\n%s\n", describe(c).c_str());
    std::abort();
  }
  if (procedure(c.decomposition, c.dependencies) !=
      reference_procedure(c.decomposition, c.dependencies)) {
    std::fprintf(stderr, "procedure differs\n%s\n", describe(c).c_str());
    std::abort();
  }
  return 0;
}
