// The command line: options, then the input and output operands.
#ifndef TISKORUMO_FRONTEND_COMMAND_LINE_H_
#define TISKORUMO_FRONTEND_COMMAND_LINE_H_

#include <optional>
#include <string>

namespace tiskorumo {

struct CommandLine {
  enum class Action {
    kRun,
    kHelp,
    kVersion,
    kNoInput,        // no operand at all
    kUnknownOption,  // unknown_option holds it as given
  };
  Action action = Action::kRun;
  std::string unknown_option;
  std::string input;  // "-" for standard input
  std::optional<std::string> output;
  bool explain = false;
  bool explain_all = false;  // --explain=all
  bool lossless = false;
  bool utf8 = false;
  bool json = false;    // the report as one JSON document
  bool status = false;  // the exit status tells the verdicts
};

// Parses argv[1 .. argc). Options are taken only before the first operand,
// and "--" ends them; operands after the second are ignored. Long options
// count only by their full names; -h is --help. An unknown option is named
// as given: its letter, or its whole word.
CommandLine parse_command_line(int argc, char* const argv[]);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_COMMAND_LINE_H_
