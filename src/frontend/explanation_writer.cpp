#include "frontend/explanation_writer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/explanation/lost_trace.h"
#include "analysis/explanation/step_closures.h"
#include "frontend/lost_rows.h"
#include "frontend/name_display.h"
#include "frontend/text_layout.h"

namespace tiskorumo {

namespace {

// A reference shows the text of a sub-schema beside its line number up to
// this width.
constexpr std::size_t kShortSchema = 40;
// A bounded explanation ends with a few lines of counts; they are kept
// room for.
constexpr std::size_t kClosingRoom = std::size_t{4} << 10;
// The closures' work a bounded explanation may take, in rules looked at:
// one per id of the problem, and a floor. A visit costs about 150
// instructions on the mined inputs, where the verdict takes about 1,300 an
// id, so the closures add at most about a tenth of the verdict's time.
constexpr std::size_t kWorkPerId = 1;
constexpr std::size_t kWorkFloor = std::size_t{1} << 18;

std::string dependency_text(const Input& input, std::size_t origin) {
  return shown_dependency(input.dependency_line(origin));
}

// Everything the sections share.
class Writer {
 public:
  Writer(std::ostream& out, const ExplainedInput& explained,
         std::size_t room_after)
      : lines_(&out),
        input_(explained.input),
        problem_(explained.problem),
        explanation_(explained.explanation),
        closures_(explained.closures),
        notes_(explained.notes),
        all_(explained.level == ExplainLevel::kAll),
        names_(problem_),
        tracer_(problem_, closures_),
        step_closures_(problem_, closures_),
        limit_(all_ ? SIZE_MAX : bounded_size(input_.bytes().size())),
        work_limit_(closures_.visits() + kWorkFloor +
                    kWorkPerId * (problem_.dependencies.id_count() +
                                  problem_.schemas.id_count())),
        room_after_(room_after),
        reserved_(kClosingRoom + room_after) {}

  // Writes the explanation; returns its bytes.
  std::size_t write();

 private:
  // Whether a block of bytes still fits a bounded explanation, beside the
  // room kept for what must follow.
  bool fits(std::size_t bytes) const {
    return all_ || lines_.bytes() + bytes + reserved_ <= limit_;
  }

  // Whether the closures of a bounded explanation have cost less than the
  // work it may take, so that the explanation stays within a small
  // multiple of the verdict's time on every shape.
  bool within_work() const { return all_ || work_done() <= work_limit_; }
  std::size_t work_done() const {
    return closures_.visits() + (name_rows_ ? name_rows_->visits() : 0);
  }

  std::string schema_reference(std::uint32_t schema) const;
  std::string dependency_reference(std::uint32_t dependency) const;
  void write_header();
  void write_summary();
  std::size_t least_bytes(IdSpan ids) const;
  std::size_t least_bytes(const LostTrace& trace) const;
  bool write_lost_in_full(Lines& block, std::size_t k);
  void write_rows(Lines& block, IdSpan grown);
  bool write_rows_or_why_not(Lines& block, const LostDependency& lost);
  void add_header(Lines& block, std::uint32_t dependency, bool lost);
  void write_lost();
  void write_repair();
  void write_notes(const std::vector<NoteText>& texts);
  std::string step_text(const Derivations::Step& step);
  const std::string& shown_step_text(const Derivations::Step& step);
  void write_derivations();

