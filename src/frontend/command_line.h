// The run sequence: checks the command line, opens the files, reads the
// input, writes the report and chooses the exit status.
#ifndef TISKORUMO_FRONTEND_COMMAND_LINE_H_
#define TISKORUMO_FRONTEND_COMMAND_LINE_H_

#include <ostream>
#include <string>
#include <vector>

#include "analysis/dependency_types.h"

namespace tiskorumo {

// The lists of one run. The caller owns them, so that it decides when their
// memory goes back.
struct RunLists {
  Decomposition decomposition;
  DependencyList dependencies;
};

inline constexpr char kUsageMessage[] =
    "missing parametes! Use like tiskorumo.exe input_file <output_file>";
inline constexpr char kNoSuchFileMessage[] = "No such a file or directory";
inline constexpr char kCannotReadInputMessage[] = "Cannot read the input file";
inline constexpr char kCannotWriteOutputMessage[] =
    "Cannot write the output file";
inline constexpr char kCannotWriteStdoutMessage[] =
    "Cannot write the standard output";
inline constexpr char kSameFileMessage[] = "Input and output are the same file";

// Runs the tool on args, the command line without the program name, reading
// the input into lists. The report goes to console unless args names an
// output file; messages go to console, or to error_console when console
// itself fails. Returns an ExitStatus.
int run(const std::vector<std::string>& args, std::ostream& console,
        std::ostream& error_console, RunLists& lists);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_COMMAND_LINE_H_
