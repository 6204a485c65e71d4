// Times whole runs of the tool and of its yardsticks on generated inputs,
// reports wall time and peak memory, and checks the targets. Exits 1 when a
// target is missed.
//
//   tiskorumo_bench [--repeat N] [--work DIR] [--quick] [--only SECTION]...
//                   [--deadline S]
//   tiskorumo_bench --compare-with TOOL [-j N] [--input NAME]... [--quick]
//                   [--only SECTION]... [--work DIR] [--deadline S]
//
// Each run is a child process; its time is the best of N runs and its peak
// memory the child's maximum resident set. --quick leaves out the literal
// reference model, which alone takes most of a minute. --only runs the
// named sections alone (basic, families, worst, explain, json, lossless, io,
// small, names, design, check; the memory check covers what ran). A run of the
// tool that takes longer than the deadline (120 s) is stopped and fails its
// rows; a run of more than 2 s is not repeated.
//
// --compare-with runs no timing: each distinct run of the tool that the
// chosen sections make (--input: only those on the named inputs) runs once
// under callgrind with this tool and once with TOOL, in N jobs at a time
// (half the cores); it prints both total instruction counts and their
// ratio, and exits 1 when this tool takes more than 1.2 times TOOL's on any
// run. scripts/compare-release builds TOOL from bench/previous_release.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

// POSIX leaves the declaration of this variable to the program. It is handed to posix_spawn, so
// that the children run with the same environment as the bench itself.
extern char** environ;

namespace {

struct Options {
  int repeat = 5;
  std::string work = "bench-work";
  bool quick = false;
  std::vector<std::string> only;  // sections to run; empty: all
  double deadline = 120;          // seconds a run may take
  std::string compare_with;       // a tool to compare instructions with
  int jobs =
      std::max(1, static_cast<int>(std::thread::hardware_concurrency() / 2));
  std::vector<std::string> inputs;  // with compare_with: these alone

