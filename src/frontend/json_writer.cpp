#include "frontend/json_writer.h"

#include <rapidjson/writer.h>

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/line_names.h"
#include "analysis/lost_trace.h"
#include "analysis/step_closures.h"
#include "frontend/json_names.h"
#include "frontend/lost_rows.h"
#include "frontend/name_display.h"
#include "frontend/tableau_values.h"

namespace tiskorumo {

namespace {

constexpr char kVersion[] = TISKORUMO_VERSION;
// The document's own version, raised when a field changes its meaning.
constexpr unsigned kFormat = 1;

// RapidJSON's output stream over the report's stream, handing it the text
// a block at a time.
class BlockStream {
 public:
  using Ch = char;

  explicit BlockStream(std::ostream& out) : out_(out) {}
  BlockStream(const BlockStream&) = delete;
  BlockStream& operator=(const BlockStream&) = delete;
  ~BlockStream() { Flush(); }

  void Put(char c) {
    if (size_ == kBlock) Flush();
    block_[size_++] = c;
  }
  void Flush() {
    out_.write(block_, static_cast<std::streamsize>(size_));
    out_.flush();
    size_ = 0;
  }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::ostream& out_;     // fixed
  std::size_t size_ = 0;  // growing, then emptied by Flush
  char block_[kBlock];    // scratch
};

// The writer's stack of open arrays and objects from the C library's heap,
// where memory that runs out throws as every other allocation of the run
// does, rather than handing the writer a null pointer.
class ThrowingAllocator {
 public:
  void* Malloc(std::size_t size) {
    if (size == 0) return nullptr;
    return checked(std::malloc(size));
  }
  void* Realloc(void* original, std::size_t, std::size_t size) {
    if (size == 0) {
      std::free(original);
      return nullptr;
    }
    return checked(std::realloc(original, size));
  }
  static void Free(void* block) { std::free(block); }

 private:
  static void* checked(void* block) {
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
};

using JsonWriter = rapidjson::Writer<BlockStream, rapidjson::UTF8<>,
                                     rapidjson::UTF8<>, ThrowingAllocator>;

std::string_view note_kind(NoteKind kind) {
  switch (kind) {
    case NoteKind::kBlankEdged:
      return "blank_edged";
    case NoteKind::kUnheld:
      return "unheld";
    case NoteKind::kArrowInSchema:
      return "arrow_in_schema";
    case NoteKind::kLinesAfter:
      return "lines_after";
    case NoteKind::kEmptyInput:
      return "empty_input";
    case NoteKind::kNoDependencyBlock:
      return "no_dependency_block";
    case NoteKind::kNoDependencies:
      return "no_dependencies";
  }
  return "";
}

// A chase symbol as the text writes it: a, or b and the row it began in.
std::string symbol(std::uint32_t code) {
  std::string text(code == kDistinguished ? "a" : "b");
  if (code != kDistinguished) text += std::to_string(code + 1);
  return text;
}

class Document {
 public:
  Document(std::ostream& out, const Input& input, const Problem& problem,
           const Explanation& explanation, ClosureCache& closures,
           const InputNotes& notes, bool all, const ChaseFacts* chase)
      : stream_(out),
        json_(stream_),
        input_(input),
        problem_(problem),
        explanation_(explanation),
        closures_(closures),
        notes_(notes),
        all_(all),
        chase_(chase),
        encoding_(name_encoding(input)) {}

  void write();

 private:
  void key(std::string_view text) {
    json_.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  }
  void string(std::string_view text) {
    const std::string_view utf8 = encoding_ == NameEncoding::kUtf8
                                      ? text
                                      : as_utf8(text, encoding_, scratch_);
    // RapidJSON counts a string's bytes in 32 bits.
    assert(utf8.size() <= UINT32_MAX);
    json_.String(utf8.data(), static_cast<rapidjson::SizeType>(utf8.size()));
  }
  void number(std::size_t n) { json_.Uint64(n); }
  void member(std::string_view name, std::size_t n) {
    key(name);
    number(n);
  }
  // The names of a line or a side, cut at its commas.
  void names_of_text(std::string_view text) {
    json_.StartArray();
    for (std::string_view name : CommaSeparated(text)) string(name);
    json_.EndArray();
  }
  void names_of_ids(IdSpan ids) {
    json_.StartArray();
    for (AttributeId id : ids) string(problem_.name_of_id[id]);
    json_.EndArray();
  }
  std::size_t schema_index(std::uint32_t schema) const {
    return problem_.schema_origin[schema];
  }
  std::size_t dependency_line(std::uint32_t dependency) const {
    return input_.dependency_line_number(
        problem_.dependency_origin[dependency]);
  }

