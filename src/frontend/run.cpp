#include "frontend/run.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <unistd.h>

#include <clocale>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/explanation.h"
#include "analysis/lossless_join.h"
#include "analysis/problem.h"
#include "frontend/explanation_writer.h"
#include "frontend/input_reader.h"
#include "frontend/lossless_writer.h"
#include "frontend/report_writer.h"
#include "frontend/verdict_stage.h"

namespace tiskorumo {

namespace {

// The reader takes what the input's buffer holds at a time; a large one
// costs a large input fewer read calls.
constexpr std::size_t kInputBufferSize = std::size_t{1} << 20;

constexpr char kUsageMessage[] =
    "missing parametes! Use like tiskorumo.exe input_file <output_file>";
constexpr char kNoSuchFileMessage[] = "No such a file or directory";
constexpr char kCannotReadInputMessage[] = "Cannot read the input file";
constexpr char kCannotWriteOutputMessage[] = "Cannot write the output file";
constexpr char kCannotWriteStdoutMessage[] = "Cannot write the standard output";
constexpr char kSameFileMessage[] = "Input and output are the same file";
constexpr char kNotEnoughMemoryMessage[] = "Not enough memory";
constexpr char kVersion[] = TISKORUMO_VERSION;

constexpr std::string_view kHelpText[] = {
    "Usage: tiskorumo [OPTION]... INPUT [OUTPUT]",
    "Checks whether the decomposition in INPUT preserves its functional",
    "dependencies. Writes the sub-schemas and the dependencies as read, and",
    "the verdict, to OUTPUT or else to standard output. An INPUT of - reads",
    "standard input. Options are taken only before INPUT; -- ends them.",
    "",
    "  --explain   after the verdict, say why: each lost dependency with two",
    "              rows that prove it lost, sub-schemas that repair the",
    "              decomposition, and how every dependency that lies in no",
    "              single sub-schema is preserved",
    "  --lossless  also decide whether the decomposition is a lossless join,",
    "              by the chase: one more verdict line; with --explain, the",
    "              chase's steps or its final tableau",
    "  --utf8      write the verdict in UTF-8 (by default ISO 8859-2, but",
    "              UTF-8 on a terminal whose locale uses it)",
    "  --help      show this text",
    "  --version   show the version",
    "",
    "Exit status: 0 done; 1 no INPUT, or an unknown option; 2 INPUT cannot",
    "be read; 3 the report cannot be written, or would overwrite INPUT;",
    "4 a dependency line without ->; 5 not enough memory.",
    "",
    "The manual page: man tiskorumo",
};

std::optional<struct stat> stat_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

std::optional<struct stat> stat_fd(int fd) {
  struct stat info {};
  if (fd < 0 || ::fstat(fd, &info) != 0) return std::nullopt;
  return info;
}

// Whether writing b could destroy what a holds: they are one file, and not a
// character device such as /dev/null or a terminal, where reading and
// writing leave nothing behind to lose.
bool same_file_at_risk(const std::optional<struct stat>& a,
                       const std::optional<struct stat>& b) {
  return a && b && a->st_dev == b->st_dev && a->st_ino == b->st_ino &&
         !S_ISCHR(a->st_mode);
}

// Writes the run's messages: to standard output, or to standard error when
// standard output is the input or cannot take them.
class Messages {
 public:
  Messages(Console& console, bool out_is_input)
      : console_(console), out_is_input_(out_is_input) {}

  // Whether standard output is the input file.
  bool out_is_input() const { return out_is_input_; }

  ExitStatus say(std::string_view message, ExitStatus status) {
    if (out_is_input_ || !write_line(console_.out, message)) {
      write_line(console_.err, message);
    }
    return status;
  }

