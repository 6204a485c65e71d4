#include "frontend/report_run.h"

#include <cstddef>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "analysis/closures/closure_cache.h"
#include "analysis/design/design.h"
#include "analysis/explanation/explanation.h"
#include "analysis/lossless/lossless_join.h"
#include "analysis/model/problem.h"
#include "analysis/preservation/preservation.h"
#include "frontend/design_writer.h"
#include "frontend/explained_input.h"
#include "frontend/explanation_writer.h"
#include "frontend/input_notes.h"
#include "frontend/input_reader.h"
#include "frontend/json_writer.h"
#include "frontend/lossless_writer.h"
#include "frontend/verdict_stage.h"

namespace tiskorumo {

namespace {

// How far past the dependency block --explain counts the lines it notes.
constexpr std::size_t kLinesAfterBound = std::size_t{16} << 20;

constexpr char kCannotReadInputMessage[] = "Cannot read the input file";
constexpr char kUncheckedMessage[] =
    "No verdict could be checked against its certificate; please report "
    "this input";

// What standard error is told when a certificate fails its check: which
// dependency's, and what was done instead.
std::string check_failed_note(std::size_t line) {
  return "tiskorumo: the certificate of the dependency on line " +
         std::to_string(line) +
         " failed its check; every decision was made again with every "
         "shortcut off. Please report this input.";
}

// What standard error is told when the chase's facts fail their check.
constexpr char kChaseFailedNote[] =
    "tiskorumo: the lossless join's facts failed their check; the chase was "
    "made again with every shortcut off. Please report this input.";

// What standard error is told when the chase's facts go unchecked.
constexpr char kChaseUncheckedNote[] =
    "tiskorumo: the lossless join's answer was not checked against its "
    "facts: on this input the check would cost more than the run's time "
    "and memory bounds allow.";

// The design questions the command line asks.
DesignRequest design_request(const CommandLine& command) {
  DesignRequest request;
  request.normal_forms = command.normal_forms;
  request.keys = command.keys;
  request.cover = command.cover;
  request.synthesize = command.synthesize;
  if (command.budget) request.budget = *command.budget;
  request.check = command.check;
  return request;
}

std::string missing_arrow_message(std::size_t line) {
  return "Missing -> in dependency on line " + std::to_string(line);
}

ReportOutcome ended(std::string message, ExitStatus status) {
  return {std::move(message), status, {}};
}

}  // namespace

ReportOutcome run_report(std::istream& input, bool whole_file,
                         const std::function<void()>& input_read,
                         const CommandLine& command, ReportTarget& report) {
  ReadInput read = read_input(input);
  // The explanation notes lines after the dependency block, counted up to a
  // bound, so that a long tail costs little; only in a whole file: a pipe,
  // a terminal or a socket may make its reader wait for them, as a
  // coprocess that waits for the answer would for ever.
  LinesAfter lines_after;
  if ((command.explain || command.json || report.note_on_terminal) &&
      read.problem == ReadProblem::kNone) {
    if (whole_file) {
      lines_after = count_lines_after(input, read, kLinesAfterBound);
    } else {
      lines_after.uncounted = read.rest != ReadInput::kNoRest;
    }
  }
  // Every byte is in read.input now; the search that follows may need the
  // pages more.
  input_read();
  if (read.problem == ReadProblem::kReadFailure) {
    return ended(kCannotReadInputMessage, kExitInputUnreadable);
  }
  if (read.problem == ReadProblem::kMissingArrow) {
    return ended(missing_arrow_message(read.line), kExitMalformedInput);
  }

  std::ostream& target = report.out;
  const bool to_output_file = report.to_output_file;
  Verdicts verdicts;
  ReportOutcome outcome;
  if (!command.json) write_echo(target, read.input);
  // A target that failed takes no verdict, so a large run is not analysed
  // only to be reported as lost.
  const DesignRequest design = design_request(command);
  const bool explaining = command.explain || command.json;
  if (target && (explaining || design.any())) {
    // The chase comes first, so that its engines' state is gone before the
    // explanation's is made; its problem and facts stay for the report.
    LosslessProblem chased;
    LosslessFacts chase;
    if (command.lossless) {
      chased = make_lossless_problem(read.input);
      if (command.check) {
        CheckedLossless checked = decide_lossless_checked(chased);
        if (checked.failed) write_line(report.notes, kChaseFailedNote);
        if (checked.unaffordable) {
          write_line(report.notes, kChaseUncheckedNote);
        }
        if (!checked.checked) return ended(kUncheckedMessage, kExitUnchecked);
        chase = std::move(checked.facts);
      } else {
        chase = decide_lossless(chased, explaining ? LosslessDetail::kFacts
                                                   : LosslessDetail::kVerdict);
      }
    }
    // The verdict comes from the same decisions as the explanation; the
    // design questions alone need only the verdicts and the input.
    const Problem problem =
        make_problem(read.input, explaining ? ProblemDetail::kFull
                                            : ProblemDetail::kIdsOnly);
    const ExplainLevel level =
        command.explain_all ? ExplainLevel::kAll : ExplainLevel::kBounded;
    ClosureCache closures(problem);
    Explanation explanation;
    InputNotes notes;
    bool preserving = true;
    if (explaining) {
      explanation =
          explain(problem, closures,
                  command.json ? json_limits(command.explain_all)
                               : limits_for(level, read.input.bytes().size()),
                  {}, command.check);
      if (explanation.check_failed) {
        write_line(report.notes,
                   check_failed_note(read.input.dependency_line_number(
                       problem.dependency_origin[*explanation.check_failed])));
      }
      if (!explanation.checked) {
        return ended(kUncheckedMessage, kExitUnchecked);
      }
      notes =
          gather_notes(read.input, problem, lines_after, read.byte_order_mark);
      preserving = explanation.preserved();
    } else if (command.check) {
      const CheckedVerdict checked = preserves_checked(problem);
      if (checked.failed) {
        write_line(report.notes,
                   check_failed_note(read.input.dependency_line_number(
                       problem.dependency_origin[*checked.failed])));
      }
      if (!checked.checked) {
        return ended(kUncheckedMessage, kExitUnchecked);
      }
      preserving = checked.preserved;
    } else {
      preserving = preserves(problem);
    }
    std::optional<DesignAnswers> answers;
    if (design.any()) {
      answers.emplace(answer_design(read.input, design));
      if (!answers->check_failed.empty()) {
        write_line(report.notes, "tiskorumo: the check of " +
                                     answers->check_failed +
                                     " failed. Please report this input.");
        return ended(kUncheckedMessage, kExitUnchecked);
      }
    }
    verdicts.preserving = preserving;
    verdicts.lossless = !command.lossless || chase.lossless;
    // Writing the explanation or the document can still run out of memory:
    // the report then goes back to where it stood before the verdict (the
    // document's start), so that no run that ends for want of memory
    // leaves a verdict behind.
    report.mark();
    const ExplainedInput explained{.input = read.input,
                                   .problem = problem,
                                   .explanation = explanation,
                                   .closures = closures,
                                   .notes = notes,
                                   .level = level};
    try {
      if (command.json) {
        const ChaseFacts facts{chased, chase};
        write_json(target, explained, command.lossless ? &facts : nullptr,
                   answers ? &*answers : nullptr);
      } else {
        const VerdictEncoding encoding = report.encoding;
        write_verdict(target, preserving, to_output_file, encoding);
        if (command.lossless) {
          write_lossless_verdict(target, chase.lossless, encoding);
        }
        if (answers) write_design_lines(target, read.input, *answers);
        if (command.explain) {
          // The two sections share one bound.
          const std::size_t written = write_explanation(
              target, explained, command.lossless ? kLosslessRoom : 0);
          if (command.lossless) {
            const std::size_t bound = bounded_size(read.input.bytes().size());
            write_lossless_explanation(target, read.input, chased, chase,
                                       level == ExplainLevel::kAll,
                                       bound > written ? bound - written : 0);
          }
          if (answers) {
            write_design_explanation(target, read.input, *answers,
                                     level == ExplainLevel::kAll);
          }
        }
      }
    } catch (const std::bad_alloc&) {
      report.take_back();
      throw;
    } catch (const std::length_error&) {
      report.take_back();
      throw;
    }
  } else if (target) {
    // The note is a courtesy: memory that runs out for it costs the note,
    // not the verdict.
    try {
      if (report.note_on_terminal) {
        outcome.console_line =
            console_note(gather_notes(read.input, lines_after), read.input,
                         read.rest != ReadInput::kNoRest);
      }
    } catch (const std::bad_alloc&) {
      outcome.console_line.clear();
    }
    verdicts =
        run_verdict_stage(std::move(read.input), target, to_output_file,
                          report.encoding, command.lossless, command.check);
    if (verdicts.lossless_failed) write_line(report.notes, kChaseFailedNote);
    if (verdicts.lossless_unchecked) {
      write_line(report.notes, kChaseUncheckedNote);
    }
    if (verdicts.failed_line) {
      write_line(report.notes, check_failed_note(*verdicts.failed_line));
    }
    if (!verdicts.checked) {
      return ended(kUncheckedMessage, kExitUnchecked);
    }
  }
  if (command.status) {
    outcome.status = verdict_status(verdicts.preserving, verdicts.lossless);
  }
  return outcome;
}

}  // namespace tiskorumo
