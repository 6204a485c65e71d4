// The run sequence: opens the files, reads the input, writes the report and
// chooses the exit status.
#ifndef TISKORUMO_FRONTEND_RUN_H_
#define TISKORUMO_FRONTEND_RUN_H_

#include <array>
#include <ostream>

#include "frontend/command_line.h"
#include "frontend/exit_status.h"

namespace tiskorumo {

// Where a run writes: standard output and standard error, and the
// descriptors behind standard input, output and error (-1 when there are
// none), for the checks that look at the files themselves.
struct Console {
  std::ostream& out;
  std::ostream& err;
  int in_fd = -1;
  int out_fd = -1;
  int err_fd = -1;
  // The descriptors that stand in for ones closed at the start, or -1.
  std::array<int, 3> stand_ins = {-1, -1, -1};
};

// Runs the tool as command asks. The report goes to console.out unless an
// output file is named; messages go to console.out, or to console.err when
// console.out cannot take them or is the input itself, and never to either
// when it is the input.
ExitStatus run(const CommandLine& command, Console& console);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_RUN_H_
