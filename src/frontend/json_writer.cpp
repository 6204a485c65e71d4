#include "frontend/json_writer.h"

#include <rapidjson/writer.h>

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "analysis/explanation/lost_trace.h"
#include "analysis/explanation/step_closures.h"
#include "analysis/lossless/chase_tableau.h"
#include "analysis/model/line_names.h"
#include "frontend/explanation_writer.h"
#include "frontend/json_names.h"
#include "frontend/lost_rows.h"
#include "frontend/name_display.h"

namespace tiskorumo {

namespace {

constexpr char kVersion[] = TISKORUMO_VERSION;
// The document's own version, raised when a field changes its meaning.
constexpr unsigned kFormat = 2;
// What is stated in full unless everything is asked for, as in the text.
constexpr std::size_t kShownSteps = 50;
constexpr std::size_t kShownRows = 50;
// Room the facts keep for what must follow them: the closing fields, and
// with --lossless the chase's facts.
constexpr std::size_t kClosingRoom = std::size_t{4} << 10;
constexpr std::size_t kLosslessRoom = std::size_t{64} << 10;
// The longest string, in bytes of UTF-8, that RapidJSON's writer takes.
constexpr std::size_t kLongestWhole = UINT32_MAX;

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
    handed_ += size_;
    size_ = 0;
  }
  // Bytes put in all, handed over or not.
  std::size_t bytes() const { return handed_ + size_; }

 private:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::ostream& out_;       // fixed
  std::size_t size_ = 0;    // growing, then emptied by Flush
  std::size_t handed_ = 0;  // growing
  char block_[kBlock];      // scratch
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
    case NoteKind::kByteOrderMark:
      return "byte_order_mark";
    case NoteKind::kBlankEdged:
      return "blank_edged";
    case NoteKind::kLookAlike:
      return "look_alike";
    case NoteKind::kUnheld:
      return "unheld";
    case NoteKind::kArrowInSchema:
      return "arrow_in_schema";
    case NoteKind::kLinesAfter:
      return "lines_after";
    case NoteKind::kRestNotRead:
      return "rest_not_read";
    case NoteKind::kEmptyInput:
      return "empty_input";
    case NoteKind::kNoDependencyBlock:
      return "no_dependency_block";
    case NoteKind::kNoDependencies:
      return "no_dependencies";
  }
  return "";
}

// What a list of names takes at most in the document: quotes, a comma,
// and each byte twice, for escapes and for ISO 8859-2 read as UTF-8.
std::size_t names_bytes(const std::vector<std::string_view>& name_of_id,
                        IdSpan ids) {
  std::size_t bytes = 2;
  for (AttributeId id : ids) bytes += 3 + 2 * name_of_id[id].size();
  return bytes;
}

class Document {
 public:
  Document(std::ostream& out, const ExplainedInput& explained,
           const ChaseFacts* chase, const DesignAnswers* design)
      : stream_(out),
        json_(stream_),
        input_(explained.input),
        problem_(explained.problem),
        explanation_(explained.explanation),
        closures_(explained.closures),
        notes_(explained.notes),
        all_(explained.level == ExplainLevel::kAll),
        chase_(chase),
        design_(design),
        encoding_(name_encoding(input_)),
        limit_(all_ ? SIZE_MAX : bounded_size(input_.bytes().size())) {}

  void write();

