#include "frontend/command_line.h"

#include <getopt.h>

#include <cstring>
#include <string_view>

namespace tiskorumo {

namespace {

// Whether word names the long option name in full; getopt_long also takes
// any unique prefix, which a later option could make ambiguous.
bool names_in_full(const char* word, const char* name) {
  const char* end = std::strchr(word, '=');
  const std::size_t length =
      end != nullptr ? static_cast<std::size_t>(end - word) : std::strlen(word);
  return length == std::strlen(name) + 2 &&
         std::strncmp(word + 2, name, length - 2) == 0;
}

}  // namespace

CommandLine parse_command_line(int argc, char* const argv[]) {
  enum : int {
    kExplain = 1,
    kHelp,
    kJson,
    kLossless,
    kStatus,
    kUtf8,
    kVersion
  };
  static const struct option kOptions[] = {
      {"explain", optional_argument, nullptr, kExplain},
      {"help", no_argument, nullptr, kHelp},
      {"json", no_argument, nullptr, kJson},
      {"lossless", no_argument, nullptr, kLossless},
      {"status", no_argument, nullptr, kStatus},
      {"utf8", no_argument, nullptr, kUtf8},
      {"version", no_argument, nullptr, kVersion},
      {nullptr, 0, nullptr, 0},
  };
  CommandLine command;
  // "+": options end at the first operand, so that "tiskorumo in.txt
  // --explain" still names an output file "--explain".
  opterr = 0;
  optind = 0;  // 0 rather than 1 resets getopt's state in glibc
  // next is where getopt goes on: a word, or still the word it is inside,
  // as in "-qx".
  for (int next = 1, option, long_index = -1;
       (option = getopt_long(argc, argv, "+h", kOptions, &long_index)) != -1;
       long_index = -1) {
    const char* given = argv[next];
    next = optind;
    // --explain takes "all" as its one argument; any other makes the
    // option unknown.
    if ((long_index >= 0 && !names_in_full(given, kOptions[long_index].name)) ||
        (option == kExplain && optarg != nullptr &&
         std::string_view(optarg) != "all")) {
      option = '?';
      optopt = 0;
    }
    switch (option) {
      case kExplain:
        command.explain = true;
        command.explain_all = command.explain_all || optarg != nullptr;
        break;
      case 'h':
      case kHelp:
        if (command.action == CommandLine::Action::kRun) {
          command.action = CommandLine::Action::kHelp;
        }
        break;
      case kJson:
        command.json = true;
        break;
      case kLossless:
        command.lossless = true;
        break;
      case kStatus:
        command.status = true;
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
          // A short option that is a plain letter is named by it; any other
          // byte may be part of a character, so the whole word is given.
          const bool letter =
              std::strncmp(given, "--", 2) != 0 && optopt > ' ' && optopt < 127;
          command.unknown_option =
              letter ? std::string("-") + static_cast<char>(optopt)
                     : std::string(given);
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
