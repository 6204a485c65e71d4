#include "frontend/command_line.h"

#include <sys/stat.h>

#include <fstream>
#include <memory>
#include <optional>
#include <string_view>

#include "frontend/input_reader.h"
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

std::optional<struct stat> stat_path(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return info;
}

// Whether opening b for writing would empty the file that a is. Devices
// and pipes are not truncated, so reading and writing one is harmless.
bool same_regular_file(const std::optional<struct stat>& a,
                       const std::optional<struct stat>& b) {
  return a && b && S_ISREG(a->st_mode) && a->st_dev == b->st_dev &&
         a->st_ino == b->st_ino;
}

// Writes a message line to console; when console cannot take it, the
// message goes to error_console and the run ends as an output failure.
ExitStatus report(std::ostream& console, std::ostream& error_console,
                  std::string_view message, ExitStatus status) {
  if (!write_line(console, message)) {
    write_line(error_console, kCannotWriteStdoutMessage);
    return kExitOutputUnwritable;
  }
  return status;
}

std::string missing_arrow_message(std::size_t line) {
  return "Missing -> in dependency on line " + std::to_string(line);
}

}  // namespace

ExitStatus run(const std::vector<std::string>& args, std::ostream& console,
               std::ostream& error_console) {
  if (args.empty()) {
    return report(console, error_console, kUsageMessage, kExitUsage);
  }
  const std::string& input_path = args[0];
  const bool to_output_file = args.size() >= 2;

  // A folder opens for reading on Linux, so the type is checked here.
  std::optional<struct stat> input_info = stat_path(input_path);
  // Left uninitialised: a small input touches only the pages it fills.
  auto input_buffer = std::make_unique_for_overwrite<char[]>(kInputBufferSize);
  std::ifstream input;
  input.rdbuf()->pubsetbuf(input_buffer.get(),
                           static_cast<std::streamsize>(kInputBufferSize));
  if (input_info && !S_ISDIR(input_info->st_mode)) {
    input.open(input_path, std::ios::in | std::ios::binary);
  }

  // The output file is created, or emptied, before a missing input is
  // reported: a run that fails there leaves an empty report behind rather
  // than an old one that could pass for it.
  std::ofstream output_file;
  if (to_output_file) {
    // Opening the input for writing would empty it before it is read.
    if (same_regular_file(input_info, stat_path(args[1]))) {
      return report(console, error_console, kSameFileMessage,
                    kExitOutputUnwritable);
    }
    output_file.open(args[1],
                     std::ios::out | std::ios::trunc | std::ios::binary);
  }
  if (!input.is_open()) {
    return report(console, error_console, kNoSuchFileMessage,
                  kExitInputUnreadable);
  }
  if (to_output_file && !output_file.is_open()) {
    return report(console, error_console, kCannotWriteOutputMessage,
                  kExitOutputUnwritable);
  }

  ReadInput read = read_input(input);
  input.close();
  if (read.problem == ReadProblem::kReadFailure) {
    return report(console, error_console, kCannotReadInputMessage,
                  kExitInputUnreadable);
  }
  if (read.problem == ReadProblem::kMissingArrow) {
    return report(console, error_console, missing_arrow_message(read.line),
                  kExitMalformedInput);
  }

  std::ostream& target = to_output_file ? output_file : console;
  write_echo(target, read.input);
  // A target that failed takes no verdict, so a large run is not analysed
  // only to be reported as lost.
  if (target) run_verdict_stage(read.input, target, to_output_file);

  if (to_output_file) {
    output_file.close();
    if (!output_file) {
      return report(console, error_console, kCannotWriteOutputMessage,
                    kExitOutputUnwritable);
    }
  } else if (!console) {
    write_line(error_console, kCannotWriteStdoutMessage);
    return kExitOutputUnwritable;
  }
  return kExitDone;
}

}  // namespace tiskorumo