  Lines lines_;                     // growing: what is written
  const Input& input_;              // fixed
  const Problem& problem_;          // fixed
  const Explanation& explanation_;  // fixed
  ClosureCache& closures_;          // growing: closures kept
  const InputNotes& notes_;         // fixed
  const bool all_;                  // fixed: --explain=all
  const IdNames names_;             // fixed
  Tracer tracer_;                   // scratch
  StepClosures step_closures_;      // scratch
  // Where names repeat on a dependency side: the rows that the names can
  // show, made when first needed.
  std::optional<NameRows> name_rows_;  // growing
  // Without --explain=all, each distinct step's text once made: the first
  // derivations share most of their steps (on the 4-name ladder of 1,000
  // levels their closures took half the explanation's instructions).
  std::vector<std::string> step_texts_;  // growing
  const std::size_t limit_;       // fixed: bytes of a bounded explanation
  const std::size_t work_limit_;  // fixed: the closures' visits
  const std::size_t room_after_;  // fixed: for a section that follows
  // Room kept for what must follow: the closing lines, the section after,
  // and the notes while the sections before them are written.
  std::size_t reserved_;
  // Per grown set, the lost dependency it was first shown for, or
  // kNotKept.
  std::vector<std::uint32_t> grown_shown_;  // growing
  // Per column of the rows, whether its name is quoted: found at the
  // first table.
  std::vector<bool> column_quoted_;  // growing
  bool cut_ = false;                 // growing: something left out
};

std::string Writer::schema_reference(std::uint32_t schema) const {
  const std::size_t origin = problem_.schema_origin[schema];
  std::string text = "line " + number(Input::schema_line_number(origin));
  std::string names;
  append_line_names(names, input_.schema_line(origin));
  if (display_width(names) <= kShortSchema) text += " (" + names + ")";
  return text;
}

std::string Writer::dependency_reference(std::uint32_t dependency) const {
  return tiskorumo::dependency_reference(
      input_, problem_.dependency_origin[dependency]);
}

// "  X->Y (line N) is lost." where that fits the width; otherwise the line
// alone, and the dependency's text wrapped below it.
void Writer::add_header(Lines& block, std::uint32_t dependency, bool lost) {
  const std::string reference = dependency_reference(dependency);
  const std::string header =
      "  " + reference + (lost ? " is lost." : " is preserved:");
  if (!reference.starts_with("line ") && display_width(header) <= kWidth) {
    block.add(header);
    return;
  }
  const std::size_t origin = problem_.dependency_origin[dependency];
  block.add("  The dependency on line " +
            number(input_.dependency_line_number(origin)) +
            (lost ? " is lost:" : " is preserved:"));
  add_wrapped(block, dependency_text(input_, origin), "    ", "    ");
}

void Writer::write_header() {
  lines_.add("");
  lines_.add("Explanation");
  lines_.add("");
  if (notes_.any_quoted) {
    add_wrapped(lines_,
                "Names are shown as written, or between double quotes when "
                "they are empty, hold a blank, a comma, an arrow, a quote, a "
                "backslash or a control byte, or read as (none), which stands "
                "for no names; within the quotes a backslash comes before a "
                "quote or a backslash, and \\t, \\r or \\xNN stand for "
                "control bytes.",
                "", "");
    lines_.add("");
  }
}

void Writer::write_summary() {
  std::size_t held = 0;
  for (std::uint32_t holder : explanation_.holding_schema) {
    held += holder != kNoSchema;
  }
  const std::size_t trivial =
      input_.dependency_count() - problem_.dependencies.size();
  std::vector<std::string> parts;
  auto part = [&parts](std::size_t count, const char* one, const char* many) {
    if (count > 0) {
      parts.push_back(number(count) + " " + (count == 1 ? one : many));
    }
  };
  part(trivial, "has its right side within its left side",
       "have their right sides within their left sides");
  part(held, "lies within a single sub-schema",
       "lie within a single sub-schema");
  part(explanation_.derived, "is preserved across sub-schemas",
       "are preserved across sub-schemas");
  part(explanation_.lost.size(), "is lost", "are lost");
  std::string text = "In all: " + counted(input_.dependency_count(),
                                          "dependency", "dependencies");
  for (std::size_t k = 0; k < parts.size(); ++k) {
    text += (k == 0 ? "; " : k + 1 == parts.size() ? " and " : ", ") + parts[k];
  }
  add_wrapped(lines_, text + ".", "", "");
  lines_.add("");
}

// The two rows of a lost dependency over every name of the input: as a
// table where it fits the width, in words otherwise.
void Writer::write_rows(Lines& block, IdSpan grown) {
  const std::span<const std::string_view> names = row_columns(notes_);
  if (column_quoted_.empty()) {
    column_quoted_.reserve(names.size());
    for (std::string_view name : names) {
      column_quoted_.push_back(needs_quotes(name));
    }
  }
  std::vector<bool> ones;
  second_row(problem_, grown, names, ones);
  const std::string label = "      ";
  // Every column takes 3 at least; past the width, the rest do not matter.
  std::size_t width = label.size() + 5;
  for (std::size_t c = 0; c < names.size() && width <= kWidth; ++c) {
    width += 2 + display_width(shown_name(names[c]));
  }
  if (width <= kWidth) {
    std::string head = label + "     ";
    std::string row1 = label + "row 1";
    std::string row2 = label + "row 2";
    for (std::size_t c = 0; c < names.size(); ++c) {
      const std::string shown = shown_name(names[c]);
      const std::size_t pad = display_width(shown) - 1;
      head += "  ";
      head += shown;
      row1 += "  0";
      row1.append(pad, ' ');
      row2 += ones[c] ? "  1" : "  0";
      row2.append(pad, ' ');
    }
    for (std::string* row : {&head, &row1, &row2}) {
      while (!row->empty() && row->back() == ' ') row->pop_back();
      block.add(*row);
    }
    return;
  }
  std::string others;
  for (std::size_t c = 0; c < names.size(); ++c) {
    if (!ones[c]) continue;
    if (!others.empty()) others += ',';
    if (column_quoted_[c]) {
      append_name(others, names[c]);
    } else {
      others += names[c];
    }
  }
  add_wrapped(block,
              "Row 1 is 0 in every column. Row 2 equals row 1 exactly on Z "
              "and is 1 on each of the other names: " +
                  others + ".",
              "      ", "      ");
}

// At least the bytes of names_.text(ids): the names as written and the
// commas.
std::size_t Writer::least_bytes(IdSpan ids) const {
  if (ids.empty()) return kNoneMarker.size();
  std::size_t bytes = ids.size() - 1;
  for (AttributeId id : ids) bytes += problem_.name_of_id[id].size();
  return bytes;
}

// At least the bytes of a lost dependency's trace as written: the closure
// of X, the last Z, and each look's line, "    pass P, line N (R): Z and R
// share S, whose closure holds C of R; adds A.", with R counted only where
// it shows as written; wrapping only adds to them.
std::size_t Writer::least_bytes(const LostTrace& trace) const {
  auto digits = [](std::size_t n) {
    std::size_t count = 1;
    for (; n >= 10; n /= 10) ++count;
    return count;
  };
  std::size_t bytes =
      least_bytes(trace.left_closure) + least_bytes(trace.grown);
  for (const TraceLook& look : trace.looks) {
    const std::size_t origin = problem_.schema_origin[look.schema];
    const std::string_view line = input_.schema_line(origin);
    bytes += 69 + digits(look.pass) +
             digits(Input::schema_line_number(origin)) +
             least_bytes(look.start) + least_bytes(look.closure_in_schema) +
             least_bytes(look.adds);
    if (line.size() <= kShortSchema && shown_as_written(line)) {
      bytes += line.size() + 3;
    }
  }
  return bytes;
}

bool Writer::write_lost_in_full(Lines& block, std::size_t k) {
  const LostDependency& lost = explanation_.lost[k];
  const std::uint32_t dep = lost.dependency;
  const std::size_t origin = problem_.dependency_origin[dep];
  const IdSpan left = problem_.dependencies.left(dep);
  const IdSpan right = problem_.dependencies.right(dep);
  // Every id shown takes two bytes at least, a name and a comma: what
  // cannot fit is not written out first.
  const std::size_t room = all_ ? SIZE_MAX
                                : (limit_ > lines_.bytes() + reserved_
                                       ? limit_ - lines_.bytes() - reserved_
                                       : 0) /
                                      2;
  if (!all_ && input_.dependency_line(origin).size() + 2 * left.size() +
                       right.size() + lost.missing.size() +
                       notes_.names.size() >
                   room) {
    return false;
  }
  const LostTrace trace =
      tracer_.trace(dep, room, all_ ? SIZE_MAX : work_limit_);
  if (!trace.complete ||
      (!all_ && trace.left_closure.size() + 2 * trace.grown.size() +
                        input_.dependency_line(origin).size() +
                        notes_.names.size() >
                    room)) {
    return false;
  }
  // Past the room, the block can only be dropped: it stops there, unless
  // the rows for repeated names, whose work bounds what follows, are due;
  // and it is not begun where the trace's least text cannot fit.
  const bool stop_early = !all_ && !names_.has_copies();
  if (stop_early && !fits(least_bytes(trace))) return false;
  add_header(block, dep, true);
  const std::string left_text = names_.text(left);
  add_wrapped(block,
              "Under all the dependencies the closure of " + left_text +
                  " is " + names_.text(trace.left_closure) + ", which holds " +
                  names_.text(right) +
                  ": the dependency follows from them, and it is the "
                  "decomposition that loses it.",
              "    ", "    ");
  add_wrapped(block, "Z starts as " + left_text + ".", "    ", "    ");
  for (const TraceLook& look : trace.looks) {
    add_wrapped(block,
                "pass " + number(look.pass) + ", " +
                    schema_reference(look.schema) + ": Z and R share " +
                    names_.text(look.start) + ", whose closure holds " +
                    names_.text(look.closure_in_schema) + " of R; adds " +
                    names_.text(look.adds) + ".",
                "    ", "      ");
    if (stop_early && !fits(block.bytes())) return false;
  }
  add_wrapped(block,
              "Pass " + number(trace.passes) +
                  " adds nothing: Z = " + names_.text(trace.grown) +
                  ", which lacks " + names_.text(lost.missing) + ".",
              "    ", "    ");
  if (stop_early && !fits(block.bytes())) return false;
  return write_rows_or_why_not(block, lost);
}

// The two rows that prove lost, or why there are none. Where names repeat
// on a dependency side, the rows agree on the names that the test reaches
// with each name counted once, and exist only where it is lost so too.
bool Writer::write_rows_or_why_not(Lines& block, const LostDependency& lost) {
  const IdSpan grown = explanation_.grown_sets[lost.grown];
  const IdSpan right = problem_.dependencies.right(lost.dependency);
  NameRows::Rows rows{NameRows::Answer::kGrown, {}};
  if (names_.has_copies()) {
    if (!name_rows_) name_rows_.emplace(problem_);
    const std::size_t spent = work_done();
    rows = name_rows_->rows(
        lost.grown, grown, right,
        all_ ? SIZE_MAX
             : name_rows_->visits() +
                   (work_limit_ > spent ? work_limit_ - spent : 0));
    if (rows.answer == NameRows::Answer::kNone) {
      add_wrapped(block,
                  "Two rows of values cannot show this: a dependency side "
                  "repeats a name, and the test counts every copy of a name "
                  "as a name of its own; with each name counted once, this "
                  "dependency is preserved.",
                  "    ", "    ");
      return true;
    }
    if (rows.answer == NameRows::Answer::kUndecided) {
      add_wrapped(block,
                  "A dependency side repeats a name, and the test counts "
                  "every copy of a name as a name of its own; whether two "
                  "rows of values can show this was not decided within the "
                  "explanation's bounds.",
                  "    ", "    ");
      return true;
    }
  }
  std::uint32_t& shown = grown_shown_[lost.grown];
  if (shown != kNotKept) {
    add_wrapped(block,
                "Z is the set shown for " + dependency_reference(shown) +
                    ": the same two rows prove this one lost.",
                "    ", "    ");
    return true;
  }
  if (rows.answer == NameRows::Answer::kFurther) {
    IdList lacking;
    for (AttributeId id : right) {
      const bool copy =
          id > 0 && problem_.name_of_id[id] == problem_.name_of_id[id - 1];
      if (!copy &&
          !std::binary_search(rows.agreed.begin(), rows.agreed.end(), id)) {
        lacking.push_back(id);
      }
    }
    add_wrapped(block,
                "Counted once each, the names of Z grow to " +
                    names_.text(rows.agreed) + ", which still lacks " +
                    names_.text(lacking) + ".",
                "    ", "    ");
    block.add("    Two rows that agree exactly on these names:");
  } else {
    block.add("    Two rows that agree exactly on Z:");
  }
  write_rows(block, rows.answer == NameRows::Answer::kFurther
                        ? IdSpan(rows.agreed)
                        : grown);
  add_wrapped(
      block,
      "Projected onto each sub-schema, the two rows satisfy every "
      "dependency that follows from the given ones and lies within "
      "that sub-schema, yet they break " +
          dependency_text(input_, problem_.dependency_origin[lost.dependency]) +
          ".",
      "    ", "    ");
  shown = lost.dependency;
  return true;
}

void Writer::write_lost() {
  const std::vector<LostDependency>& lost = explanation_.lost;
  if (lost.empty()) return;
  lines_.add("Lost dependencies");
  lines_.add("");
  add_wrapped(lines_,
              "For a dependency X->Y, the test grows a set Z from X: in each "
              "pass, every sub-schema R adds the names of R that the closure "
              "of what Z and R share holds, until a pass adds nothing. The "
              "dependency is lost when Z then lacks part of Y. Each closure "
              "is taken under all the dependencies; only the looks that add "
              "something are shown.",
              "", "");
  lines_.add("");
  grown_shown_.assign(explanation_.grown_sets.size(), kNotKept);
  std::size_t k = 0;
  for (; k < lost.size() && lost[k].grown != kNotKept && within_work(); ++k) {
    Lines block;
    if (!write_lost_in_full(block, k) || !fits(block.bytes() + 2)) break;
    lines_.add_all(block);
    lines_.add("");
  }
  if (k == lost.size()) return;
  // The others by line, while they fit.
  lines_.add(counted(lost.size() - k, "further lost dependency, by line:",
                     "further lost dependencies, by line:"));
  std::size_t listed = k;
  for (; listed < lost.size(); ++listed) {
    const std::size_t origin =
        problem_.dependency_origin[lost[listed].dependency];
    if (!fits(2 * input_.dependency_line(origin).size())) break;
    Lines block;
    add_wrapped(block,
                number(input_.dependency_line_number(origin)) + ": " +
                    dependency_text(input_, origin),
                "  ", "      ");
    if (!fits(block.bytes())) break;
    lines_.add_all(block);
  }
  if (listed < lost.size()) {
    lines_.add("  and " + counted(lost.size() - listed, "more", "more"));
  }
  lines_.add("");
  cut_ = true;
}

void Writer::write_repair() {
  const Repair& repair = explanation_.repair;
  if (repair.schemas.size() == 0) return;
  add_wrapped(lines_,
              repair.checked
                  ? "Repair: with these sub-schemas added, the decomposition "
                    "is dependency-preserving. Each holds the left side of a "
                    "lost dependency and what its grown set Z lacks; each "
                    "lost dependency was decided again with its sub-schema "
                    "added, and found preserved (the others stay preserved "
                    "when sub-schemas are added):"
                  : "Repair: these sub-schemas were meant to make the "
                    "decomposition dependency-preserving, but deciding the "
                    "lost dependencies again did not confirm it:",
              "", "");
  // A sub-schema that cannot fit is not written out first; columns line
  // up while the sub-schemas are short.
  std::vector<std::string> schemas;
  std::vector<std::size_t> widths;
  std::size_t widest = 0;
  for (std::size_t k = 0; k < repair.schemas.size(); ++k) {
    if (!fits(2 * repair.schemas[k].size())) break;
    schemas.push_back(names_.text(repair.schemas[k]));
    widths.push_back(display_width(schemas.back()));
    widest = std::max(widest, widths.back());
  }
  if (widest > kShortSchema) widest = 0;
  std::size_t k = 0;
  std::vector<std::string> repaired;
  for (; k < schemas.size(); ++k) {
    repaired.clear();
    for (std::uint32_t l : repair.repairs[k]) {
      repaired.push_back(dependency_reference(explanation_.lost[l].dependency));
    }
    const std::size_t pad = widest > widths[k] ? widest - widths[k] : 0;
    Lines block;
    add_wrapped(
        block,
        schemas[k] + std::string(pad, ' ') + "   for " + listed(repaired) + ".",
        "  ", "      ");
    if (!fits(block.bytes())) break;
    lines_.add_all(block);
  }
  if (k < repair.schemas.size()) {
    lines_.add("  and " +
               counted(repair.schemas.size() - k, "more sub-schema",
                       "more sub-schemas") +
               ", too long to show here");
    cut_ = true;
  }
  lines_.add("");
}

void Writer::write_notes(const std::vector<NoteText>& texts) {
  if (texts.empty()) return;
  lines_.add("Notes on the input:");
  for (const NoteText& note : texts) {
    add_wrapped(lines_, note.text, "  - ", "    ");
  }
  lines_.add("");
}

const std::string& Writer::shown_step_text(const Derivations::Step& step) {
  if (step.distinct >= step_texts_.size()) {
    step_texts_.resize(step.distinct + 1);
  }
  std::string& text = step_texts_[step.distinct];
  if (text.empty()) text = step_text(step);
  return text;
}

std::string Writer::step_text(const Derivations::Step& step) {
  std::string text = names_.text(step.from) + " -> " + names_.text(step.adds);
  if (step.kind == StepKind::kSubSchema) {
    text += "  in " + schema_reference(step.index) + ": the closure of " +
            names_.text(step.from) + " holds " +
            names_.text(step_closures_.of(step)) + " of it";
    return text;
  }
  text += "  by " + dependency_reference(step.index);
  const std::uint32_t holder = explanation_.holding_schema[step.index];
  if (holder != kNoSchema) {
    text += ", within " + schema_reference(holder);
  } else {
    text += ", preserved above";
  }
  return text;
}

void Writer::write_derivations() {
  const Derivations& derivations = explanation_.derivations;
  if (explanation_.derived == 0) return;
  lines_.add("Preserved across sub-schemas");
  lines_.add("");
  add_wrapped(lines_,
              "How each dependency that lies in no single sub-schema is "
              "preserved: its left side grows step by step, each step from "
              "names the set holds already. A step \"X -> Y in R\" adds names "
              "Y of the sub-schema R that the closure of X holds, and shows "
              "what that closure holds of R; a step \"X -> Y by D\" uses a "
              "dependency D known to be preserved: within a sub-schema, or "
              "shown so above." +
                  std::string(all_ ? " A step is written out once, with its "
                                     "number (s1, s2, ...); later it is named "
                                     "by that number."
                                   : ""),
              "", "");
  lines_.add("");
  std::vector<bool> written(all_ ? derivations.distinct_steps() : 0, false);
  std::size_t k = 0;
  for (; k < derivations.size() && within_work(); ++k) {
    const std::vector<Derivations::Step> steps = derivations.steps(k);
    // What each step writes at least, its words and its names (a step in a
    // sub-schema shows its start twice more, and what it adds once more in
    // the closure): a derivation that cannot fit is not written out first.
    if (!all_) {
      auto bytes = [this](IdSpan ids) {
        std::size_t sum = 0;
        for (AttributeId id : ids) sum += problem_.name_of_id[id].size() + 1;
        return sum;
      };
      std::size_t least = 0;
      for (const Derivations::Step& step : steps) {
        least += step.kind == StepKind::kSubSchema
                     ? 48 + 3 * bytes(step.from) + 2 * bytes(step.adds)
                     : 24 + bytes(step.from) + bytes(step.adds);
      }
      if (!fits(least)) break;
    }
    Lines block;
    const std::uint32_t dep = derivations.dependency(k);
    add_header(block, dep, false);
    step_closures_.begin(dep);
    std::size_t step_number = 0;
    for (const Derivations::Step& step : steps) {
      std::string first = "    " + number(++step_number) + ". ";
      if (all_) {
        first += "(s" + number(step.distinct + 1) + ") ";
        if (written[step.distinct]) {
          block.add(first + "as above");
          continue;
        }
        written[step.distinct] = true;
      }
      add_wrapped(block, all_ ? step_text(step) : shown_step_text(step), first,
                  "         ");
      if (!fits(block.bytes()) || !within_work()) break;
    }
    if (!fits(block.bytes() + 2) || !within_work()) break;
    lines_.add_all(block);
    lines_.add("");
  }
  const std::size_t rest = explanation_.derived - k;
  if (rest > 0) {
    add_wrapped(
        lines_,
        counted(rest, "further dependency is", "further dependencies are") +
            " preserved across sub-schemas.",
        "", "");
    lines_.add("");
    cut_ = true;
  }
}

std::size_t Writer::write() {
  write_header();
  write_summary();
  const std::vector<NoteText> notes = note_texts(notes_, input_, all_);
  for (const NoteText& note : notes) reserved_ += note.text.size() + 16;
  write_lost();
  write_repair();
  reserved_ = kClosingRoom + room_after_;
  write_notes(notes);
  write_derivations();
  if (cut_) {
    add_wrapped(lines_,
                "--explain=all explains every dependency in full, each "
                "distinct fact once.",
                "", "");
    lines_.add("");
  }
  return lines_.bytes();
}

}  // namespace

ExplainLimits limits_for(ExplainLevel level, std::size_t input_bytes) {
  if (level == ExplainLevel::kAll) return ExplainLimits::all();
  ExplainLimits limits;
  limits.text_bytes = bounded_size(input_bytes);
  return limits;
}

std::size_t bounded_size(std::size_t input_bytes) {
  return (std::size_t{256} << 10) + 2 * input_bytes;
}

std::size_t write_explanation(std::ostream& out,
                              const ExplainedInput& explained,
                              std::size_t room_after) {
  return Writer(out, explained, room_after).write();
}

}  // namespace tiskorumo