  // An empty list selects every section; otherwise the name must equal one of the listed ones
  // exactly.
  bool runs(const std::string& section) const {
    return only.empty() ||
           std::find(only.begin(), only.end(), section) != only.end();
  }
};

// The deadline of every run, set once from the options.
double g_deadline = 120;

std::optional<Options> parse_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      options.repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--work" && i + 1 < argc) {
      options.work = argv[++i];
    } else if (arg == "--quick") {
      options.quick = true;
    } else if (arg == "--only" && i + 1 < argc) {
      options.only.emplace_back(argv[++i]);
    } else if (arg == "--deadline" && i + 1 < argc) {
      options.deadline = std::atof(argv[++i]);
    } else if (arg == "--compare-with" && i + 1 < argc) {
      options.compare_with = argv[++i];
    } else if ((arg == "-j" || arg == "--jobs") && i + 1 < argc) {
      options.jobs = std::max(1, std::atoi(argv[++i]));
    } else if (arg.rfind("-j", 0) == 0 && arg.size() > 2) {
      options.jobs = std::max(1, std::atoi(arg.c_str() + 2));
    } else if (arg == "--input" && i + 1 < argc) {
      options.inputs.emplace_back(argv[++i]);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// The starting values are neutral for the folding in run_into: the first run's time is below
// 1e300, its peak is at least 0, and ok stays true until a run fails.
struct Measure {
  double seconds = 1e300;  // the best so far; none yet
  long peak_kib = 0;
  bool ok = true;
};

// What stops a run before it ends: its deadline, and if not 0, a resident
// size (the comparison's runs under callgrind, of a tool that may not be
// bounded).
struct Limits {
  double seconds;
  long resident_kib = 0;
};
enum class Stopped { no, deadline, memory };

long resident_kib(pid_t pid) {
  std::ifstream statm("/proc/" + std::to_string(pid) + "/statm");
  long pages = 0;
  long resident = 0;
  statm >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// Runs argv with standard output to out_path and returns its wait status,
// or -1 when it cannot be started. A bare name is looked up in PATH.
int spawn_status(const std::vector<std::string>& argv,
                 const std::string& out_path, const Limits& limits,
                 double* seconds, long* peak_kib, Stopped* stopped = nullptr) {
  std::vector<char*> args;
  args.reserve(argv.size() + 1);
  for (const std::string& a : argv) {
    args.push_back(const_cast<char*>(a.c_str()));
  }
  args.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out_path.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Standard error as a script's: on a terminal, a plain run would look
  // for its notes to a person.
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned =
      posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -1;
  // A watcher stops the child at a limit, unless it ends before.
  std::mutex mutex;
  std::condition_variable ended;
  bool done = false;
  Stopped why = Stopped::no;
  std::thread watcher([&] {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline =
        start + std::chrono::duration_cast<Clock::duration>(
                    std::chrono::duration<double>(limits.seconds));
    std::unique_lock<std::mutex> lock(mutex);
    while (!done) {
      const Clock::time_point until =
          limits.resident_kib > 0
              ? std::min(deadline,
                         Clock::now() + std::chrono::milliseconds(100))
              : deadline;
      if (ended.wait_until(lock, until, [&] { return done; })) return;
      if (Clock::now() >= deadline) {
        why = Stopped::deadline;
      } else if (resident_kib(pid) > limits.resident_kib) {
        why = Stopped::memory;
      } else {
        continue;
      }
      kill(pid, SIGKILL);
      return;
    }
  });
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  ended.notify_one();
  watcher.join();
  *seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  *peak_kib = usage.ru_maxrss;
  if (stopped != nullptr) *stopped = why;
  return status;
}

// With --compare-with, the sections' runs of the tool are recorded here
// instead of being made; the other programs do not run at all.
struct Recorded {
  std::string section;
  std::vector<std::string> argv;  // without the output operand
};
struct Recording {
  bool on = false;
  std::string section;              // the one running
  std::vector<std::string> inputs;  // if any, the inputs to keep
  std::vector<Recorded> runs;       // distinct, in the order first made
};
Recording g_recording;

void record(std::vector<std::string> argv) {
  if (argv.empty() || argv[0] != TISKORUMO_BINARY) return;
  // A report to /dev/null or to standard output costs the same.
  if (argv.back() == "/dev/null") argv.pop_back();
  if (!g_recording.inputs.empty()) {
    const std::string& input = argv.back();
    const std::size_t slash = input.rfind('/') + 1;
    const std::string name = input.substr(slash, input.size() - slash - 4);
    if (std::find(g_recording.inputs.begin(), g_recording.inputs.end(), name) ==
        g_recording.inputs.end()) {
      return;
    }
  }
  for (const Recorded& r : g_recording.runs) {
    if (r.argv == argv) return;
  }
  g_recording.runs.push_back({g_recording.section, std::move(argv)});
}

// Runs argv with standard output to out_path; false when it fails to run,
// exits non-zero, or is stopped at the deadline.
bool spawn(const std::vector<std::string>& argv, const std::string& out_path,
           double* seconds, long* peak_kib) {
  if (g_recording.on) {
    record(argv);
    *seconds = 1;
    *peak_kib = 1;
    return true;
  }
  const int status =
      spawn_status(argv, out_path, {g_deadline}, seconds, peak_kib);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs argv once more and folds the run into m: its best time, its
// highest peak, and whether every run succeeded.
void run_into(Measure& m, const std::vector<std::string>& argv,
              const std::string& out_path) {
  double seconds = 0;
  long peak = 0;
  // spawn stands first in the condition so that it runs even when an earlier run has failed. In
  // the other order, && would skip the run. Once false, ok stays false.
  m.ok = spawn(argv, out_path, &seconds, &peak) && m.ok;
  m.seconds = std::min(m.seconds, seconds);
  m.peak_kib = std::max(m.peak_kib, peak);
}

// Runs longer than this are not repeated: their noise is small against
// them, and the slow shapes would take too long.
constexpr double kRepeatBelow = 2.0;

Measure measure(const std::vector<std::string>& argv, int repeat) {
  Measure m;
  // The first run always takes place. Later ones need success so far and a best time of at most 2
  // s: with a repeat of 5, a first run of 3.1 s is the only one, while one of 0.4 s is followed by
  // four more as long as they succeed.
  for (int i = 0; i < repeat && (i == 0 || (m.ok && m.seconds <= kRepeatBelow));
       ++i) {
    run_into(m, argv, "/dev/null");
  }
  return m;
}

// Two commands run alternately, each keeping its best time, so that a
// change in the machine's load between them weighs on both alike.
std::pair<Measure, Measure> measure_pair(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b,
                                         int repeat) {
  Measure first;
  Measure second;
  // Both commands get exactly the requested number of runs here. The 2 s limit of measure does not
  // apply, so neither side gets more chances at a good time than the other.
  for (int i = 0; i < repeat; ++i) {
    run_into(first, a, "/dev/null");
    run_into(second, b, "/dev/null");
  }
  return {first, second};
}

// Bytes as a double, so that the ratios built on it are not cut to whole numbers. A path that
// cannot be examined counts as 0, which check_memory tests for before it divides.
double file_size(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 ? static_cast<double>(info.st_size)
                                        : 0.0;
}

// The bytes of a --json document's facts: from lost on, after the input
// as read. Read a block at a time: a child's peak counts its parent's
// pages, so the benchmark holds no document whole.
double json_facts(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return 0;
  const std::string marker = ",\"lost\":[";
  std::string window;  // the end of what was read, and a new block
  std::size_t read = 0;
  std::size_t at = std::string::npos;
  char block[1 << 16];
  for (std::size_t got; (got = std::fread(block, 1, sizeof block, file)) > 0;) {
    const std::size_t start = read - window.size();
    window.append(block, got);
    read += got;
    const std::size_t found = window.find(marker);
    if (at == std::string::npos && found != std::string::npos) {
      at = start + found;
    }
    window.erase(0, window.size() - std::min(window.size(), marker.size()));
  }
  std::fclose(file);
  return at == std::string::npos ? 0.0 : static_cast<double>(read - at);
}

// The rows and checks of one benchmark run.
class Results {
 public:
  // A failed run counts as a failure by itself, whether or not a target is later computed from it.
  // The peak is held in KiB, hence the division by 1024 for MiB.
  void row(const std::string& name, const Measure& m) {
    std::printf("  %-50s %10.4f s %9.1f MiB%s\n", name.c_str(), m.seconds,
                static_cast<double>(m.peak_kib) / 1024.0,
                m.ok ? "" : "  (run failed)");
    if (!m.ok) ++failures_;
  }
  void check(const std::string& what, double value, bool at_least,
             double bound) {
    // A value equal to the bound passes. An infinite value misses an "at most" target, which
    // worst_rows relies on, and NaN misses either kind because its comparisons are false.
    bool pass = at_least ? value >= bound : value <= bound;
    if (!pass) ++failures_;
    std::printf("  %-62s %9.2f %s %-6g %s\n", what.c_str(), value,
                at_least ? ">=" : "<=", bound, pass ? "PASS" : "FAIL");
  }
  // Printed without a bound and never counted, so it cannot change the exit status.
  void info(const std::string& what, double value) {
    std::printf("  %-62s %9.2f (for information)\n", what.c_str(), value);
  }
  int failures() const { return failures_; }

 private:
  int failures_ = 0;
};

// The engine's rows measure the search itself: the checks of every answer,
// on by default, have rows of their own (check_rows).
constexpr char kEngine[] = "--no-check";

// The programs and the inputs of one benchmark run.
struct Setup {
  Options options;
  std::string tool = TISKORUMO_BINARY;
  std::string baseline = TISKORUMO_BASELINE;
  std::string generator = TISKORUMO_WORKLOAD;
  std::string exercises = TISKORUMO_EXERCISES;

  std::string input(const std::string& name) const {
    return options.work + "/" + name + ".txt";
  }
  Measure tool_run(const std::string& name) const {
    return measure({tool, kEngine, input(name), "/dev/null"}, options.repeat);
  }
  // The time to read, echo and intern the input, without the analysis.
  Measure floor(const std::string& name) const {
    return measure({baseline, "read-echo-sort", input(name), "/dev/null"},
                   options.repeat);
  }
};

struct Workload {
  std::string name;
  std::vector<std::string> args;  // to the generator
};

// Writes every listed input by running the generator with its standard output sent to the input
// file. It stops at the first failure, since later rows would otherwise measure an absent or
// partial input.
bool generate(const Setup& setup, const std::vector<Workload>& workloads) {
  // Creates only the last directory of the path, so its parents must exist. A directory that is
  // already there is used as it is, and files of the same name are overwritten. If it cannot be
  // used, the first spawn below fails when opening its output.
  mkdir(setup.options.work.c_str(), 0755);
  std::printf("generating inputs in %s/\n", setup.options.work.c_str());
  for (const Workload& w : workloads) {
    std::vector<std::string> command = {setup.generator};
    command.insert(command.end(), w.args.begin(), w.args.end());
    // spawn needs somewhere to store these two figures; the cost of generating is not reported.
    // The deadline applies to the generator too.
    double seconds = 0;
    long peak = 0;
    if (!spawn(command, setup.input(w.name), &seconds, &peak)) {
      std::fprintf(stderr, "cannot generate %s\n", w.name.c_str());
      return false;
    }
  }
  return true;
}

// Peak memory of every run of the tool, against its input's size.
struct MemoryUse {
  std::string input;
  long peak_kib;
  std::string option = {};  // the run's, if any, for the label
  bool bound = true;        // held to the bound; else stated
};

void check_memory(const Setup& setup, const std::vector<MemoryUse>& uses,
                  long trivial_kib, Results& results) {
  std::printf(
      "\npeak memory per input byte, above the %.1f MiB of a trivial run "
      "(at most 4 MiB + 4 bytes per byte):\n",
      static_cast<double>(trivial_kib) / 1024.0);
  for (const MemoryUse& use : uses) {
    const double size = file_size(setup.input(use.input));
    const double extra = static_cast<double>(use.peak_kib) * 1024.0 - 4194304.0;
    const std::string label = use.input +
                              (use.option.empty() ? "" : ", " + use.option) +
                              ": (peak - 4 MiB) / input bytes";
    const double ratio = size > 0 ? std::max(0.0, extra) / size : 0.0;
    if (use.bound) {
      results.check(label, ratio, false, 4);
    } else {
      results.info(label, ratio);
    }
  }
}

// Besides its rows and targets, this section hands back the peak of the overview run through
// trivial_kib. main has to measure it separately when the section is left out.
void basic_rows(const Setup& setup, Results& results,
                std::vector<MemoryUse>& memory, long* trivial_kib) {
  std::printf("\nwhole runs, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  Measure overview = setup.tool_run("overview");
  results.row("overview", overview);
  *trivial_kib = overview.peak_kib;
  Measure ring40 = setup.tool_run("ring40");
  results.row("ring 40", ring40);
  // Keeps its starting values under --quick, when they must not be used. The target below is
  // therefore guarded by the same condition.
  Measure reference{};
  if (!setup.options.quick) {
    // A single run whatever --repeat says, because this model is by far the slowest program of the
    // section.
    reference = measure(
        {setup.baseline, "reference", setup.input("ring40"), "/dev/null"}, 1);
    results.row("ring 40, literal reference model", reference);
  }
  // The order matters: the targets below take entries 2 and 4 (ring5000, ring10000) and entries 3
  // and 5 (the same reversed) by position. An entry put in before them would silently compare
  // other sizes.
  const char* const kRings[] = {"ring1000",  "ring1000r", "ring5000",
                                "ring5000r", "ring10000", "ring10000r"};
  std::vector<Measure> rings;
  for (const char* name : kRings) {
    rings.push_back(setup.tool_run(name));
    results.row(name, rings.back());
    memory.push_back({name, rings.back().peak_kib});
  }
  const char* const kMined[] = {"mined", "mined-lost", "mined-1m"};
  std::vector<std::pair<Measure, Measure>> mined;
  for (const char* name : kMined) {
    mined.emplace_back(setup.tool_run(name), setup.floor(name));
    results.row(name, mined.back().first);
    results.row(std::string(name) + ", read + echo + ids only",
                mined.back().second);
    memory.push_back({name, mined.back().first.peak_kib});
  }

  std::printf("\ntargets:\n");
  if (!setup.options.quick) {
    // The one target with a lower bound: the reference must take at least 1000 times as long as
    // the tool. A reference of 40 s against a tool time of 0.02 s gives 2000 and passes.
    results.check("ring 40: reference time / tool time",
                  reference.seconds / ring40.seconds, true, 1000);
  }
  // Doubling the input multiplies a quadratic cost by 4 and a cubic one by 8. The bound of 4.5
  // lets quadratic growth through with some room for noise and stops cubic growth. The other
  // doubling targets use the same figure.
  results.check("ring 10000 / ring 5000 time",
                rings[4].seconds / rings[2].seconds, false, 4.5);
  results.check("ring 10000 / ring 5000 time, reverse order",
                rings[5].seconds / rings[3].seconds, false, 4.5);
  for (std::size_t k = 0; k < mined.size(); ++k) {
    // k is the position in kMined, and 2 is mined-1m, which is held to twice the reading time; the
    // two others may take ten times.
    results.check(std::string(kMined[k]) + ": run / (read + echo + ids)",
                  mined[k].first.seconds / mined[k].second.seconds, false,
                  k == 2 ? 2 : 10);
  }
}

// The shapes built against the engine's shortcuts, each at two sizes; the
// larger pairs, four times the others, catch a budget that runs out at a
// size and makes the growth cubic from there.
struct Family {
  std::string label;
  // Both names must appear in workloads(), which creates the files. full is about twice the size
  // of half, and the growth target depends on that.
  std::string half;  // input names
  std::string full;
  // When false, the reading yardstick is neither run nor compared, and the family has only its
  // growth target.
  bool against_floor = true;
};

const std::vector<Family>& families() {
  static const std::vector<Family> kFamilies = {
      {"star", "star-1000", "star-2000"},
      {"ladder, 2-name levels", "ladder2-1000", "ladder2-2000"},
      {"ladder, 4-name levels", "ladder4-500", "ladder4-1000"},
      {"memo chain", "memo-4000", "memo-8000"},
      {"pair ring, lost", "pair-ring-10000", "pair-ring-20000"},
      {"mined, undetermined names", "undetermined-250k", "undetermined-500k"},
      {"mined, undetermined names, one lost at the end",
       "undetermined-lost-500k", "undetermined-lost-1m"},
      {"8 interleaved undetermined problems", "clusters-250k", "clusters-500k"},
      {"star, 4 times larger", "star-4000", "star-8000", false},
      {"ladder, 2-name levels, 4 times larger", "ladder2-4000", "ladder2-8000",
       false},
      {"ladder, 4-name levels, 4 times larger", "ladder4-2000", "ladder4-4000",
       false},
      {"memo chain, 4 times larger", "memo-16000", "memo-32000", false},
      {"pair ring, 4 times larger", "pair-ring-40000", "pair-ring-80000",
       false},
      // Shapes that spend the stored facts first, or sit at a threshold;
      // each at about 0.5 and 1 MB.
      {"a filler, then the star", "filler-star-20000", "filler-star-40000"},
      {"a filler, then a walk through names in no sub-schema",
       "filler-hidden-walk-120", "filler-hidden-walk-170"},
      {"a filler, then the ladder of probes with names of their own",
       "filler-own-name-ladder-320", "filler-own-name-ladder-450"},
      {"pair probes", "pair-probes-7000", "pair-probes-14000"},
      {"left-side groups that fail on a lost member", "group-lost-3000",
       "group-lost-6000"},
      {"a name held by 64 sub-schemas", "held-by-64-9000", "held-by-64-18000"},
      {"a name held by 65 sub-schemas", "held-by-65-9000", "held-by-65-18000"},
      {"wide walk in three parts", "wide-walk-thirds-8000",
       "wide-walk-thirds-16000"},
      {"wide walk in four parts", "wide-walk-quarters-8000",
       "wide-walk-quarters-16000"},
  };
  return kFamilies;
}

void family_rows(const Setup& setup, Results& results,
                 std::vector<MemoryUse>& memory) {
  std::printf("\nshape families, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  struct Timing {
    Measure half;
    Measure full;
    Measure floor;
  };
  std::vector<Timing> timings;
  for (const Family& f : families()) {
    Timing t{setup.tool_run(f.half), setup.tool_run(f.full), {}};
    results.row(f.half, t.half);
    results.row(f.full, t.full);
    if (f.against_floor) {
      t.floor = setup.floor(f.full);
      results.row(f.full + ", read + echo + ids only", t.floor);
    }
    if (t.half.ok) memory.push_back({f.half, t.half.peak_kib});
    if (t.full.ok) memory.push_back({f.full, t.full.peak_kib});
    timings.push_back(t);
  }
  std::printf("\ntargets:\n");
  for (std::size_t k = 0; k < timings.size(); ++k) {
    const Timing& t = timings[k];
    // A run stopped at the deadline has no time to compare.
    const double failed = t.half.ok && t.full.ok ? 1 : HUGE_VAL;
    results.check(families()[k].label + ": doubled input / input time",
                  failed * t.full.seconds / t.half.seconds, false, 4.5);
    if (!families()[k].against_floor) continue;
    results.check(families()[k].label + ": run / (read + echo + ids)",
                  failed * t.full.seconds / t.floor.seconds, false, 25);
  }
}

// The shapes whose cost came from the engine's design: the targets hold at
// sizes whose input is 1 MB and more and at half of them (half of each
// count, so about half the input).
void worst_rows(const Setup& setup, Results& results,
                std::vector<MemoryUse>& memory) {
  std::printf("\nworst-case shapes, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  const struct {
    const char* label;
    const char* half;
    const char* full;
  } kShapes[] = {
      {"subset ladder", "subset-ladder-3000", "subset-ladder-6000"},
      {"subset ladder, 1-name levels", "subset-ladder1-4000",
       "subset-ladder1-8000"},
      {"subset ladder, 1-name levels and probes", "subset-ladder1-one-6000",
       "subset-ladder1-one-12000"},
      {"scan look", "scan-look-4250", "scan-look-8500"},
      {"wide name", "wide-name-7500", "wide-name-15000"},
      {"wide walk", "wide-walk-8000", "wide-walk-16000"},
      {"wide walk, two halves", "wide-walk-halves-8000",
       "wide-walk-halves-16000"},
  };
  struct Timing {
    Measure half, full, floor;
  };
  std::vector<Timing> timings;
  for (const auto& shape : kShapes) {
    // The yardstick runs on the full size only, since the target against it is set there. The half
    // size serves the growth ratio.
    Timing t{setup.tool_run(shape.half), setup.tool_run(shape.full),
             setup.floor(shape.full)};
    results.row(shape.half, t.half);
    results.row(shape.full, t.full);
    results.row(std::string(shape.full) + ", read + echo + ids only", t.floor);
    // The peak of a run that was stopped shows only how far it got, so it is kept out of the
    // memory targets. The run has already been counted as failed by its row.
    if (t.half.ok) memory.push_back({shape.half, t.half.peak_kib});
    if (t.full.ok) memory.push_back({shape.full, t.full.peak_kib});
    timings.push_back(t);
  }
  std::printf("\ntargets:\n");
  for (std::size_t k = 0; k < timings.size(); ++k) {
    const Timing& t = timings[k];
    const std::string label = kShapes[k].label;
    // A run stopped at the deadline has no time to compare.
    const double failed = t.half.ok && t.full.ok ? 1 : HUGE_VAL;
    // Multiplying by infinity makes the target miss when either run failed. Without it, two runs
    // both stopped at 120 s would give a ratio of 1 and pass, and a full run stopped at 120 s
    // after a half of 40 s would give 3 and pass too.
    results.check(label + ": doubled input / input time",
                  failed * t.full.seconds / t.half.seconds, false, 4.5);
    results.check(label + ": run / (read + echo + ids)",
                  failed * t.full.seconds / t.floor.seconds, false, 25);
  }
}

// Inputs of 30 to 300 KB, where the search's fixed costs weigh most
// against the input, and one-name sub-schemas, each the size of its line:
// peak memory only.
void small_rows(const Setup& setup, Results& results,
                std::vector<MemoryUse>& memory) {
  std::printf("\nsmall inputs and one-name lines (best of %d):\n",
              setup.options.repeat);
  const char* const kInputs[] = {
      "subset-ladder-200", "subset-ladder-800", "scan-look-500",
      "scan-look-2000",    "ring2000",          "mined-5k",
      "ladder2-300",       "memo-1000",         "star-500",
      "ladder4-200",       "memo-2000",         "pair-ring-2500",
      "undetermined-5k",   "clusters-5k",       "one-name",
      "one-name-lost",
  };
  for (const char* name : kInputs) {
    // No time target follows from these runs: the row reports the time, and a failure still counts
    // there.
    Measure m = setup.tool_run(name);
    results.row(name, m);
    if (m.ok) memory.push_back({name, m.peak_kib});
  }
}

// Inputs of many distinct short names, each written once, where interning
// is the peak: the plain run, --explain and --json, peak memory only.
void name_rows(const Setup& setup, Results& results,
               std::vector<MemoryUse>& memory) {
  std::printf("\nmany distinct short names (best of %d):\n",
              setup.options.repeat);
  for (const char* name : {"short-names-1m", "short-names-4m"}) {
    for (const char* option : {"", "--explain", "--json"}) {
      std::vector<std::string> argv = {setup.tool, kEngine, setup.input(name),
                                       "/dev/null"};
      if (*option != '\0') argv.insert(argv.begin() + 2, option);
      Measure m = measure(argv, setup.options.repeat);
      results.row(std::string(name) + (*option != '\0' ? ", " : "") + option,
                  m);
      if (m.ok) memory.push_back({name, m.peak_kib, option, *option == '\0'});
    }
  }
}

// --explain against the plain run, in time and memory, and the size of the
// explanation against its bound; --explain=all on the mined inputs.
void explain_rows(const Setup& setup, Results& results) {
  std::printf("\n--explain, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  // bound: the most --explain may cost over the plain run in time and in
  // memory; 0 where the plain run stops at the first lost dependency while
  // the explanation decides every one, so that only the size is a target.
  // The worst-case shapes come last, the lost ones among them held to the
  // bound all the same.
  const struct {
    const char* input;
    double bound;
  } kInputs[] = {
      {"mined", 1.5},
      {"mined-lost", 1.5},
      {"mined-1m", 1.5},
      {"mined-lost-percent", 2},
      {"ring10000", 2},
      {"star-2000", 2},
      {"ladder2-2000", 2},
      {"ladder4-1000", 2},
      {"memo-8000", 2},
      {"undetermined-500k", 2},
      {"clusters-500k", 2},
      {"ladder2-8000", 2},
      {"pair-ring-20000", 0},
      {"lost-names-4000", 0},
      {"ab-chain-5000", 0},
      {"repeat-1000000", 0},
      {"subset-ladder-6000", 2},
      {"subset-ladder1-8000", 2},
      {"subset-ladder1-one-12000", 2},
      {"scan-look-8500", 2},
      {"wide-name-15000", 2},
      {"wide-walk-16000", 2},
      {"wide-walk-halves-16000", 2},
  };
  struct Pair {
    Measure plain;
    Measure explained;
    double size;  // bytes of the explanation
  };
  std::vector<Pair> pairs;
  const std::string report = setup.options.work + "/explained.out";
  for (const auto& entry : kInputs) {
    const std::string input = setup.input(entry.input);
    auto [plain, explained] =
        measure_pair({setup.tool, kEngine, input, "/dev/null"},
                     {setup.tool, kEngine, "--explain", input, "/dev/null"},
                     setup.options.repeat);
    Measure once;
    run_into(once, {setup.tool, kEngine, input}, report);
    const double echo_and_verdict = file_size(report);
    run_into(once, {setup.tool, kEngine, "--explain", input}, report);
    results.row(entry.input, plain);
    results.row(std::string(entry.input) + ", --explain", explained);
    pairs.push_back({plain, explained, file_size(report) - echo_and_verdict});
  }
  std::printf("\n--explain=all, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  const char* const kAll[] = {"mined", "mined-lost", "mined-1m"};
  std::vector<Pair> all;
  for (const char* name : kAll) {
    const std::string input = setup.input(name);
    auto [plain, explained] =
        measure_pair({setup.tool, kEngine, input, "/dev/null"},
                     {setup.tool, kEngine, "--explain=all", input, "/dev/null"},
                     setup.options.repeat);
    results.row(std::string(name) + ", --explain=all", explained);
    all.push_back({plain, explained, 0});
  }
  std::printf("\ntargets:\n");
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    const std::string name = kInputs[k].input;
    const double time = pairs[k].explained.seconds / pairs[k].plain.seconds;
    const double memory = static_cast<double>(pairs[k].explained.peak_kib) /
                          static_cast<double>(pairs[k].plain.peak_kib);
    if (kInputs[k].bound > 0) {
      results.check(name + ": --explain time / plain time", time, false,
                    kInputs[k].bound);
      results.check(name + ": --explain peak memory / plain", memory, false,
                    kInputs[k].bound);
    } else {
      results.info(name + ": --explain time / plain time", time);
      results.info(name + ": --explain peak memory / plain", memory);
    }
    // At most 256 KiB and 2 bytes per input byte.
    const double input_bytes = file_size(setup.input(name));
    results.check(name + ": explanation bytes / (256 KiB + 2 x input)",
                  pairs[k].size / (262144.0 + 2 * input_bytes), false, 1);
  }
  for (std::size_t k = 0; k < all.size(); ++k) {
    results.check(std::string(kAll[k]) + ": --explain=all time / plain time",
                  all[k].explained.seconds / all[k].plain.seconds, false, 5);
    results.check(std::string(kAll[k]) + ": --explain=all peak memory / plain",
                  static_cast<double>(all[k].explained.peak_kib) /
                      static_cast<double>(all[k].plain.peak_kib),
                  false, 5);
  }
}

// --json against the plain run on the mined inputs, in time and memory;
// --json --explain=all against --explain=all.
void json_rows(const Setup& setup, Results& results) {
  std::printf("\n--json, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  const char* const kPlain[] = {"mined", "mined-lost", "mined-1m",
                                "mined-lost-percent"};
  const char* const kAll[] = {"mined", "mined-lost", "mined-1m"};
  struct Pair {
    std::string name;
    Measure base;
    Measure json;
  };
  std::vector<Pair> plain;
  for (const char* name : kPlain) {
    const std::string input = setup.input(name);
    auto [base, json] =
        measure_pair({setup.tool, kEngine, input, "/dev/null"},
                     {setup.tool, kEngine, "--json", input, "/dev/null"},
                     setup.options.repeat);
    results.row(std::string(name) + ", --json", json);
    plain.push_back({name, base, json});
  }
  std::vector<Pair> all;
  for (const char* name : kAll) {
    const std::string input = setup.input(name);
    auto [base, json] = measure_pair(
        {setup.tool, kEngine, "--explain=all", input, "/dev/null"},
        {setup.tool, kEngine, "--json", "--explain=all", input, "/dev/null"},
        setup.options.repeat);
    results.row(std::string(name) + ", --explain=all", base);
    results.row(std::string(name) + ", --json --explain=all", json);
    all.push_back({name, base, json});
  }
  // The shapes whose documents were once unbounded, against --explain:
  // their facts within 256 KiB and 2 bytes per input byte.
  const char* const kUnbounded[] = {"one-schema-4000", "ab-chain-3000",
                                    "lost-names-4000", "chase-keyed-3000"};
  std::vector<Pair> unbounded;
  std::vector<double> facts;
  const std::string document = setup.options.work + "/document.json";
  for (const char* name : kUnbounded) {
    const std::string input = setup.input(name);
    auto [base, json] =
        measure_pair({setup.tool, kEngine, "--explain", input, "/dev/null"},
                     {setup.tool, kEngine, "--json", input, "/dev/null"},
                     setup.options.repeat);
    Measure once;
    run_into(once, {setup.tool, kEngine, "--json", input}, document);
    facts.push_back(json_facts(document));
    results.row(std::string(name) + ", --explain", base);
    results.row(std::string(name) + ", --json", json);
    unbounded.push_back({name, base, json});
  }
  std::printf("\ntargets:\n");
  auto check = [&results](const Pair& p, const std::string& what,
                          double time_bound, double memory_bound) {
    results.check(p.name + ": " + what + " time",
                  p.json.seconds / p.base.seconds, false, time_bound);
    results.check(p.name + ": " + what + " peak memory",
                  static_cast<double>(p.json.peak_kib) /
                      static_cast<double>(p.base.peak_kib),
                  false, memory_bound);
  };
  for (const Pair& p : plain) check(p, "--json / plain", 1.5, 1.5);
  // Both peak in the analysis they share, and a peak varies by a few pages
  // from run to run: equal peaks are let pass by 2%.
  for (const Pair& p : all) {
    check(p, "--json --explain=all / --explain=all", 1, 1.02);
  }
  for (std::size_t k = 0; k < unbounded.size(); ++k) {
    const Pair& p = unbounded[k];
    check(p, "--json / --explain", 1.5, 1.5);
    results.check(p.name + ": --json facts / (256 KiB + 2 x input)",
                  facts[k] / (262144.0 + 2 * file_size(setup.input(p.name))),
                  false, 1);
  }
}

// --lossless --explain on the chase's shapes: the explanation with its
// lossless-join section within 256 KiB and 2 bytes per input byte, and
// what the chase adds to --explain's memory; --json --lossless, its facts
// within the same bound.
void lossless_explain_rows(const Setup& setup, Results& results);

// --lossless against the plain run on the mined inputs, and the shapes
// built against the chase, each at two sizes a doubling apart: those of
// the chase's first design, those that it once lost its bounds on (at
// about 0.5 and 1 MB), and those built against the shortcuts of the
// present one. Each --lossless run keeps to the plain run's memory bound,
// or, where the plain run alone goes past it, to the plain run's peak.
void lossless_rows(const Setup& setup, Results& results,
                   std::vector<MemoryUse>& memory) {
  std::printf("\n--lossless, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  const char* const kMined[] = {"mined", "mined-1m"};
  std::vector<std::pair<Measure, Measure>> mined;
  for (const char* name : kMined) {
    const std::string input = setup.input(name);
    mined.push_back(
        measure_pair({setup.tool, kEngine, input, "/dev/null"},
                     {setup.tool, kEngine, "--lossless", input, "/dev/null"},
                     setup.options.repeat));
    results.row(name, mined.back().first);
    results.row(std::string(name) + ", --lossless", mined.back().second);
    memory.push_back({name, mined.back().second.peak_kib});
  }
  const struct {
    const char* label;
    const char* half;
    const char* full;
  } kShapes[] = {
      {"chase, many sub-schemas", "chase-rows-50000", "chase-rows-100000"},
      {"chase, one column a pass", "chase-chain-100000", "chase-chain-200000"},
      {"chase, left sides of 201 names", "chase-wide-1000", "chase-wide-2000"},
      {"chase, S,Ai and Bj,Cj with S->Bj", "chase-keyed-18000",
       "chase-keyed-36000"},
      {"chase, ring of reversed rows", "ring20000r", "ring40000r"},
      {"chase, K,xi and left sides of every xi", "chase-signature-1200",
       "chase-signature-2400"},
      {"chase, its rows and an unrelated u,v", "chase-rows-loose-20000",
       "chase-rows-loose-40000"},
      {"chase, K->every xi", "chase-key-36000", "chase-key-72000"},
      {"chase, 2-name ladder", "ladder2-4000", "ladder2-8000"},
      {"chase, memo chain", "memo-4000", "memo-8000"},
      {"chase, star", "star-4000", "star-8000"},
      {"chase, star of shuffled rows", "star-shuffled-10000",
       "star-shuffled-20000"},
      {"chase, chain relayed through gains", "chase-relay-6000",
       "chase-relay-12000"},
      {"chase, K->every xi and a row of its own", "chase-key-final-9000",
       "chase-key-final-18000"},
      {"chase, a group's shared symbols", "chase-shared-10000",
       "chase-shared-20000"},
  };
  struct Timing {
    Measure half, full, plain_half, plain_full;
  };
  std::vector<Timing> shapes;
  for (const auto& shape : kShapes) {
    auto run = [&](const char* name, bool lossless) {
      std::vector<std::string> argv = {setup.tool, kEngine, setup.input(name),
                                       "/dev/null"};
      if (lossless) argv.insert(argv.begin() + 2, "--lossless");
      return measure(argv, setup.options.repeat);
    };
    shapes.push_back({run(shape.half, true), run(shape.full, true),
                      run(shape.half, false), run(shape.full, false)});
    results.row(std::string(shape.half) + ", --lossless", shapes.back().half);
    results.row(std::string(shape.full) + ", --lossless", shapes.back().full);
  }
  std::printf("\ntargets:\n");
  for (std::size_t k = 0; k < mined.size(); ++k) {
    results.check(std::string(kMined[k]) + ": --lossless time / plain time",
                  mined[k].second.seconds / mined[k].first.seconds, false, 1.5);
  }
  for (std::size_t k = 0; k < shapes.size(); ++k) {
    const Timing& t = shapes[k];
    const double failed = t.half.ok && t.full.ok ? 1 : HUGE_VAL;
    results.check(std::string(kShapes[k].label) + ": doubled input / input",
                  failed * t.full.seconds / t.half.seconds, false, 4.5);
    for (const auto& [name, run, plain] :
         {std::tuple{kShapes[k].half, t.half, t.plain_half},
          std::tuple{kShapes[k].full, t.full, t.plain_full}}) {
      const double bound = 4194304.0 + 4 * file_size(setup.input(name));
      const double plain_peak = static_cast<double>(plain.peak_kib) * 1024.0;
      if (plain_peak <= bound) {
        memory.push_back({name, run.peak_kib});
      } else {
        // The plain run alone takes more: the chase adds nothing to its
        // peak but the pages it used before the search, not all given back.
        results.check(std::string(name) + ": --lossless peak / plain peak",
                      static_cast<double>(run.peak_kib) /
                          static_cast<double>(plain.peak_kib),
                      false, 1.05);
      }
    }
  }
  lossless_explain_rows(setup, results);
}

void lossless_explain_rows(const Setup& setup, Results& results) {
  std::printf("\n--lossless --explain and --json --lossless (best of %d):\n",
              setup.options.repeat);
  const char* const kInputs[] = {
      "chase-keyed-3000",
      "chase-rows-100000",
      "ring20000r",
      "chase-signature-100",
      "chase-rows-loose-20000",
      "chase-key-4000",
      "ladder2-4000",
      "memo-4000",
      "star-4000",
      "star-shuffled-10000",
      "chase-relay-6000",
      "chase-key-final-9000",
      "chase-shared-10000",
  };
  struct Row {
    Measure explain, lossless, json;
    double text, facts;  // bytes
  };
  std::vector<Row> rows;
  const std::string report = setup.options.work + "/lossless.out";
  for (const char* name : kInputs) {
    const std::string input = setup.input(name);
    auto [explain, lossless] = measure_pair(
        {setup.tool, kEngine, "--explain", input, "/dev/null"},
        {setup.tool, kEngine, "--lossless", "--explain", input, "/dev/null"},
        setup.options.repeat);
    Measure json = measure(
        {setup.tool, kEngine, "--json", "--lossless", input, "/dev/null"},
        setup.options.repeat);
    Measure once;
    run_into(once, {setup.tool, kEngine, "--lossless", input}, report);
    const double verdicts = file_size(report);
    run_into(once, {setup.tool, kEngine, "--lossless", "--explain", input},
             report);
    const double text = file_size(report) - verdicts;
    run_into(once, {setup.tool, kEngine, "--json", "--lossless", input},
             report);
    rows.push_back({explain, lossless, json, text, json_facts(report)});
    results.row(std::string(name) + ", --explain", explain);
    results.row(std::string(name) + ", --lossless --explain", lossless);
    results.row(std::string(name) + ", --json --lossless", json);
  }
  std::printf("\ntargets:\n");
  for (std::size_t k = 0; k < rows.size(); ++k) {
    const std::string name = kInputs[k];
    const Row& r = rows[k];
    const double bound = 262144.0 + 2 * file_size(setup.input(name));
    results.check(name + ": --lossless --explain bytes / bound", r.text / bound,
                  false, 1);
    results.check(name + ": --json --lossless facts / bound", r.facts / bound,
                  false, 1);
    results.check(name + ": --lossless --explain peak / --explain peak",
                  static_cast<double>(r.lossless.peak_kib) /
                      static_cast<double>(r.explain.peak_kib),
                  false, 1.5);
    results.info(name + ": --lossless --explain time / --explain time",
                 r.lossless.seconds / r.explain.seconds);
  }
}

// How many lines of a report say that a question was not decided.
std::size_t undecided_lines(const std::string& report) {
  std::ifstream in(report, std::ios::binary);
  std::size_t count = 0;
  for (std::string line; std::getline(in, line);) {
    count += line.find(": not decided within ") != std::string::npos;
  }
  return count;
}

// The design questions: 10,000 course exercises answered in one process;
// --normal-forms and --cover against the plain run on the mined inputs.
void design_rows(const Setup& setup, Results& results) {
  std::printf("\ndesign questions, report to /dev/null (best of %d):\n",
              setup.options.repeat);
  const std::string file = setup.input("exercises-10000");
  Measure course = measure({setup.exercises, file}, setup.options.repeat);
  results.row("10,000 course exercises, --normal-forms in one process", course);
  const std::string report = setup.options.work + "/design.out";
  const char* const kMined[] = {"mined", "mined-lost", "mined-1m"};
  struct Row {
    std::string name;
    Measure plain;
    Measure forms;
    Measure cover;
  };
  std::vector<Row> rows;
  for (const char* name : kMined) {
    const std::string input = setup.input(name);
    auto [plain, forms] = measure_pair(
        {setup.tool, kEngine, input, "/dev/null"},
        {setup.tool, kEngine, "--normal-forms", input, "/dev/null"},
        setup.options.repeat);
    Measure cover =
        measure({setup.tool, kEngine, "--cover", input, "/dev/null"},
                setup.options.repeat);
    Measure once;
    run_into(once, {setup.tool, kEngine, "--normal-forms", input}, report);
    const std::size_t open = undecided_lines(report);
    results.row(name, plain);
    results.row(std::string(name) + ", --normal-forms (" +
                    std::to_string(open) + " not decided)",
                forms);
    results.row(std::string(name) + ", --cover", cover);
    rows.push_back({name, plain, forms, cover});
  }
  std::printf("\ntargets:\n");
  results.check("10,000 course exercises: seconds", course.seconds, false, 2);
  for (const Row& row : rows) {
    results.check(row.name + ": --normal-forms time / plain time",
                  row.forms.seconds / row.plain.seconds, false, 3);
    results.check(row.name + ": --cover time / plain time",
                  row.cover.seconds / row.plain.seconds, false, 10);
  }
  // The design questions keep the input and the relation beside the
  // search's problem; their peaks are not held to the memory bound.
  for (const Row& row : rows) {
    results.info(row.name + ": --normal-forms peak / plain peak",
                 static_cast<double>(row.forms.peak_kib) /
                     static_cast<double>(row.plain.peak_kib));
    results.info(row.name + ": --cover peak / plain peak",
                 static_cast<double>(row.cover.peak_kib) /
                     static_cast<double>(row.plain.peak_kib));
  }
}

void io_rows(const Setup& setup, Results& results,
             std::vector<MemoryUse>& memory) {
  std::printf("\nI/O-bound input, report to /dev/null (best of %d):\n",
              2 * setup.options.repeat);
  const std::string io = setup.input("io");
  // The tool and each yardstick take turns, since their ratio is a target.
  auto [tool, lines] = measure_pair({setup.tool, kEngine, io, "/dev/null"},
                                    {setup.baseline, "lines", io, "/dev/null"},
                                    2 * setup.options.repeat);
  results.row("io", tool);
  results.row("io, reading and writing lines only", lines);
  auto [again, naive] = measure_pair({setup.tool, kEngine, io, "/dev/null"},
                                     {setup.baseline, "naive", io, "/dev/null"},
                                     setup.options.repeat);
  results.row("io, straightforward per-character program", naive);
  memory.push_back({"io", std::max(tool.peak_kib, again.peak_kib)});
  Measure commas = setup.tool_run("commas");
  results.row("a line of 4 MB of commas", commas);
  memory.push_back({"commas", commas.peak_kib});

  std::printf("\ntargets:\n");
  const double best = std::min(tool.seconds, again.seconds);
  results.check("io: tool time / time to read and write the lines",
                best / lines.seconds, false, 1.3);
  results.info("io: straightforward program time / tool time",
               naive.seconds / best);
}

std::vector<Workload> workloads() {
  std::vector<Workload> list = {
      {"overview", {"overview"}},
      {"ring40", {"ring", "40"}},
      {"ring1000", {"ring", "1000"}},
      {"ring1000r", {"ring", "1000", "reverse"}},
      {"ring5000", {"ring", "5000"}},
      {"ring5000r", {"ring", "5000", "reverse"}},
      {"ring10000", {"ring", "10000"}},
      {"ring10000r", {"ring", "10000", "reverse"}},
      {"mined", {"mined", "positive"}},
      {"mined-lost", {"mined", "lost"}},
      {"mined-1m", {"mined", "positive", "1000000", "109"}},
      {"io", {"io", "1000000"}},
      {"commas", {"commas", "4000000"}},
      {"star-1000", {"star", "1000"}},
      {"star-2000", {"star", "2000"}},
      {"ladder2-1000", {"ladder", "1000", "2"}},
      {"ladder2-2000", {"ladder", "2000", "2"}},
      {"ladder4-500", {"ladder", "500", "4"}},
      {"ladder4-1000", {"ladder", "1000", "4"}},
      {"memo-4000", {"memo-chain", "4000", "4000"}},
      {"memo-8000", {"memo-chain", "8000", "8000"}},
      {"pair-ring-10000", {"pair-ring", "10000"}},
      {"pair-ring-20000", {"pair-ring", "20000"}},
      {"undetermined-250k", {"undetermined", "250000"}},
      {"undetermined-500k", {"undetermined", "500000"}},
      {"undetermined-lost-500k", {"undetermined-lost", "500000"}},
      {"undetermined-lost-1m", {"undetermined-lost", "1000000"}},
      {"clusters-250k", {"clusters", "8", "250000"}},
      {"clusters-500k", {"clusters", "8", "500000"}},
      {"star-4000", {"star", "4000"}},
      {"star-8000", {"star", "8000"}},
      {"ladder2-4000", {"ladder", "4000", "2"}},
      {"ladder2-8000", {"ladder", "8000", "2"}},
      {"ladder4-2000", {"ladder", "2000", "4"}},
      {"ladder4-4000", {"ladder", "4000", "4"}},
      {"memo-16000", {"memo-chain", "16000", "16000"}},
      {"memo-32000", {"memo-chain", "32000", "32000"}},
      {"pair-ring-40000", {"pair-ring", "40000"}},
      {"pair-ring-80000", {"pair-ring", "80000"}},
      {"filler-star-20000", {"filler", "star", "20000"}},
      {"filler-star-40000", {"filler", "star", "40000"}},
      {"filler-hidden-walk-120", {"filler", "hidden-walk", "120"}},
      {"filler-hidden-walk-170", {"filler", "hidden-walk", "170"}},
      {"filler-own-name-ladder-320",
       {"filler", "own-name-ladder", "320", "320"}},
      {"filler-own-name-ladder-450",
       {"filler", "own-name-ladder", "450", "450"}},
      {"pair-probes-7000", {"pair-probes", "7000"}},
      {"pair-probes-14000", {"pair-probes", "14000"}},
      {"group-lost-3000", {"group-lost", "3000"}},
      {"group-lost-6000", {"group-lost", "6000"}},
      {"held-by-64-9000", {"held-by", "64", "9000"}},
      {"held-by-64-18000", {"held-by", "64", "18000"}},
      {"held-by-65-9000", {"held-by", "65", "9000"}},
      {"held-by-65-18000", {"held-by", "65", "18000"}},
      {"wide-walk-thirds-8000", {"wide-walk", "8000", "parts", "3"}},
      {"wide-walk-thirds-16000", {"wide-walk", "16000", "parts", "3"}},
      {"wide-walk-quarters-8000", {"wide-walk", "8000", "parts", "4"}},
      {"wide-walk-quarters-16000", {"wide-walk", "16000", "parts", "4"}},
      {"mined-lost-percent", {"mined", "lost-percent"}},
      {"lost-names-4000", {"lost-names", "4000"}},
      {"ab-chain-5000", {"ab-chain", "5000"}},
      {"repeat-1000000", {"repeat", "1000000"}},
      {"chase-rows-50000", {"chase-rows", "50000"}},
      {"chase-rows-100000", {"chase-rows", "100000"}},
      {"chase-chain-100000", {"chase-chain", "100000"}},
      {"chase-chain-200000", {"chase-chain", "200000"}},
      {"chase-wide-1000", {"chase-wide", "1000", "200"}},
      {"chase-wide-2000", {"chase-wide", "2000", "200"}},
      {"chase-keyed-3000", {"chase-keyed", "3000"}},
      {"chase-keyed-18000", {"chase-keyed", "18000"}},
      {"chase-keyed-36000", {"chase-keyed", "36000"}},
      {"ring20000r", {"ring", "20000", "reverse"}},
      {"ring40000r", {"ring", "40000", "reverse"}},
      {"chase-signature-100", {"chase-signature", "40", "100"}},
      {"chase-signature-1200", {"chase-signature", "100", "1200"}},
      {"chase-signature-2400", {"chase-signature", "100", "2400"}},
      {"chase-rows-loose-20000", {"chase-rows", "20000", "loose"}},
      {"chase-rows-loose-40000", {"chase-rows", "40000", "loose"}},
      {"chase-key-4000", {"chase-key", "4000"}},
      {"chase-key-36000", {"chase-key", "36000"}},
      {"chase-key-72000", {"chase-key", "72000"}},
      {"star-shuffled-10000", {"star", "10000", "shuffled"}},
      {"star-shuffled-20000", {"star", "20000", "shuffled"}},
      {"chase-relay-6000", {"chase-relay", "6000"}},
      {"chase-relay-12000", {"chase-relay", "12000"}},
      {"chase-key-final-9000", {"chase-key", "9000", "final"}},
      {"chase-key-final-18000", {"chase-key", "18000", "final"}},
      {"chase-shared-10000", {"chase-shared", "10000", "10000"}},
      {"chase-shared-20000", {"chase-shared", "20000", "20000"}},
      {"one-schema-4000", {"one-schema", "4000"}},
      {"ab-chain-3000", {"ab-chain", "3000"}},
      {"subset-ladder-3000", {"subset-ladder", "3000", "3000"}},
      {"subset-ladder-6000", {"subset-ladder", "6000", "6000"}},
      {"subset-ladder1-4000", {"subset-ladder", "4000", "4000", "1"}},
      {"subset-ladder1-8000", {"subset-ladder", "8000", "8000", "1"}},
      {"subset-ladder1-one-6000",
       {"subset-ladder", "6000", "6000", "1", "one"}},
      {"subset-ladder1-one-12000",
       {"subset-ladder", "12000", "12000", "1", "one"}},
      {"scan-look-4250", {"scan-look", "4250", "4250"}},
      {"scan-look-8500", {"scan-look", "8500", "8500"}},
      {"wide-name-7500", {"wide-name", "7500"}},
      {"wide-name-15000", {"wide-name", "15000"}},
      {"wide-walk-8000", {"wide-walk", "8000"}},
      {"wide-walk-16000", {"wide-walk", "16000"}},
      {"wide-walk-halves-8000", {"wide-walk", "8000", "halves"}},
      {"wide-walk-halves-16000", {"wide-walk", "16000", "halves"}},
      {"subset-ladder-200", {"subset-ladder", "200", "200"}},
      {"subset-ladder-800", {"subset-ladder", "800", "800"}},
      {"scan-look-500", {"scan-look", "500", "500"}},
      {"scan-look-2000", {"scan-look", "2000", "2000"}},
      {"ring2000", {"ring", "2000"}},
      {"mined-5k", {"mined", "positive", "5000"}},
      {"ladder2-300", {"ladder", "300", "2"}},
      {"memo-1000", {"memo-chain", "1000", "1000"}},
      {"star-500", {"star", "500"}},
      {"ladder4-200", {"ladder", "200", "4"}},
      {"memo-2000", {"memo-chain", "2000", "2000"}},
      {"pair-ring-2500", {"pair-ring", "2500"}},
      {"undetermined-5k", {"undetermined", "5000"}},
      {"clusters-5k", {"clusters", "8", "5000"}},
      {"one-name", {"one-name", "1000000", "positive"}},
      {"one-name-lost", {"one-name", "1000000", "lost"}},
      {"short-names-1m", {"short-names", "1000000"}},
      {"short-names-4m", {"short-names", "4000000"}},
      {"exercises-10000", {"exercises", "10000"}},
  };
  return list;
}

}  // namespace

// What checking every answer against its certificate costs: the default
// run against the same with --no-check. On the mined inputs it must stay
// within 1.3 times; on the shapes built against the engine it is stated.
void check_rows(const Setup& setup, Results& results) {
  std::printf("\nthe checks' cost: default over --no-check (best of %d):\n",
              setup.options.repeat);
  const char* const kBound[] = {"mined", "mined-lost", "mined-1m"};
  const struct {
    const char* name;
    const char* option;  // besides the input, or null
  } kStated[] = {
      {"mined-lost-percent", nullptr},
      {"ring10000", nullptr},
      {"star-4000", nullptr},
      {"ladder2-4000", nullptr},
      {"ladder4-2000", nullptr},
      {"memo-16000", nullptr},
      {"pair-ring-40000", nullptr},
      {"undetermined-500k", nullptr},
      {"clusters-500k", nullptr},
      {"subset-ladder-6000", nullptr},
      {"subset-ladder1-8000", nullptr},
      {"scan-look-8500", nullptr},
      {"wide-name-15000", nullptr},
      {"wide-walk-16000", nullptr},
      {"mined", "--explain"},
      {"ab-chain-5000", "--explain"},
      {"mined-lost-percent", "--json"},
      {"mined", "--lossless"},
      {"mined-1m", "--lossless"},
      {"chase-chain-200000", "--lossless"},
      {"chase-rows-100000", "--lossless"},
      {"chase-shared-20000", "--lossless"},
      {"chase-keyed-36000", "--lossless"},
      {"star-8000", "--lossless"},
  };
  auto pair = [&](const std::string& name, const char* option) {
    const std::string input = setup.input(name);
    std::vector<std::string> checked = {setup.tool};
    std::vector<std::string> unchecked = {setup.tool, "--no-check"};
    if (option != nullptr) {
      checked.emplace_back(option);
      unchecked.emplace_back(option);
    }
    for (auto* argv : {&checked, &unchecked}) {
      argv->push_back(input);
      argv->emplace_back("/dev/null");
    }
    auto [with, without] =
        measure_pair(checked, unchecked, setup.options.repeat);
    const std::string label =
        name + (option != nullptr ? std::string(", ") + option : "");
    results.row(label + ", checked", with);
    results.row(label + ", --no-check", without);
    return std::pair<double, double>(with.seconds / without.seconds,
                                     static_cast<double>(with.peak_kib) /
                                         static_cast<double>(without.peak_kib));
  };
  std::vector<std::pair<std::string, std::pair<double, double>>> bound;
  for (const char* name : kBound) bound.emplace_back(name, pair(name, nullptr));
  std::vector<std::pair<std::string, std::pair<double, double>>> stated;
  for (const auto& s : kStated) {
    stated.emplace_back(
        std::string(s.name) +
            (s.option != nullptr ? std::string(" ") + s.option : std::string()),
        pair(s.name, s.option));
  }
  std::printf("\ntargets:\n");
  for (const auto& [name, ratios] : bound) {
    results.check(name + ": checked / --no-check time", ratios.first, false,
                  1.3);
    results.info(name + ": checked / --no-check peak memory", ratios.second);
  }
  for (const auto& [name, ratios] : stated) {
    results.info(name + ": checked / --no-check time", ratios.first);
    results.info(name + ": checked / --no-check peak memory", ratios.second);
  }
}

// --compare-with: instructions of this tool against another's.
namespace compare {

// A row above this many times the other tool's instructions fails.
constexpr double kMostRatio = 1.2;
// Callgrind runs a program some 50 times slower than it runs alone.
constexpr double kSlowdown = 50;
// The other tool's run stops after this many times this one's time, and
// the row passes: callgrind's time follows the instructions it counts. An
// older tool can take hours where this one takes seconds.
constexpr double kMostSlower = 10;
constexpr double kLeastSeconds = 30;
// Either run stops at this resident size: an older tool's memory need not
// be bounded.
constexpr long kMostResidentKib = 2L << 20;

// What one run under callgrind gave.
struct Count {
  int status = -1;  // the wait status; -1: not run
  Stopped stopped = Stopped::no;
  double seconds = 0;
  double instructions = 0;
  std::string report, out;  // the report and standard output
  bool exited_zero() const {
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
};

struct Row {
  std::string section, name;
  std::vector<std::string> argv[2];  // this tool's, the other's
  double input_bytes = 0;
  Count count[2];
  const Row* same_other = nullptr;  // a row that runs the same other argv
  bool done = false;
  bool held = true;  // to the bound; else its ratio is stated
  std::string note;  // why the row was not compared, or what differs

  const Count& other() const {
    return same_other != nullptr ? same_other->count[1] : count[1];
  }
};

// The row's name as the benchmark writes it: the input, then its options;
// a run without --no-check is the checked one.
std::string row_name(const std::vector<std::string>& argv) {
  std::string input = argv.back();
  input = input.substr(input.rfind('/') + 1);
  if (input.size() > 4) input.resize(input.size() - 4);
  std::string options;
  bool checked = true;
  for (std::size_t i = 1; i + 1 < argv.size(); ++i) {
    if (argv[i] == kEngine) {
      checked = false;
    } else {
      options += ", " + argv[i];
    }
  }
  return input + options + (checked ? ", checked" : "");
}

double callgrind_total(const std::string& path) {
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("totals:", 0) == 0) return std::atof(line.c_str() + 7);
  }
  return 0;
}

std::string first_line(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::string line;
  std::getline(in, line);
  return line;
}

bool same_bytes(const std::string& a, const std::string& b) {
  std::ifstream x(a, std::ios::binary);
  std::ifstream y(b, std::ios::binary);
  return std::equal(
      std::istreambuf_iterator<char>(x), std::istreambuf_iterator<char>(),
      std::istreambuf_iterator<char>(y), std::istreambuf_iterator<char>());
}

// Runs the row's argv of one tool under callgrind, the report to a file.
Count count(const Row& row, int which, const std::string& stem,
            double deadline) {
  const std::string profile = stem + ".callgrind";
  Count c;
  c.report = stem + ".report";
  c.out = stem + ".out";
  std::vector<std::string> argv = {"valgrind", "--tool=callgrind",
                                   "--callgrind-out-file=" + profile};
  argv.insert(argv.end(), row.argv[which].begin(), row.argv[which].end());
  argv.push_back(c.report);
  long peak = 0;
  c.status = spawn_status(argv, c.out, {deadline, kMostResidentKib}, &c.seconds,
                          &peak, &c.stopped);
  c.instructions = c.exited_zero() ? callgrind_total(profile) : 0;
  std::remove(profile.c_str());
  return c;
}

std::string stopped_note(const Count& c, const char* whose) {
  return c.stopped == Stopped::memory
             ? std::string(whose) + " run went past " +
                   std::to_string(kMostResidentKib >> 10) + " MiB"
             : std::string(whose) + " run was stopped at its deadline";
}

// Runs one row: this tool, then unless another row runs the same, the
// other within kMostSlower times this one's time; compares the reports and
// removes the files.
void run_row(Row& row, const std::string& stem, double deadline) {
  Count& mine = row.count[0];
  Count& theirs = row.count[1];
  mine = count(row, 0, stem + ".this", deadline);
  std::string note;
  if (!mine.exited_zero()) {
    note = mine.stopped != Stopped::no ? stopped_note(mine, "this tool's")
                                       : "this tool's run failed";
  } else if (row.same_other == nullptr) {
    theirs = count(row, 1, stem + ".other",
                   std::min(deadline, std::max(kLeastSeconds,
                                               kMostSlower * mine.seconds)));
    if (theirs.stopped == Stopped::deadline) {
      char text[96];
      std::snprintf(text, sizeof text,
                    "the other tool stopped after %.0f times this one's time",
                    kMostSlower);
      note = text;
    } else if (theirs.stopped == Stopped::memory) {
      note = "not compared: " + stopped_note(theirs, "the other tool's");
    } else if (!theirs.exited_zero()) {
      const std::string message = first_line(theirs.out);
      note = message.rfind("Unknown option ", 0) == 0
                 ? "skipped: the other tool lacks " +
                       message.substr(15, message.find(';') - 15)
                 : "not compared: the other tool's run failed";
    } else if (!same_bytes(mine.report, theirs.report) ||
               !same_bytes(mine.out, theirs.out)) {
      note = "the reports differ";
    }
  }
  if (!note.empty()) row.note += (row.note.empty() ? "" : "; ") + note;
  for (const Count& c : row.count) {
    std::remove(c.report.c_str());
    std::remove(c.out.c_str());
  }
}

// Whether the row fails: this tool's run failed, or it took more than the
// bound allows. A row that the other tool could not run is not compared.
bool fails(const Row& row) {
  const Count& mine = row.count[0];
  const Count& theirs = row.other();
  if (!mine.exited_zero()) return true;
  return row.held && theirs.exited_zero() &&
         mine.instructions > kMostRatio * theirs.instructions;
}

// The row's line of the table: both counts in millions, their ratio, and
// PASS or FAIL where the row is held to the bound.
std::string row_line(const Row& row) {
  const Count& mine = row.count[0];
  const Count& theirs = row.other();
  const bool ran = mine.exited_zero() && theirs.exited_zero();
  const bool outrun = mine.exited_zero() && theirs.stopped == Stopped::deadline;
  const char* verdict = fails(row)        ? "FAIL"
                        : !ran && !outrun ? ""
                        : !row.held       ? "stated"
                                          : "PASS";
  char counts[64] = "";
  if (theirs.exited_zero()) {
    std::snprintf(counts, sizeof counts, "%12.1f", theirs.instructions / 1e6);
  }
  char ratios[64] = "";
  if (ran) {
    std::snprintf(ratios, sizeof ratios, "%8.3f",
                  mine.instructions / theirs.instructions);
  }
  char line[512];
  std::snprintf(line, sizeof line, "  %-56s %-9s %12s %12.1f %8s %s%s%s",
                row.name.c_str(), row.section.c_str(), counts,
                mine.instructions / 1e6, ratios, verdict,
                row.note.empty() ? "" : "  ", row.note.c_str());
  return line;
}

// Whether the other tool takes --no-check. Before the checks, every run
// was unchecked, so such a tool runs the same command without it.
bool takes_no_check(const std::string& tool, const Setup& setup) {
  double seconds = 0;
  long peak = 0;
  const int status =
      spawn_status({tool, kEngine, setup.input("overview"), "/dev/null"},
                   "/dev/null", {g_deadline}, &seconds, &peak);
  return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs every row, the largest inputs first, in jobs at a time.
void run_all(std::vector<Row>& rows, const std::string& folder, int jobs,
             double deadline) {
  std::vector<std::size_t> order(rows.size());
  for (std::size_t r = 0; r < rows.size(); ++r) order[r] = r;
  std::stable_sort(order.begin(), order.end(), [&](auto a, auto b) {
    return rows[a].input_bytes > rows[b].input_bytes;
  });
  std::atomic<std::size_t> next{0};
  std::mutex mutex;
  std::size_t finished = 0;
  auto work = [&] {
    for (std::size_t t; (t = next++) < order.size();) {
      Row& row = rows[order[t]];
      run_row(row, folder + "/" + std::to_string(order[t]), deadline);
      std::lock_guard<std::mutex> lock(mutex);
      row.done = true;
      const bool shown = row.same_other == nullptr || row.same_other->done;
      std::fprintf(stderr, "[%zu/%zu]%s\n", ++finished, order.size(),
                   shown ? row_line(row).c_str() : row.name.c_str());
    }
  };
  std::vector<std::thread> threads;
  threads.reserve(static_cast<std::size_t>(jobs));
  for (int j = 0; j < jobs; ++j) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
}

}  // namespace compare

// Runs the chosen sections with their runs of the tool recorded, not made,
// and then compares each run's instructions with those of the other tool.
int compare_with(const Setup& setup,
                 const std::function<void()>& run_sections) {
  using namespace compare;
  g_recording.inputs = setup.options.inputs;
  std::fflush(stdout);
  const int saved = dup(1);
  const int null = open("/dev/null", O_WRONLY);
  dup2(null, 1);
  close(null);
  g_recording.on = true;
  run_sections();
  g_recording.on = false;
  std::fflush(stdout);
  dup2(saved, 1);
  close(saved);

  const std::string other = setup.options.compare_with;
  const bool no_check = takes_no_check(other, setup);
  std::vector<Row> rows;
  for (const Recorded& run : g_recording.runs) {
    Row row;
    row.section = run.section;
    row.name = row_name(run.argv);
    row.argv[0] = run.argv;
    row.argv[1] = run.argv;
    row.argv[1][0] = other;
    if (!no_check) {
      auto& a = row.argv[1];
      const auto unchecked = std::remove(a.begin(), a.end(), kEngine);
      // A checked run has no counterpart there: what the checks cost is
      // the check section's target.
      row.held = unchecked != a.end();
      if (!row.held) row.note = "the other tool has no checks";
      a.erase(unchecked, a.end());
    }
    row.input_bytes = file_size(run.argv.back());
    rows.push_back(std::move(row));
  }
  // Rows are not added from here on, so that they may point at each other.
  for (Row& row : rows) {
    for (const Row& earlier : rows) {
      if (&earlier == &row) break;
      if (earlier.argv[1] == row.argv[1]) {
        row.same_other = &earlier;
        break;
      }
    }
  }
  const std::string folder = setup.options.work + "/compare";
  mkdir(folder.c_str(), 0755);
  std::printf(
      "\ninstructions (callgrind, total Ir) against %s%s, %zu runs, %d at a "
      "time:\n",
      other.c_str(), no_check ? "" : " (which has no --no-check)", rows.size(),
      setup.options.jobs);
  std::fflush(stdout);
  run_all(rows, folder, setup.options.jobs, kSlowdown * setup.options.deadline);

  std::printf("  %-56s %-9s %12s %12s %8s\n", "row", "section", "other (M)",
              "this (M)", "ratio");
  int above = 0;
  int failed = 0;
  int compared = 0;
  for (const Row& row : rows) {
    std::printf("%s\n", row_line(row).c_str());
    if (!row.count[0].exited_zero()) {
      ++failed;
    } else if (row.other().exited_zero() ||
               row.other().stopped == Stopped::deadline) {
      ++compared;
      above += fails(row);
    }
  }
  std::printf(
      "\n%d of %zu runs compared; %d above %.1f times the other "
      "tool's instructions; %d failed\n",
      compared, rows.size(), above, kMostRatio, failed);
  return above == 0 && failed == 0 ? 0 : 1;
}

int main(int argc, char** argv) {
  std::optional<Options> options = parse_options(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: tiskorumo_bench [--repeat N] [--work DIR] [--quick] "
                 "[--only SECTION]... [--deadline S]\n"
                 "       tiskorumo_bench --compare-with TOOL [-j N] "
                 "[--input NAME]... [--quick] [--only SECTION]... "
                 "[--work DIR] [--deadline S]\n");
    return 2;
  }
  Setup setup;
  setup.options = *options;
  g_deadline = options->deadline;
  if (!generate(setup, workloads())) return 2;

  Results results;
  std::vector<MemoryUse> memory;
  long trivial_kib = 0;
  // Each section's runs are recorded under its name with --compare-with.
  auto runs = [&](const char* section) {
    g_recording.section = section;
    return setup.options.runs(section);
  };
  auto run_sections = [&] {
    if (runs("basic")) {
      basic_rows(setup, results, memory, &trivial_kib);
    } else {
      trivial_kib = setup.tool_run("overview").peak_kib;
    }
    if (runs("families")) family_rows(setup, results, memory);
    if (runs("worst")) worst_rows(setup, results, memory);
    if (runs("explain")) explain_rows(setup, results);
    if (runs("json")) json_rows(setup, results);
    if (runs("lossless")) lossless_rows(setup, results, memory);
    if (runs("io")) io_rows(setup, results, memory);
    if (runs("small")) small_rows(setup, results, memory);
    if (runs("names")) name_rows(setup, results, memory);
    if (runs("design")) design_rows(setup, results);
    if (runs("check")) check_rows(setup, results);
    check_memory(setup, memory, trivial_kib, results);
  };
  if (!setup.options.compare_with.empty()) {
    return compare_with(setup, run_sections);
  }
  run_sections();
  std::printf("\n%s\n", results.failures() == 0 ? "all targets met"
                                                : "some targets missed");
  return results.failures() == 0 ? 0 : 1;
}
