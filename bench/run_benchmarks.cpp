// Times whole runs of the tool and of its yardsticks on generated inputs,
// reports wall time and peak memory, and checks the targets. Exits 1 when a
// target is missed.
//
//   tiskorumo_bench [--repeat N] [--work DIR] [--quick]
//
// Each run is a child process; its time is the best of N runs and its peak
// memory the child's maximum resident set. --quick leaves out the literal
// reference model, which alone takes most of a minute.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace {

struct Measure {
  double seconds = 1e300;  // the best so far; none yet
  long peak_kib = 0;
  bool ok = true;
};

// Runs argv with standard output to out_path; false when it fails to run
// or exits non-zero.
bool spawn(const std::vector<std::string>& argv, const std::string& out_path,
           double* seconds, long* peak_kib) {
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
  auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int spawned =
      posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return false;
  int status = 0;
  struct rusage usage {};
  wait4(pid, &status, 0, &usage);
  *seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
          .count();
  *peak_kib = usage.ru_maxrss;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs argv once more and folds the run into m: its best time, its
// highest peak, and whether every run succeeded.
void run_into(Measure& m, const std::vector<std::string>& argv,
              const std::string& out_path) {
  double seconds = 0;
  long peak = 0;
  m.ok = spawn(argv, out_path, &seconds, &peak) && m.ok;
  m.seconds = std::min(m.seconds, seconds);
  m.peak_kib = std::max(m.peak_kib, peak);
}

Measure measure(const std::vector<std::string>& argv, int repeat,
                const std::string& out_path = "/dev/null") {
  Measure m;
  for (int i = 0; i < repeat; ++i) run_into(m, argv, out_path);
  return m;
}

// Two commands run alternately, each keeping its best time, so that a
// change in the machine's load between them weighs on both alike.
std::pair<Measure, Measure> measure_pair(const std::vector<std::string>& a,
                                         const std::vector<std::string>& b,
                                         int repeat,
                                         const std::string& out_path) {
  Measure first;
  Measure second;
  for (int i = 0; i < repeat; ++i) {
    run_into(first, a, out_path);
    run_into(second, b, out_path);
  }
  return {first, second};
}

struct Row {
  std::string name;
  Measure m;
};

void print_row(const Row& row) {
  std::printf("  %-44s %10.4f s %10.1f MiB%s\n", row.name.c_str(),
              row.m.seconds, static_cast<double>(row.m.peak_kib) / 1024.0,
              row.m.ok ? "" : "  (run failed)");
}

int failures = 0;

void check(const char* what, double value, const char* relation, double bound) {
  bool pass =
      std::strcmp(relation, ">=") == 0 ? value >= bound : value <= bound;
  if (!pass) ++failures;
  std::printf("  %-60s %9.2f %s %-7g %s\n", what, value, relation, bound,
              pass ? "PASS" : "FAIL");
}

}  // namespace

