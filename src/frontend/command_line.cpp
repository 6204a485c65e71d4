#include "frontend/command_line.h"

#include <getopt.h>

namespace tiskorumo {

CommandLine parse_command_line(int argc, char* const argv[]) {
  enum : int { kExplain = 1, kHelp, kLossless, kUtf8, kVersion };
  static const struct option kOptions[] = {
      {"explain", no_argument, nullptr, kExplain},
      {"help", no_argument, nullptr, kHelp},
      {"lossless", no_argument, nullptr, kLossless},
      {"utf8", no_argument, nullptr, kUtf8},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  CommandLine command;
  // "+": options end at the first operand, so that "tiskorumo in.txt
  // --explain" still names an output file "--explain".
  opterr = 0;
  optind = 0;  // 0 rather than 1 resets getopt's state in glibc
  for (int option;
       (option = getopt_long(argc, argv, "+", kOptions, nullptr)) != -1;) {
    switch (option) {
      case kExplain:
        command.explain = true;
        break;
      case kHelp:
        if (command.action == CommandLine::Action::kRun) {
          command.action = CommandLine::Action::kHelp;
        }
        break;
      case kLossless:
        command.lossless = true;
        break;
      case kUtf8:
        command.utf8 = true;
        break;
      case kVersion:
        if (command.action == CommandLine::Action::kRun) {
          command.action = CommandLine::Action::kVersion;
        }
        break;
      default:
        if (command.action != CommandLine::Action::kUnknownOption) {
          command.action = CommandLine::Action::kUnknownOption;
          // A short option is named by its letter, since getopt is still
          // inside its word; a long one is the word it passed.
          command.unknown_option =
              optopt > ' ' && optopt < 127
                  ? std::string("-") + static_cast<char>(optopt)
                  : std::string(argv[optind - 1]);
        }
        break;
    }
  }
  if (command.action != CommandLine::Action::kRun) return command;
  if (optind >= argc) {
    command.action = CommandLine::Action::kNoInput;
    return command;
  }
  command.input = argv[optind];
  if (optind + 1 < argc) command.output = argv[optind + 1];
  return command;
}

}  // namespace tiskorumo
