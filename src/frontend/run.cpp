#include "frontend/run.h"

#include <fcntl.h>
#include <langinfo.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "analysis/closure_cache.h"
#include "analysis/explanation.h"
#include "analysis/lossless_join.h"
#include "analysis/problem.h"
#include "frontend/descriptor_buffer.h"
#include "frontend/descriptor_sink.h"
#include "frontend/explanation_writer.h"
#include "frontend/input_notes.h"
#include "frontend/input_reader.h"
#include "frontend/json_writer.h"
#include "frontend/lossless_writer.h"
#include "frontend/report_writer.h"
#include "frontend/verdict_stage.h"

namespace tiskorumo {

namespace {

// The reader takes what the input's buffer holds at a time; a large one
// costs a large input fewer read calls.
constexpr std::size_t kInputBufferSize = std::size_t{1} << 20;
// How far past the dependency block --explain counts the lines it notes.
constexpr std::size_t kLinesAfterBound = std::size_t{16} << 20;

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
    "  --explain   after the verdict, say why: each lost dependency with the",
    "              test's passes and two rows that prove it lost, sub-schemas",
    "              that repair the decomposition, notes on the input, and how",
    "              the dependencies that lie in no single sub-schema are",
    "              preserved; the first 50 of each in full, within a size",
    "              bounded by the input's",
    "  --explain=all",
    "              the same, every dependency in full, each fact once",
    "  --lossless  also decide whether the decomposition is a lossless join,",
    "              by the chase: one more verdict line; with --explain, the",
    "              chase's steps or its final tableau",
    "  --utf8      write the verdict in UTF-8 (by default ISO 8859-2, but",
    "              UTF-8 on a terminal whose locale uses it)",
    "  --json      instead of the report, one JSON document with every fact:",
    "              each dependency's status, the lost ones with their grown",
    "              sets, missing names and rows, the repair, the notes; with",
    "              --lossless the chase's answer, with --explain=all every",
    "              derivation and trace (schema: doc/tiskorumo.schema.json)",
    "  --status    exit with a status that tells the verdict: 0 preserving",
    "              (and lossless, with --lossless), 6 not preserving, 7 not",
    "              lossless, 8 neither",
    "  -h, --help  show this text",
    "  --version   show the version",
    "",
    "Exit status: 0 done; 1 no INPUT, or an unknown option; 2 INPUT cannot",
    "be read; 3 the report cannot be written, or would overwrite INPUT;",
    "4 a dependency line without ->; 5 not enough memory; with --status,",
    "6 to 8 as above.",
    "",
    "Long options are taken by their full names only.",
    "",
    "The manual page: man tiskorumo, once installed (cmake --install);",
    "before that, in the source folder: man -l build/release/tiskorumo.1",
    "A grader for Gradescope built on --json, with notes for PrairieLearn",
    "and CodeRunner: examples/grading/ in the source folder.",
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

// Whether a and b are one file: one inode, or two names of one block
// device, such as a node made with mknod.
bool one_file(const struct stat& a, const struct stat& b) {
  if (S_ISBLK(a.st_mode) && S_ISBLK(b.st_mode)) return a.st_rdev == b.st_rdev;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The file behind a loop device, as Linux names it in sysfs; nullopt for
// any other file. Read without the heap, before the output is created.
std::optional<struct stat> loop_backing_file(const struct stat& device) {
  if (!S_ISBLK(device.st_mode)) return std::nullopt;
  char path[64];
  std::snprintf(path, sizeof path, "/sys/dev/block/%u:%u/loop/backing_file",
                ::major(device.st_rdev), ::minor(device.st_rdev));
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  char name[PATH_MAX + 1];
  const ssize_t got = ::read(fd, name, sizeof name - 1);
  ::close(fd);
  if (got <= 0) return std::nullopt;
  name[got] = '\0';
  name[std::strcspn(name, "\n")] = '\0';
  struct stat info {};
  if (::stat(name, &info) != 0) return std::nullopt;
  return info;
}

// Whether writing b could destroy what a holds: they are one file, and not a
// character device such as /dev/null or a terminal, where reading and
// writing leave nothing behind to lose; or one is a loop device and the
// other the file behind it.
bool same_file_at_risk(const std::optional<struct stat>& a,
                       const std::optional<struct stat>& b) {
  if (!a || !b) return false;
  if (one_file(*a, *b)) return !S_ISCHR(a->st_mode);
  for (const auto& [loop, other] : {std::pair(*a, *b), std::pair(*b, *a)}) {
    const std::optional<struct stat> backing = loop_backing_file(loop);
    if (backing && one_file(*backing, other)) return true;
  }
  return false;
}

// Whether info is one of the stand-ins for closed descriptors, such as
// /dev/stdout names when standard output was closed: that is no file to
// read or to write. Only a pipe of the process's own is told apart from the
// same file opened elsewhere.
bool is_stand_in(const Console& console,
                 const std::optional<struct stat>& info) {
  if (!info || !S_ISFIFO(info->st_mode)) return false;
  for (int fd : console.stand_ins) {
    std::optional<struct stat> stand_in = stat_fd(fd);
    if (stand_in && stand_in->st_dev == info->st_dev &&
        stand_in->st_ino == info->st_ino) {
      return true;
    }
  }
  return false;
}

// Writes the run's messages: to standard output, or to standard error when
// standard output is the input or cannot take them. Neither gets a message
// when it is the input: then the status alone tells.
class Messages {
 public:
  Messages(Console& console, bool out_is_input, bool err_is_input)
      : console_(console),
        out_is_input_(out_is_input),
        err_is_input_(err_is_input) {}

  // Whether standard output is the input file.
  bool out_is_input() const { return out_is_input_; }

  ExitStatus say(std::string_view message, ExitStatus status) {
    if (out_is_input_ || !write_line(console_.out, message)) {
      to_err(message);
    }
    return status;
  }

  // For what concerns standard output itself.
  ExitStatus say_on_err(std::string_view message, ExitStatus status) {
    to_err(message);
    return status;
  }

 private:
  void to_err(std::string_view message) {
    if (!err_is_input_) write_line(console_.err, message);
  }

  Console& console_;
  bool out_is_input_;
  bool err_is_input_;
};

// Whether a locale's name, such as en_US.UTF-8 or de_DE.utf8@euro, says
// that its character set is UTF-8.
bool utf8_by_name(std::string_view name) {
  const std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return false;
  std::string_view codeset = name.substr(dot + 1);
  codeset = codeset.substr(0, codeset.find('@'));
  std::string folded;
  for (char c : codeset) {
    if (c != '-') {
      folded += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
  }
  return folded == "utf8";
}

// Whether the locale's character set is UTF-8: as the C library has it, or,
// where that locale is not installed, as its name in LC_ALL, LC_CTYPE or
// LANG says.
bool utf8_locale() {
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    return std::strcmp(::nl_langinfo(CODESET), "UTF-8") == 0;
  }
  for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
    const char* name = std::getenv(variable);
    if (name != nullptr && *name != '\0') return utf8_by_name(name);
  }
  return false;
}

// Whether fd is a terminal whose locale's character set is UTF-8.
bool utf8_terminal(int fd) {
  return fd >= 0 && ::isatty(fd) == 1 && utf8_locale();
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

// Owns a descriptor, closed at the end of its scope; -1 for none.
struct Descriptor {
  Descriptor() = default;
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
  int fd = -1;
};

// A stream that failed to open for want of memory (the C library's FILE)
// fails as the run's other allocations do.
void throw_if_out_of_memory(bool opened) {
  if (!opened && errno == ENOMEM) throw std::bad_alloc();
}

// Where a report stands in a regular file, so that what follows can be
// taken back; fd is -1 where it cannot be, as on a pipe or a terminal.
struct ReportMark {
  int fd = -1;
  off_t offset = 0;
};

// Marks where target, written through fd, stands now.
ReportMark mark_report(std::ostream& target, int fd) {
  std::optional<struct stat> info = stat_fd(fd);
  if (!info || !S_ISREG(info->st_mode) || !target.flush()) return {};
  const std::streamoff offset = target.tellp();
  if (offset < 0) return {};
  return {fd, static_cast<off_t>(offset)};
}

// Cuts what target wrote after mark off its file, so that the file stands
// as it did then and later writes go on from there.
void take_back(std::ostream& target, const ReportMark& mark) {
  if (mark.fd < 0) return;
  target.flush();
  if (::ftruncate(mark.fd, mark.offset) == 0) {
    target.seekp(mark.offset);
  }
}

std::string missing_arrow_message(std::size_t line) {
  return "Missing -> in dependency on line " + std::to_string(line);
}

ExitStatus run_files(const CommandLine& command, Console& console,
                     const std::optional<struct stat>& input_info,
                     Messages& messages) {
  const bool to_output_file = command.output.has_value();
  const bool from_stdin = command.input == "-";
  // The output file is created, or emptied, first: before a missing input is
  // reported, and before anything that can run out of memory, so that a run
  // that fails leaves an empty report behind rather than an old one that
  // could pass for it. Nothing before it takes memory from the heap.
  Descriptor output;
  if (to_output_file) {
    const std::optional<struct stat> output_info = stat_path(*command.output);
    // Opening the input for writing would empty it before it is read.
    if (same_file_at_risk(input_info, output_info)) {
      return messages.say(kSameFileMessage, kExitOutputUnwritable);
    }
    if (!is_stand_in(console, output_info)) {
      output.fd =
          ::open(command.output->c_str(),
                 O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    }
  } else if (messages.out_is_input()) {
    return messages.say(kSameFileMessage, kExitOutputUnwritable);
  }
  // On the heap: held in this frame, under the search's, its buffer raised
  // the peak of small runs by about 0.1 MiB.
  auto output_sink = std::make_unique<DescriptorSink>(output.fd);
  std::ostream output_file(output_sink.get());

  // Left uninitialised: a small input touches only the pages it fills.
  auto input_buffer = std::make_unique_for_overwrite<char[]>(kInputBufferSize);
  // Standard input is read where it stands, as descriptor 0: reopened by a
  // name it would start again from its beginning, or not open at all.
  std::filebuf input_file;
  std::optional<DescriptorBuffer> input_descriptor;
  std::streambuf* source = nullptr;
  // A folder opens for reading on Linux, so the type is checked here.
  if (input_info && !S_ISDIR(input_info->st_mode)) {
    if (from_stdin) {
      source = &input_descriptor.emplace(console.in_fd, input_buffer.get(),
                                         kInputBufferSize);
    } else {
      input_file.pubsetbuf(input_buffer.get(),
                           static_cast<std::streamsize>(kInputBufferSize));
      if (input_file.open(command.input, std::ios::in | std::ios::binary)) {
        source = &input_file;
      }
      throw_if_out_of_memory(source != nullptr);
    }
  }
  std::istream input(source);
  if (source == nullptr) {
    return messages.say(kNoSuchFileMessage, kExitInputUnreadable);
  }
  if (to_output_file && output.fd < 0) {
    return messages.say(kCannotWriteOutputMessage, kExitOutputUnwritable);
  }

  ReadInput read = read_input(input);
  // The explanation notes lines after the dependency block, counted up to a
  // bound, so that a long tail costs little; not on a character device such
  // as a terminal, where they are yet to be typed.
  LinesAfter lines_after;
  if ((command.explain || command.json) && read.problem == ReadProblem::kNone &&
      !S_ISCHR(input_info->st_mode)) {
    lines_after = count_lines_after(input, read, kLinesAfterBound);
  }
  input_file.close();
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
  Verdicts verdicts;
  if (!command.json) write_echo(target, read.input);
  // A target that failed takes no verdict, so a large run is not analysed
  // only to be reported as lost.
  if (target && (command.explain || command.json)) {
    // The verdict comes from the same decisions as the explanation.
    const Problem problem = make_problem(read.input);
    const ExplainLevel level =
        command.explain_all ? ExplainLevel::kAll : ExplainLevel::kBounded;
    ClosureCache closures(problem);
    const Explanation explanation = explain(
        problem, closures,
        command.json ? json_limits(command.explain_all) : limits_for(level));
    const InputNotes notes = gather_notes(read.input, problem, lines_after);
    LosslessProblem chased;
    LosslessFacts chase;
    if (command.lossless) {
      chased = make_lossless_problem(read.input);
      chase = decide_lossless(chased, LosslessDetail::kFacts);
    }
    verdicts = {explanation.preserved(), !command.lossless || chase.lossless};
    // Writing the explanation or the document can still run out of memory:
    // the report then goes back to where it stood before the verdict (the
    // document's start), so that no run that ends for want of memory
    // leaves a verdict behind.
    const ReportMark mark =
        mark_report(target, to_output_file ? output.fd : console.out_fd);
    try {
      if (command.json) {
        const ChaseFacts facts{chased, chase};
        write_json(target, read.input, problem, explanation, closures, notes,
                   command.explain_all, command.lossless ? &facts : nullptr);
      } else {
        const VerdictEncoding encoding = verdict_encoding(command, console);
        write_verdict(target, explanation.preserved(), to_output_file,
                      encoding);
        if (command.lossless) {
          write_lossless_verdict(target, chase.lossless, encoding);
        }
        write_explanation(target, read.input, problem, explanation, closures,
                          notes, level);
        if (command.lossless) {
          write_lossless_explanation(target, read.input, chased, chase,
                                     level == ExplainLevel::kAll);
        }
      }
    } catch (const std::bad_alloc&) {
      take_back(target, mark);
      throw;
    } catch (const std::length_error&) {
      take_back(target, mark);
      throw;
    }
  } else if (target) {
    verdicts =
        run_verdict_stage(std::move(read.input), target, to_output_file,
                          verdict_encoding(command, console), command.lossless);
  }

  if (to_output_file) {
    output_file.flush();
    // A file system may report a lost write only when the file is closed.
    const bool closed = ::close(std::exchange(output.fd, -1)) == 0;
    if (!output_file || !closed) {
      return messages.say(kCannotWriteOutputMessage, kExitOutputUnwritable);
    }
  } else if (!console.out) {
    return messages.say_on_err(kCannotWriteStdoutMessage,
                               kExitOutputUnwritable);
  }
  if (command.status) {
    return verdict_status(verdicts.preserving, verdicts.lossless);
  }
  return kExitDone;
}

}  // namespace

ExitStatus run(const CommandLine& command, Console& console) {
  Messages to_console(console, false, false);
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
  std::optional<struct stat> input_info =
      command.input == "-" ? stat_fd(console.in_fd) : stat_path(command.input);
  // A closed standard input named by a path is no input either.
  if (is_stand_in(console, input_info)) input_info.reset();
  Messages messages(console,
                    same_file_at_risk(input_info, stat_fd(console.out_fd)),
                    same_file_at_risk(input_info, stat_fd(console.err_fd)));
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