 private:
  void key(std::string_view text) {
    json_.Key(text.data(), static_cast<rapidjson::SizeType>(text.size()));
  }
  void string(std::string_view text) {
    // RapidJSON counts a string's bytes in 32 bits: one that may be longer
    // as UTF-8 is written here, a byte at a time, after the writer has put
    // what comes before a value.
    const std::size_t most =
        encoding_ == NameEncoding::kUtf8 ? text.size() : 2 * text.size();
    if (most > kLongestWhole) {
      json_.RawValue("\"", 1, rapidjson::kStringType);
      put_json_characters(text, encoding_, [this](char c) { stream_.Put(c); });
      stream_.Put('"');
      return;
    }
    const std::string_view utf8 = encoding_ == NameEncoding::kUtf8
                                      ? text
                                      : as_utf8(text, encoding_, scratch_);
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
  // Whether bytes more facts fit a bounded document, beside the room kept
  // for what follows; a fact that fails is left out and the document is no
  // longer complete.
  bool fits(std::size_t bytes) {
    const bool fit = all_ || stream_.bytes() - facts_start_ + bytes +
                                     promised_ + reserved_ <=
                                 limit_;
    complete_ = complete_ && fit;
    return fit;
  }
  void write_step(const ChaseStep& step);
  void write_tableau();

  void write_schemas();
  void write_dependencies();
  void write_lost();
  void write_trace(std::uint32_t dependency);
  void write_repair();
  void write_notes();
  void write_lossless();
  void write_derivation_steps();
  void write_derivations();
  void write_design();

  BlockStream stream_;              // growing: the text
  JsonWriter json_;                 // growing: where it stands
  const Input& input_;              // fixed
  const Problem& problem_;          // fixed
  const Explanation& explanation_;  // fixed
  ClosureCache& closures_;          // growing: closures kept
  const InputNotes& notes_;         // fixed
  const bool all_;                  // fixed: --explain=all
  const ChaseFacts* chase_;         // fixed: null without --lossless
  const DesignAnswers* design_;     // fixed: null without a design question
  const NameEncoding encoding_;     // fixed
  const std::size_t limit_;         // fixed: bytes of bounded facts
  std::size_t facts_start_ = 0;     // fixed once the facts begin
  std::size_t reserved_ = 0;        // growing, then spent: room kept
  std::size_t promised_ = 0;        // growing, then spent: sets to write
  bool complete_ = true;            // growing: every fact stated so far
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
  const std::vector<std::string_view> columns = row_columns(notes_, problem_);
  key("columns");
  json_.StartArray();
  for (std::string_view name : columns) string(name);
  json_.EndArray();
  // The facts begin here, after the input as read.
  facts_start_ = stream_.bytes();
  reserved_ = kClosingRoom + (chase_ != nullptr ? kLosslessRoom : 0);
  // The notes, which follow, are kept room for: their texts, names and
  // lines.
  for (const NoteText& note : note_texts(notes_, input_, all_)) {
    reserved_ += 2 * note.text.size() + 64;
  }
  auto reserve_names = [this](const std::vector<NamedLine>& named) {
    for (const NamedLine& name : named) reserved_ += 2 * name.name.size() + 24;
  };
  reserve_names(notes_.blank_edged);
  reserve_names(notes_.unheld);
  for (const std::vector<NamedLine>& group : notes_.look_alike) {
    reserve_names(group);
  }
  reserved_ += 24 * notes_.arrow_lines.size();
  // As the text: the first lost dependencies in full, each with its grown
  // set, numbered as first shown; the others by line, while they fit.
  std::vector<std::uint32_t> shown_as(explanation_.grown_sets.size(), kNotKept);
  std::vector<std::uint32_t> shown;
  key("lost");
  json_.StartArray();
  std::size_t k = 0;
  for (; k < explanation_.lost.size(); ++k) {
    const LostDependency& lost = explanation_.lost[k];
    std::size_t bytes = 64 + names_bytes(problem_.name_of_id, lost.missing);
    const bool grown_new =
        lost.grown != kNotKept && shown_as[lost.grown] == kNotKept;
    if (grown_new) {
      bytes +=
          names_bytes(problem_.name_of_id, explanation_.grown_sets[lost.grown]);
    }
    if (lost.grown == kNotKept || !fits(bytes)) break;
    if (grown_new) {
      shown_as[lost.grown] = static_cast<std::uint32_t>(shown.size());
      shown.push_back(lost.grown);
      promised_ +=
          names_bytes(problem_.name_of_id, explanation_.grown_sets[lost.grown]);
    }
    json_.StartObject();
    member("dependency", problem_.dependency_origin[lost.dependency]);
    member("line", dependency_line(lost.dependency));
    member("grown", shown_as[lost.grown]);
    key("missing");
    names_of_ids(lost.missing);
    if (all_) write_trace(lost.dependency);
    json_.EndObject();
  }
  complete_ = complete_ && k == explanation_.lost.size();
  for (; k < explanation_.lost.size() && fits(48); ++k) {
    const LostDependency& lost = explanation_.lost[k];
    json_.StartObject();
    member("dependency", problem_.dependency_origin[lost.dependency]);
    member("line", dependency_line(lost.dependency));
    json_.EndObject();
  }
  json_.EndArray();
  member("lost_count", explanation_.lost.size());
  key("grown_sets");
  json_.StartArray();
  for (std::uint32_t g : shown) names_of_ids(explanation_.grown_sets[g]);
  json_.EndArray();
  promised_ = 0;
}

void Document::write_repair() {
  const Repair& repair = explanation_.repair;
  key("repair");
  json_.StartArray();
  for (std::size_t k = 0; k < repair.schemas.size(); ++k) {
    if (!fits(32 + names_bytes(problem_.name_of_id, repair.schemas[k]) +
              16 * repair.repairs[k].size())) {
      break;
    }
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
  member("repair_count", repair.schemas.size());
  key("repair_checked");
  json_.Bool(repair.schemas.size() == 0 || repair.checked);
}

void Document::write_notes() {
  key("notes");
  json_.StartArray();
  for (const NoteText& note : note_texts(notes_, input_, all_)) {
    json_.StartObject();
    key("kind");
    string(note_kind(note.kind));
    key("lines");
    json_.StartArray();
    const std::vector<NamedLine>* named = nullptr;
    // The names of each group in turn.
    std::vector<NamedLine> look_alike;
    switch (note.kind) {
      case NoteKind::kByteOrderMark:
        number(1);
        break;
      case NoteKind::kLookAlike:
        for (const std::vector<NamedLine>& group : notes_.look_alike) {
          look_alike.insert(look_alike.end(), group.begin(), group.end());
        }
        named = &look_alike;
        break;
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
      case NoteKind::kRestNotRead:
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

void Document::write_step(const ChaseStep& step) {
  const LosslessProblem& problem = chase_->problem;
  const std::size_t origin = problem.dependency_origin[step.dependency];
  json_.StartObject();
  key("kind");
  string(step.every_row ? "every_row" : "two_rows");
  member("dependency", origin);
  member("line", input_.dependency_line_number(origin));
  key("column");
  string(problem.name_of_id[step.column]);
  if (step.every_row) {
    member("row", step.rows[0]);
  } else {
    key("rows");
    json_.StartArray();
    number(step.rows[0]);
    number(step.rows[1]);
    json_.EndArray();
    for (const auto& [name, symbol] :
         {std::pair{"replaced", step.replaced}, std::pair{"kept", step.kept}}) {
      key(name);
      if (symbol == kDistinguished) {
        json_.Null();
      } else {
        number(symbol);
      }
    }
  }
  json_.EndObject();
}

void Document::write_tableau() {
  const LosslessProblem& problem = chase_->problem;
  const LosslessFacts& facts = chase_->facts;
  key("columns");
  json_.StartArray();
  for (AttributeId c = 0; c < problem.name_count; ++c) {
    string(problem.name_of_id[c]);
  }
  json_.EndArray();
  key("tableau");
  json_.StartArray();
  TableauRows rows(problem, facts);
  TableauCells cells;
  // Each shared symbol is named by the lowest row that holds it.
  std::unordered_map<std::uint64_t, std::uint32_t> named;
  std::vector<std::pair<AttributeId, std::uint32_t>> shared;
  std::uint32_t r = 0;
  for (; r < rows.size(); ++r) {
    if (!all_ && r >= kShownRows) break;
    rows.of_row(r, cells);
    if (!fits(16 + 24 * cells.size())) break;
    json_.StartObject();
    key("a");
    json_.StartArray();
    shared.clear();
    for (const auto& [column, cls] : cells) {
      if (cls == 0) {
        number(column);
        continue;
      }
      const std::uint32_t first =
          named.try_emplace((std::uint64_t{column} << 32) | cls, r)
              .first->second;
      if (first != r) shared.emplace_back(column, first);
    }
    json_.EndArray();
    key("shared");
    json_.StartArray();
    for (const auto& [column, first] : shared) {
      json_.StartArray();
      number(column);
      number(first);
      json_.EndArray();
    }
    json_.EndArray();
    json_.EndObject();
  }
  complete_ = complete_ && r == rows.size();
  json_.EndArray();
}

void Document::write_lossless() {
  const LosslessProblem& problem = chase_->problem;
  const LosslessFacts& facts = chase_->facts;
  // What was kept for the chase's facts is theirs now.
  reserved_ -= std::min(reserved_, kLosslessRoom);
  auto names = [&](IdSpan ids) {
    json_.StartArray();
    for (AttributeId id : ids) string(problem.name_of_id[id]);
    json_.EndArray();
  };
  key("lossless_facts");
  json_.StartObject();
  key("unheld");
  json_.StartArray();
  for (AttributeId id : facts.unheld) {
    if (!fits(3 + 2 * problem.name_of_id[id].size())) break;
    string(problem.name_of_id[id]);
  }
  json_.EndArray();
  if (facts.lossless) {
    member("row", facts.row);
    key("steps");
    json_.StartArray();
    std::size_t k = 0;
    for (; k < facts.steps.size(); ++k) {
      if ((!all_ && k >= kShownSteps) || !fits(160)) break;
      write_step(facts.steps[k]);
    }
    complete_ = complete_ && k == facts.steps.size();
    json_.EndArray();
    member("steps_count", facts.steps.size());
  } else if (facts.proof == LossyProof::kClosures) {
    key("proof");
    string("closures");
    key("closures");
    json_.StartArray();
    std::size_t i = 0;
    for (; i < facts.lacking.size(); ++i) {
      if ((!all_ && i >= kShownRows) ||
          !fits(32 + 2 * problem.name_of_id[facts.lacking[i]].size())) {
        break;
      }
      json_.StartObject();
      member("schema", i);
      key("lacks");
      string(problem.name_of_id[facts.lacking[i]]);
      json_.EndObject();
    }
    complete_ = complete_ && i == facts.lacking.size();
    json_.EndArray();
  } else if (facts.proof != LossyProof::kNone) {
    key("proof");
    string("tableau");
    write_tableau();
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

void Document::write_design() {
  const DesignAnswers& design = *design_;
  const Problem& relation = design.relation;
  const DesignRequest& asked = design.request;
  ClosureCache closures(relation);
  auto names = [&](IdSpan ids) {
    json_.StartArray();
    for (AttributeId id : ids) string(relation.name_of_id[id]);
    json_.EndArray();
  };
  auto lines_of = [&](const std::vector<std::uint32_t>& deps) {
    json_.StartArray();
    for (std::uint32_t d : deps) {
      number(input_.dependency_line_number(relation.dependency_origin[d]));
    }
    json_.EndArray();
  };
  auto keys_of = [&](const std::vector<IdList>& keys) {
    json_.StartArray();
    for (const IdList& key : keys) names(key);
    json_.EndArray();
  };
  auto form_object = [&](std::size_t index, IdSpan schema,
                         const SchemaForm& form) {
    json_.StartObject();
    member("schema", index);
    key("form");
    string(form_name(form.form));
    member("work", form.work);
    if (form.form == NormalForm::kBoyceCodd) {
      key("rule");
      string(form.rule == BcnfRule::kFewNames            ? "few_names"
             : form.rule == BcnfRule::kSuperkeyLeftSides ? "superkey_left_sides"
                                                         : "closed_sets");
      if (form.rule == BcnfRule::kSuperkeyLeftSides) {
        member("left_sides", form.left_sides);
      }
      if (form.rule == BcnfRule::kClosedSets) {
        member("closed_sets", form.closed_sets);
      }
    }
    if (form.has_violation) {
      const IdSpan closed = closures.closure(form.left);
      IdList lacks;
      std::set_difference(schema.begin(), schema.end(), closed.begin(),
                          closed.end(), std::back_inserter(lacks));
      key("violation");
      json_.StartObject();
      key("left");
      names(form.left);
      key("right");
      string(relation.name_of_id[form.right]);
      key("closure");
      names(closures.closure(form.left));
      key("lacks");
      names(lacks);
      json_.EndObject();
      if (form.form != NormalForm::kNotDecided) {
        key("keys");
        keys_of(form.keys.keys);
      }
      if (form.form == NormalForm::kFirst) {
        key("part_of");
        names(form.part_of);
      }
      if (form.form == NormalForm::kThird) {
        member("closed_sets", form.third_closed_sets);
      }
    }
    json_.EndObject();
  };
  if (asked.normal_forms) {
    key("normal_forms");
    json_.StartArray();
    for (std::size_t s = 0; s < design.forms.size(); ++s) {
      form_object(s, relation.schemas[s], design.forms[s]);
    }
    json_.EndArray();
  }
  if (asked.keys) {
    const RelationKeys& keys = *design.keys;
    key("keys");
    keys_of(keys.keys.keys);
    key("keys_complete");
    json_.Bool(keys.keys.complete);
    key("keys_more");
    json_.Bool(keys.keys.more);
    member("keys_work", keys.work);
    key("prime");
    names(keys.prime);
  }
  if (asked.cover) {
    const MinimalCover& cover = *design.cover;
    key("cover");
    json_.StartArray();
    for (const CoverEntry& entry : cover.entries) {
      const std::size_t origin = relation.dependency_origin[entry.dependency];
      json_.StartObject();
      key("left");
      names(entry.left);
      key("right");
      string(relation.name_of_id[entry.right]);
      member("line", input_.dependency_line_number(origin));
      member("dependency", origin);
      json_.EndObject();
    }
    json_.EndArray();
    key("cover_dropped");
    json_.StartArray();
    for (const CoverDrop& drop : cover.dropped) {
      const std::size_t origin = relation.dependency_origin[drop.dependency];
      json_.StartObject();
      key("left");
      names(relation.dependencies.left(drop.dependency));
      key("right");
      string(relation.name_of_id[drop.right]);
      member("line", input_.dependency_line_number(origin));
      member("dependency", origin);
      json_.EndObject();
    }
    json_.EndArray();
  }
  if (asked.synthesize) {
    const SynthesisAnswer& synthesis = *design.synthesis;
    auto checks = [&](const DecompositionChecks& c,
                      const std::vector<IdList>& schemas) {
      key("schemas");
      keys_of(schemas);
      key("preserving");
      json_.Bool(c.preserving);
      key("lost");
      lines_of(c.lost);
      key("lossless");
      json_.Bool(c.lossless);
      key("normal_forms");
      json_.StartArray();
      for (std::size_t s = 0; s < c.forms.size(); ++s) {
        form_object(s, schemas[s], c.forms[s]);
      }
      json_.EndArray();
    };
    key("synthesis");
    json_.StartObject();
    key("third_normal_form");
    json_.StartObject();
    checks(synthesis.third_checks, synthesis.third.schemas);
    key("key_added");
    json_.Bool(synthesis.third.key_added);
    json_.EndObject();
    key("boyce_codd");
    json_.StartObject();
    checks(synthesis.boyce_codd_checks, synthesis.boyce_codd.schemas);
    key("complete");
    json_.Bool(synthesis.boyce_codd.complete);
    member("work", synthesis.boyce_codd.work);
    key("splits");
    json_.StartArray();
    for (const BcnfSplit& split : synthesis.boyce_codd.splits) {
      json_.StartObject();
      key("schema");
      names(split.schema);
      key("left");
      names(split.left);
      key("right");
      string(relation.name_of_id[split.right]);
      key("parts");
      json_.StartArray();
      names(split.closed);
      names(split.rest);
      json_.EndArray();
      json_.EndObject();
    }
    json_.EndArray();
    json_.EndObject();
    json_.EndObject();
  }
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
  if (design_ != nullptr) write_design();
  key("complete");
  json_.Bool(complete_);
  json_.EndObject();
  stream_.Put('\n');
}

}  // namespace

ExplainLimits json_limits(bool all) {
  // As the text's, without the derivations, which only --explain=all
  // states.
  ExplainLimits limits;
  limits.full_derivations = 0;
  return all ? ExplainLimits::all() : limits;
}

void write_json(std::ostream& out, const ExplainedInput& explained,
                const ChaseFacts* chase, const DesignAnswers* design) {
  Document(out, explained, chase, design).write();
}

}  // namespace tiskorumo