  void write_schemas();
  void write_dependencies();
  void write_lost();
  void write_trace(std::uint32_t dependency);
  void write_repair();
  void write_notes();
  void write_lossless();
  void write_derivation_steps();
  void write_derivations();

  BlockStream stream_;              // growing: the text
  JsonWriter json_;                 // growing: where it stands
  const Input& input_;              // fixed
  const Problem& problem_;          // fixed
  const Explanation& explanation_;  // fixed
  ClosureCache& closures_;          // growing: closures kept
  const InputNotes& notes_;         // fixed
  const bool all_;                  // fixed: --explain=all
  const ChaseFacts* chase_;         // fixed: null without --lossless
  const NameEncoding encoding_;     // fixed
  std::string scratch_;             // scratch: a converted name
  std::optional<Tracer> tracer_;    // scratch: made when first used
};

void Document::write_schemas() {
  key("schemas");
  json_.StartArray();
  for (std::size_t i = 0; i < input_.schema_count(); ++i) {
    json_.StartObject();
    member("line", Input::schema_line_number(i));
    key("names");
    names_of_text(input_.schema_line(i));
    json_.EndObject();
  }
  json_.EndArray();
}

void Document::write_dependencies() {
  key("dependencies");
  json_.StartArray();
  // The problem's dependencies, its lost ones and its derivations are all
  // in input order: each is met by walking along.
  std::uint32_t open = 0;
  std::size_t lost = 0;
  std::size_t derivation = 0;
  const Derivations& derivations = explanation_.derivations;
  for (std::size_t j = 0; j < input_.dependency_count(); ++j) {
    const DependencyText text = split_dependency(input_.dependency_line(j));
    json_.StartObject();
    member("line", input_.dependency_line_number(j));
    key("left");
    names_of_text(text.left);
    key("right");
    names_of_text(text.right);
    key("status");
    if (open == problem_.dependencies.size() ||
        problem_.dependency_origin[open] != j) {
      // Its right side lies within its left side.
      string("preserved");
      key("trivial");
      json_.Bool(true);
    } else if (const std::uint32_t holder = explanation_.holding_schema[open];
               holder != kNoSchema) {
      string("within");
      member("schema", schema_index(holder));
    } else if (lost < explanation_.lost.size() &&
               explanation_.lost[lost].dependency == open) {
      string("lost");
      member("lost", lost++);
    } else {
      string("preserved");
      if (derivation < derivations.size() &&
          derivations.dependency(derivation) == open) {
        member("derivation", derivation++);
      }
    }
    if (open < problem_.dependencies.size() &&
        problem_.dependency_origin[open] == j) {
      ++open;
    }
    json_.EndObject();
  }
  json_.EndArray();
}

void Document::write_trace(std::uint32_t dependency) {
  if (!tracer_) tracer_.emplace(problem_, closures_);
  const LostTrace trace = tracer_->trace(dependency, SIZE_MAX);
  assert(trace.complete);
  key("trace");
  json_.StartObject();
  key("left_closure");
  names_of_ids(trace.left_closure);
  key("looks");
  json_.StartArray();
  for (const TraceLook& look : trace.looks) {
    json_.StartObject();
    member("pass", look.pass);
    member("schema", schema_index(look.schema));
    key("start");
    names_of_ids(look.start);
    key("closure");
    names_of_ids(look.closure_in_schema);
    key("adds");
    names_of_ids(look.adds);
    json_.EndObject();
  }
  json_.EndArray();
  member("passes", trace.passes);
  json_.EndObject();
}

void Document::write_lost() {
  const std::vector<std::string_view> columns = row_columns(notes_);
  key("columns");
  json_.StartArray();
  for (std::string_view name : columns) string(name);
  json_.EndArray();
  // Where names repeat the test counts every copy, which rows of values
  // cannot show.
  const bool rows = !IdNames(problem_).has_copies();
  std::vector<bool> ones;
  key("lost");
  json_.StartArray();
  for (const LostDependency& lost : explanation_.lost) {
    assert(lost.grown != kNotKept);
    json_.StartObject();
    member("dependency", problem_.dependency_origin[lost.dependency]);
    member("line", dependency_line(lost.dependency));
    member("grown", lost.grown);
    key("missing");
    names_of_ids(lost.missing);
    key("rows");
    json_.StartArray();
    if (rows) {
      second_row(problem_, explanation_.grown_sets[lost.grown], columns, ones);
      json_.StartArray();
      for (std::size_t c = 0; c < columns.size(); ++c) number(0);
      json_.EndArray();
      json_.StartArray();
      for (const bool one : ones) number(one ? 1 : 0);
      json_.EndArray();
    }
    json_.EndArray();
    if (all_) write_trace(lost.dependency);
    json_.EndObject();
  }
  json_.EndArray();
  key("grown_sets");
  json_.StartArray();
  for (std::size_t k = 0; k < explanation_.grown_sets.size(); ++k) {
    names_of_ids(explanation_.grown_sets[k]);
  }
  json_.EndArray();
}

void Document::write_repair() {
  const Repair& repair = explanation_.repair;
  key("repair");
  json_.StartArray();
  for (std::size_t k = 0; k < repair.schemas.size(); ++k) {
    json_.StartObject();
    key("names");
    names_of_ids(repair.schemas[k]);
    key("lines");
    json_.StartArray();
    for (std::uint32_t l : repair.repairs[k]) {
      number(dependency_line(explanation_.lost[l].dependency));
    }
    json_.EndArray();
    key("lost");
    json_.StartArray();
    for (std::uint32_t l : repair.repairs[k]) number(l);
    json_.EndArray();
    json_.EndObject();
  }
  json_.EndArray();
  key("repair_checked");
  json_.Bool(repair.schemas.size() == 0 || repair.checked);
}

void Document::write_notes() {
  key("notes");
  json_.StartArray();
  for (const NoteText& note : note_texts(notes_, input_)) {
    json_.StartObject();
    key("kind");
    string(note_kind(note.kind));
    key("lines");
    json_.StartArray();
    const std::vector<NamedLine>* named = nullptr;
    switch (note.kind) {
      case NoteKind::kBlankEdged:
        named = &notes_.blank_edged;
        break;
      case NoteKind::kUnheld:
        named = &notes_.unheld;
        break;
      case NoteKind::kArrowInSchema:
        for (std::size_t line : notes_.arrow_lines) number(line);
        break;
      case NoteKind::kLinesAfter:
        number(notes_.first_after);
        break;
      default:
        break;
    }
    if (named != nullptr) {
      for (const NamedLine& name : *named) number(name.line);
    }
    json_.EndArray();
    if (named != nullptr) {
      key("names");
      json_.StartArray();
      for (const NamedLine& name : *named) string(name.name);
      json_.EndArray();
    }
    if (note.kind == NoteKind::kLinesAfter) {
      member("count", notes_.lines_after.count);
      key("at_least");
      json_.Bool(notes_.lines_after.at_least);
    }
    key("text");
    string(note.text);
    json_.EndObject();
  }
  json_.EndArray();
}

void Document::write_lossless() {
  const LosslessProblem& problem = chase_->problem;
  const LosslessFacts& facts = chase_->facts;
  auto names = [&](IdSpan ids) {
    json_.StartArray();
    for (AttributeId id : ids) string(problem.name_of_id[id]);
    json_.EndArray();
  };
  key("lossless_facts");
  json_.StartObject();
  key("unheld");
  names(facts.unheld);
  if (facts.lossless) {
    member("row", facts.row);
    key("steps");
    json_.StartArray();
    for (const ChaseStep& step : facts.steps) {
      const std::size_t origin = problem.dependency_origin[step.dependency];
      json_.StartObject();
      member("dependency", origin);
      member("line", input_.dependency_line_number(origin));
      key("rows");
      json_.StartArray();
      number(step.rows[0]);
      number(step.rows[1]);
      json_.EndArray();
      key("column");
      string(problem.name_of_id[step.column]);
      key("replaced");
      string(symbol(step.replaced));
      key("kept");
      string(symbol(step.kept));
      json_.EndObject();
    }
    json_.EndArray();
  } else if (facts.unheld.empty() && problem.schemas.size() > 0) {
    key("columns");
    json_.StartArray();
    for (AttributeId c = 0; c < problem.name_count; ++c) {
      string(problem.name_of_id[c]);
    }
    json_.EndArray();
    key("tableau");
    json_.StartArray();
    TableauValues values(problem, facts);
    std::vector<std::uint32_t> row;
    for (std::uint32_t r = 0; r + 1 < facts.row_begin.size(); ++r) {
      values.of_row(r, row);
      json_.StartArray();
      for (std::uint32_t value : row) number(value);
      json_.EndArray();
    }
    json_.EndArray();
  }
  if (facts.has_binary_test) {
    key("binary");
    json_.StartObject();
    key("common");
    names(facts.binary.common);
    key("closure");
    names(facts.binary.closure);
    key("covers");
    if (facts.binary.covers == 0) {
      json_.Null();
    } else {
      number(static_cast<std::size_t>(facts.binary.covers - 1));
    }
    json_.EndObject();
  }
  json_.EndObject();
}

void Document::write_derivation_steps() {
  const Derivations& derivations = explanation_.derivations;
  key("derivation_steps");
  json_.StartArray();
  // Steps are numbered as first added, derivation after derivation: walked
  // in the same order, each new one is the next number.
  std::uint32_t next = 0;
  StepClosures step_closures(problem_, closures_);
  for (std::size_t k = 0; k < derivations.size(); ++k) {
    step_closures.begin(derivations.dependency(k));
    for (const Derivations::Step& step : derivations.steps(k)) {
      if (step.distinct < next) continue;
      assert(step.distinct == next);
      ++next;
      json_.StartObject();
      key("kind");
      if (step.kind == StepKind::kSubSchema) {
        string("schema");
        member("schema", schema_index(step.index));
      } else {
        string("dependency");
        member("dependency", problem_.dependency_origin[step.index]);
      }
      key("from");
      names_of_ids(step.from);
      key("adds");
      names_of_ids(step.adds);
      if (step.kind == StepKind::kSubSchema) {
        key("closure");
        names_of_ids(step_closures.of(step));
      }
      json_.EndObject();
    }
  }
  json_.EndArray();
}

void Document::write_derivations() {
  const Derivations& derivations = explanation_.derivations;
  key("derivations");
  json_.StartArray();
  for (std::size_t k = 0; k < derivations.size(); ++k) {
    json_.StartObject();
    member("dependency", problem_.dependency_origin[derivations.dependency(k)]);
    member("line", dependency_line(derivations.dependency(k)));
    key("steps");
    json_.StartArray();
    for (const Derivations::Step& step : derivations.steps(k)) {
      number(step.distinct);
    }
    json_.EndArray();
    json_.EndObject();
  }
  json_.EndArray();
}

void Document::write() {
  json_.StartObject();
  key("tool");
  string("tiskorumo");
  key("version");
  string(kVersion);
  member("format", kFormat);
  key("name_encoding");
  string(encoding_label(encoding_));
  key("preserving");
  json_.Bool(explanation_.preserved());
  if (chase_ != nullptr) {
    key("lossless");
    json_.Bool(chase_->facts.lossless);
  }
  write_schemas();
  write_dependencies();
  write_lost();
  write_repair();
  write_notes();
  if (chase_ != nullptr) write_lossless();
  if (all_) {
    write_derivation_steps();
    write_derivations();
  }
  json_.EndObject();
  stream_.Put('\n');
}

}  // namespace

ExplainLimits json_limits(bool all) {
  return all ? ExplainLimits::all() : ExplainLimits{SIZE_MAX, 0, SIZE_MAX};
}

void write_json(std::ostream& out, const Input& input, const Problem& problem,
                const Explanation& explanation, ClosureCache& closures,
                const InputNotes& notes, bool all, const ChaseFacts* chase) {
  Document(out, input, problem, explanation, closures, notes, all, chase)
      .write();
}

}  // namespace tiskorumo