int main(int argc, char** argv) {
  int repeat = 5;
  std::string work = "bench-work";
  bool quick = false;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--repeat" && i + 1 < argc) {
      repeat = std::max(1, std::atoi(argv[++i]));
    } else if (arg == "--work" && i + 1 < argc) {
      work = argv[++i];
    } else if (arg == "--quick") {
      quick = true;
    } else {
      std::fprintf(
          stderr,
          "usage: tiskorumo_bench [--repeat N] [--work DIR] [--quick]\n");
      return 2;
    }
  }
  const std::string tool = TISKORUMO_BINARY;
  const std::string baseline = TISKORUMO_BASELINE;
  const std::string generator = TISKORUMO_WORKLOAD;
  mkdir(work.c_str(), 0755);

  struct Input {
    std::string name;
    std::vector<std::string> args;
  };
  const std::vector<Input> inputs = {
      {"overview", {"overview"}},
      {"ring40", {"ring", "40"}},
      {"ring40r", {"ring", "40", "reverse"}},
      {"ring1000", {"ring", "1000"}},
      {"ring1000r", {"ring", "1000", "reverse"}},
      {"ring5000", {"ring", "5000"}},
      {"ring5000r", {"ring", "5000", "reverse"}},
      {"ring10000", {"ring", "10000"}},
      {"ring10000r", {"ring", "10000", "reverse"}},
      {"mined", {"mined", "positive"}},
      {"mined-lost", {"mined", "lost"}},
      {"io", {"io", "1000000"}},
  };
  std::printf("generating inputs in %s/\n", work.c_str());
  for (const Input& input : inputs) {
    std::vector<std::string> command = {generator};
    command.insert(command.end(), input.args.begin(), input.args.end());
    double seconds = 0;
    long peak = 0;
    if (!spawn(command, work + "/" + input.name + ".txt", &seconds, &peak)) {
      std::fprintf(stderr, "cannot generate %s\n", input.name.c_str());
      return 2;
    }
  }
  auto in = [&](const std::string& name) { return work + "/" + name + ".txt"; };
  auto out = work + "/out.txt";
  auto run_tool = [&](const std::string& name) {
    return measure({tool, in(name), out}, repeat);
  };
  auto run_baseline = [&](const std::string& mode, const std::string& name) {
    std::vector<std::string> command = {baseline, mode, in(name)};
    if (mode != "hold") command.push_back(out);
    return measure(command, repeat);
  };

  std::printf("\nwhole runs, output to a file (best of %d):\n", repeat);
  std::vector<Row> rows;
  auto add = [&](const std::string& name, Measure m) {
    rows.push_back({name, m});
    print_row(rows.back());
    return m;
  };
  Measure overview = add("overview", run_tool("overview"));
  Measure ring40 = add("ring 40", run_tool("ring40"));
  add("ring 40 reverse", run_tool("ring40r"));
  Measure reference{};
  if (!quick) {
    reference = add("ring 40, literal reference model",
                    measure({baseline, "reference", in("ring40"), out}, 1));
  }
  add("ring 1000", run_tool("ring1000"));
  add("ring 1000 reverse", run_tool("ring1000r"));
  Measure ring5000 = add("ring 5000", run_tool("ring5000"));
  Measure ring5000r = add("ring 5000 reverse", run_tool("ring5000r"));
  Measure ring10000 = add("ring 10000", run_tool("ring10000"));
  Measure ring10000r = add("ring 10000 reverse", run_tool("ring10000r"));
  Measure mined = add("mined, positive", run_tool("mined"));
  Measure mined_lost = add("mined, lost dependency", run_tool("mined-lost"));
  Measure mined_read = add("mined, read + echo + sort only",
                           run_baseline("read-echo-sort", "mined"));
  Measure mined_lost_read = add("mined lost, read + echo + sort only",
                                run_baseline("read-echo-sort", "mined-lost"));
  Measure mined_hold =
      add("mined, holding the read lists", run_baseline("hold", "mined"));
  // The tool and the straightforward program alternate, twice as often as
  // the other runs, since the ratio of the two is a target.
  auto [io_file, io_naive_file] =
      measure_pair({tool, in("io"), out}, {baseline, "naive", in("io"), out},
                   2 * repeat, "/dev/null");
  add("io", io_file);
  add("io, straightforward per-character program", io_naive_file);
  // Two million flushed lines cost both programs the same write calls; on a
  // file system those dominate, so the reader's share shows best with the
  // report going to /dev/null.
  auto [io, io_naive] = measure_pair({tool, in("io"), "/dev/null"},
                                     {baseline, "naive", in("io"), "/dev/null"},
                                     2 * repeat, "/dev/null");
  add("io, report to /dev/null", io);
  add("io, straightforward program, to /dev/null", io_naive);
  Measure io_hold =
      add("io, holding the read lists", run_baseline("hold", "io"));

  std::printf("\ntargets:\n");
  if (!quick) {
    check("ring 40: reference time / tool time",
          reference.seconds / ring40.seconds, ">=", 1000);
  }
  check("ring 10000 / ring 5000 time", ring10000.seconds / ring5000.seconds,
        "<=", 4.5);
  check("ring 10000 / ring 5000 time, reverse order",
        ring10000r.seconds / ring5000r.seconds, "<=", 4.5);
  check("mined positive: run / (read + echo + sort)",
        mined.seconds / mined_read.seconds, "<=", 10);
  check("mined lost: run / (read + echo + sort)",
        mined_lost.seconds / mined_lost_read.seconds, "<=", 10);
  check("io: straightforward program time / tool time, to /dev/null",
        io_naive.seconds / io.seconds, ">=", 1.4);
  std::printf("  %-60s %9.2f (for information)\n",
              "io: the same, report to a file",
              io_naive_file.seconds / io_file.seconds);
  check(
      "io: peak memory / holding the lists",
      static_cast<double>(io.peak_kib) / static_cast<double>(io_hold.peak_kib),
      "<=", 1.2);
  check("mined: peak memory / holding the lists",
        static_cast<double>(std::max(mined.peak_kib, mined_lost.peak_kib)) /
            static_cast<double>(mined_hold.peak_kib),
        "<=", 1.5);
  for (const Row& row : rows) {
    if (!row.m.ok) ++failures;
  }

  // Peak memory above what the smallest run takes, per byte of input.
  std::printf(
      "\npeak memory per input byte, above the %.1f MiB of a trivial run:\n",
      static_cast<double>(overview.peak_kib) / 1024.0);
  const struct {
    const char* label;
    const char* input;
    const Measure* m;
  } kPerByte[] = {
      {"ring 10000", "ring10000", &ring10000},
      {"mined, positive", "mined", &mined},
      {"mined, lost dependency", "mined-lost", &mined_lost},
      {"io", "io", &io_file},
  };
  for (const auto& entry : kPerByte) {
    struct stat info {};
    stat(in(entry.input).c_str(), &info);
    double extra =
        static_cast<double>(entry.m->peak_kib - overview.peak_kib) * 1024.0;
    std::printf("  %-44s %10.1f bytes per byte of a %.1f MB input\n",
                entry.label, extra / static_cast<double>(info.st_size),
                static_cast<double>(info.st_size) / 1e6);
  }
  std::printf("\n%s\n",
              failures == 0 ? "all targets met" : "some targets missed");
  return failures == 0 ? 0 : 1;
}