 private:
  Console& console_;
  bool out_is_input_;
};

// Whether fd is a terminal whose locale's character set is UTF-8.
bool utf8_terminal(int fd) {
  return fd >= 0 && ::isatty(fd) == 1 &&
         std::setlocale(LC_CTYPE, "") != nullptr &&
         std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
}

// How the verdict is to be written: in UTF-8 when asked, or when the report
// goes to a UTF-8 terminal; files and pipes get the ISO 8859-2 bytes.
VerdictEncoding verdict_encoding(const CommandLine& command,
                                 const Console& console) {
  bool utf8 = command.utf8;
  if (!utf8 && !command.output) {
    utf8 = utf8_terminal(console.out_fd);
  } else if (!utf8) {
    std::optional<struct stat> info = stat_path(*command.output);
    if (info && S_ISCHR(info->st_mode)) {
      int fd = ::open(command.output->c_str(), O_WRONLY | O_NOCTTY);
      utf8 = utf8_terminal(fd);
      if (fd >= 0) ::close(fd);
    }
  }
  return utf8 ? VerdictEncoding::kUtf8 : VerdictEncoding::kIso8859_2;
}

std::string missing_arrow_message(std::size_t line) {
  return "Missing -> in dependency on line " + std::to_string(line);
}

ExitStatus run_files(const CommandLine& command, Console& console,
                     const std::optional<struct stat>& input_info,
                     Messages& messages) {
  const bool to_output_file = command.output.has_value();
  const bool from_stdin = command.input == "-";
  // Left uninitialised: a small input touches only the pages it fills.
  auto input_buffer = std::make_unique_for_overwrite<char[]>(kInputBufferSize);
  std::ifstream input;
  input.rdbuf()->pubsetbuf(input_buffer.get(),
                           static_cast<std::streamsize>(kInputBufferSize));
  // A folder opens for reading on Linux, so the type is checked here.
  if (input_info && !S_ISDIR(input_info->st_mode)) {
    input.open(from_stdin ? "/dev/stdin" : command.input,
               std::ios::in | std::ios::binary);
  }

  // The output file is created, or emptied, before a missing input is
  // reported: a run that fails there leaves an empty report behind rather
  // than an old one that could pass for it.
  std::ofstream output_file;
  if (to_output_file) {
    // Opening the input for writing would empty it before it is read.
    if (same_file_at_risk(input_info, stat_path(*command.output))) {
      return messages.say(kSameFileMessage, kExitOutputUnwritable);
    }
    output_file.open(*command.output,
                     std::ios::out | std::ios::trunc | std::ios::binary);
  } else if (messages.out_is_input()) {
    return messages.say(kSameFileMessage, kExitOutputUnwritable);
  }
  if (!input.is_open()) {
    return messages.say(kNoSuchFileMessage, kExitInputUnreadable);
  }
  if (to_output_file && !output_file.is_open()) {
    return messages.say(kCannotWriteOutputMessage, kExitOutputUnwritable);
  }

  ReadInput read = read_input(input);
  // The explanation notes lines after the dependency block, counted in a
  // regular file only, so that a pipe that stays open cannot stall the run.
  std::size_t lines_after = 0;
  if (command.explain && read.problem == ReadProblem::kNone &&
      S_ISREG(input_info->st_mode)) {
    lines_after = count_lines_after(input, read);
  }
  input.close();
  // Every byte is in read.input now; the search that follows may need the
  // pages more.
  input_buffer.reset();
  if (read.problem == ReadProblem::kReadFailure) {
    return messages.say(kCannotReadInputMessage, kExitInputUnreadable);
  }
  if (read.problem == ReadProblem::kMissingArrow) {
    return messages.say(missing_arrow_message(read.line), kExitMalformedInput);
  }

  std::ostream& target = to_output_file ? output_file : console.out;
  write_echo(target, read.input);
  // A target that failed takes no verdict, so a large run is not analysed
  // only to be reported as lost.
  if (target && command.explain) {
    // The verdict comes from the same decisions as the explanation.
    const Problem problem = make_problem(read.input);
    const Explanation explanation = explain(problem);
    LosslessProblem chased;
    LosslessFacts chase;
    if (command.lossless) {
      chased = make_lossless_problem(read.input);
      chase = decide_lossless(chased, LosslessDetail::kFacts);
    }
    const VerdictEncoding encoding = verdict_encoding(command, console);
    write_verdict(target, explanation.preserved(), to_output_file, encoding);
    if (command.lossless) {
      write_lossless_verdict(target, chase.lossless, encoding);
    }
    write_explanation(target, read.input, problem, explanation, lines_after);
    if (command.lossless) {
      // The one place where an option to show everything would pass true.
      write_lossless_explanation(target, read.input, chased, chase,
                                 /*all=*/false);
    }
  } else if (target) {
    run_verdict_stage(std::move(read.input), target, to_output_file,
                      verdict_encoding(command, console), command.lossless);
  }

  if (to_output_file) {
    output_file.close();
    if (!output_file) {
      return messages.say(kCannotWriteOutputMessage, kExitOutputUnwritable);
    }
  } else if (!console.out) {
    write_line(console.err, kCannotWriteStdoutMessage);
    return kExitOutputUnwritable;
  }
  return kExitDone;
}

}  // namespace

ExitStatus run(const CommandLine& command, Console& console) {
  Messages to_console(console, false);
  switch (command.action) {
    case CommandLine::Action::kNoInput:
      return to_console.say(kUsageMessage, kExitUsage);
    case CommandLine::Action::kUnknownOption:
      return to_console.say(
          "Unknown option " + command.unknown_option + "; try tiskorumo --help",
          kExitUsage);
    case CommandLine::Action::kHelp:
      for (std::string_view line : kHelpText) {
        if (!write_line(console.out, line)) {
          return to_console.say(kCannotWriteStdoutMessage,
                                kExitOutputUnwritable);
        }
      }
      return kExitDone;
    case CommandLine::Action::kVersion:
      if (!write_line(console.out, std::string("tiskorumo ") + kVersion)) {
        return to_console.say(kCannotWriteStdoutMessage, kExitOutputUnwritable);
      }
      return kExitDone;
    case CommandLine::Action::kRun:
      break;
  }
  const std::optional<struct stat> input_info =
      command.input == "-" ? stat_fd(console.in_fd) : stat_path(command.input);
  Messages messages(console,
                    same_file_at_risk(input_info, stat_fd(console.out_fd)));
  try {
    return run_files(command, console, input_info, messages);
  } catch (const std::bad_alloc&) {
    // Whatever the run held is freed by now, so the message can be written.
    return messages.say(kNotEnoughMemoryMessage, kExitOutOfMemory);
  } catch (const std::length_error&) {
    return messages.say(kNotEnoughMemoryMessage, kExitOutOfMemory);
  }
}

}  // namespace tiskorumo
