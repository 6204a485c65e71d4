// The run sequence: checks the command line, opens the files, reads the
// input, writes the report and chooses the exit status.
#ifndef TISKORUMO_FRONTEND_COMMAND_LINE_H_
#define TISKORUMO_FRONTEND_COMMAND_LINE_H_

#include <ostream>
#include <string>
#include <vector>

#include "frontend/exit_status.h"

namespace tiskorumo {

// Runs the tool on args, the command line without the program name. The
// report goes to console unless args names an output file; messages go to
// console, or to error_console when console itself fails.
ExitStatus run(const std::vector<std::string>& args, std::ostream& console,
               std::ostream& error_console);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_COMMAND_LINE_H_
