#include "frontend/json_writer.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/attribute_sets.h"
#include "chase_inputs.h"
#include "frontend/explanation_writer.h"
#include "frontend/input_reader.h"
#include "frontend/json_names.h"
#include "random_inputs.h"
#include "random_runs.h"
#include "reference_model.h"

namespace tiskorumo {
namespace {

std::string joined(const AttributeList& names) {
  std::string text;
  for (const std::string& name : names) {
    if (&name != &names.front()) text += ',';
    text += name;
  }
  return text;
}

// The case as a file. A sub-schema whose line would be empty, which would
// end the block, is left out: the lists are read back from the text.
std::string file_of(const RandomCase& c) {
  std::string text;
  for (const AttributeList& r : c.decomposition) {
    const std::string line = joined(r);
    if (!line.empty()) text += line + "\n";
  }
  text += "\n";
  for (const Dependency& d : c.dependencies) {
    text += joined(d.left) + "->" + joined(d.right) + "\n";
  }
  return text;
}

// The document of text as the run makes it, with --lossless.
std::string document_of(const std::string& text, bool all) {
  std::istringstream in(text);
  const ReadInput read = read_input(in);
  const Problem problem = make_problem(read.input);
  ClosureCache closures(problem);
  const Explanation explanation = explain(problem, closures, json_limits(all));
  const InputNotes notes = gather_notes(read.input, problem, {});
  const LosslessProblem chased = make_lossless_problem(read.input);
  const LosslessFacts chase = decide_lossless(chased, LosslessDetail::kFacts);
  const ChaseFacts facts{chased, chase};
  std::ostringstream out;
  const ExplainLevel level = all ? ExplainLevel::kAll : ExplainLevel::kBounded;
  write_json(out, {read.input, problem, explanation, closures, notes, level},
             &facts);
  return out.str();
}

std::vector<std::string> strings_of(const rapidjson::Value& array) {
  std::vector<std::string> strings;
  for (const rapidjson::Value& s : array.GetArray()) {
    strings.emplace_back(s.GetString(), s.GetStringLength());
  }
  return strings;
}

// The names sorted, as the document writes them.
std::vector<std::string> in_document(const AttributeList& names,
                                     NameEncoding encoding) {
  std::vector<std::string> converted;
  std::string scratch;
  for (const std::string& name : names) {
    converted.emplace_back(as_utf8(name, encoding, scratch));
  }
  std::sort(converted.begin(), converted.end());
  return converted;
}

// Compares the document's facts with the literal model's: the verdicts,
// each dependency's status, and each lost one's grown set and missing
// names; returns the first that differs, or "".
std::string check_document(const std::string& text, const std::string& json) {
  std::istringstream in(text);
  ReadLists lists = read_lists(in);
  sort_lists(lists.decomposition, lists.dependencies);
  std::istringstream again(text);
  const NameEncoding encoding = name_encoding(read_input(again).input);
  rapidjson::Document d;
  d.Parse(json.data(), json.size());
  if (d.HasParseError() || !d.IsObject()) return "not one JSON object";
  if (json.back() != '\n') return "no final line feed";
  if (d["preserving"].GetBool() !=
      reference_procedure(lists.decomposition, lists.dependencies)) {
    return "preserving";
  }
  if (d["lossless"].GetBool() !=
      reference_chase(lists.decomposition, lists.dependencies).lossless) {
    return "lossless";
  }
  const rapidjson::Value& deps = d["dependencies"];
  const rapidjson::Value& lost = d["lost"];
  if (deps.Size() != lists.dependencies.size()) return "dependency count";
  rapidjson::SizeType j = 0;
  rapidjson::SizeType lost_seen = 0;
  for (const Dependency& dep : lists.dependencies) {
    const rapidjson::Value& entry = deps[j];
    const AttributeList grown =
        reference_grown_set(lists.decomposition, lists.dependencies, dep);
    const bool is_lost = !Subset(dep.right, grown);
    const std::string status = entry["status"].GetString();
    if (is_lost != (status == "lost")) {
      return "status of dependency " + std::to_string(j);
    }
    if (status == "within") {
      const rapidjson::Value& schema =
          d["schemas"][entry["schema"].GetUint()]["names"];
      std::vector<std::string> held = strings_of(schema);
      std::sort(held.begin(), held.end());
      const std::vector<std::string> sides =
          in_document(Union(dep.left, dep.right), encoding);
      if (!std::includes(held.begin(), held.end(), sides.begin(),
                         sides.end())) {
        return "within of dependency " + std::to_string(j);
      }
    }
    if (is_lost) {
      if (entry["lost"].GetUint() != lost_seen) return "lost index";
      const rapidjson::Value& l = lost[lost_seen++];
      if (l["dependency"].GetUint() != j) return "lost dependency";
      if (strings_of(d["grown_sets"][l["grown"].GetUint()]) !=
          in_document(grown, encoding)) {
        return "grown set of dependency " + std::to_string(j);
      }
      AttributeList missing;
      std::set_difference(dep.right.begin(), dep.right.end(), grown.begin(),
                          grown.end(), std::back_inserter(missing));
      if (strings_of(l["missing"]) != in_document(missing, encoding)) {
        return "missing names of dependency " + std::to_string(j);
      }
    }
    ++j;
  }
  if (lost_seen != lost.Size()) return "lost count";
  return "";
}

TEST(JsonWriterTest, FactsMatchTheModel) {
  const RandomShape kShapes[] = {{"small", kSmallCases, 2000},
                                 {"larger", kLargerCases, 600}};
  for (const RandomShape& shape : kShapes) {
    int lost = 0;
    const bool every = check_random_cases(
        shape, 2020, [&](const RandomCase& c, const std::string& at) {
          const std::string text = file_of(c);
          for (const bool all : {false, true}) {
            const std::string json = document_of(text, all);
            lost += json.find("\"status\":\"lost\"") != std::string::npos;
            ASSERT_EQ(check_document(text, json), "")
                << (all ? "all, " : "") << at << "\n"
                << text << "\n"
                << json;
          }
        });
    if (!every) continue;
    EXPECT_GT(lost, shape.runs / 4) << shape.name;
  }
}

// n one-name sub-schemas Ai and Ai->Ai+1 around: n lost dependencies.
std::string lost_names(int n) {
  std::string schemas;
  std::string dependencies;
  for (int i = 0; i < n; ++i) {
    schemas += "A" + std::to_string(i) + "\n";
    dependencies +=
        "A" + std::to_string(i) + "->A" + std::to_string((i + 1) % n) + "\n";
  }
  return schemas + "\n" + dependencies;
}

// The bytes of a document's facts: from lost on.
std::size_t facts_bytes(const std::string& json) {
  return json.size() - json.find(",\"lost\":[");
}

TEST(JsonWriterTest, FactsStayWithinTheBoundUnlessAllAreAsked) {
  const struct {
    const char* name;
    std::string input;
    std::size_t lost;     // lost dependencies
    std::size_t in_full;  // of them stated in full, bounded
    std::size_t listed;   // stated at all, bounded; 0 for every one
    bool complete;        // bounded
  } kCases[] = {
      {"1,000 lost over 1,000 names", lost_names(1000), 1000, 50, 0, false},
      {"20 lost", lost_names(20), 20, 20, 0, true},
      {"closures of 2,000 pairs", closed_pairs(2000), 0, 0, 0, false},
  };
  for (const auto& c : kCases) {
    for (const bool all : {false, true}) {
      const std::string json = document_of(c.input, all);
      rapidjson::Document d;
      d.Parse(json.data(), json.size());
      ASSERT_FALSE(d.HasParseError()) << c.name;
      const rapidjson::Value& lost = d["lost"];
      EXPECT_EQ(d["lost_count"].GetUint64(), c.lost) << c.name;
      std::size_t in_full = 0;
      for (const rapidjson::Value& entry : lost.GetArray()) {
        in_full += entry.HasMember("grown");
      }
      EXPECT_EQ(in_full, all ? c.lost : c.in_full) << c.name << all;
      EXPECT_EQ(lost.Size(), all || c.listed == 0 ? c.lost : c.listed)
          << c.name << all;
      EXPECT_EQ(d["complete"].GetBool(), all || c.complete) << c.name << all;
      if (!all) {
        EXPECT_LE(facts_bytes(json), bounded_size(c.input.size())) << c.name;
      }
      const rapidjson::Value& chase = d["lossless_facts"];
      if (chase.HasMember("closures")) {
        EXPECT_EQ(chase["closures"].Size(), all ? 2000u : 50u) << c.name;
      }
    }
  }
}

TEST(JsonWriterTest, ChaseFactsAreThoseOfTheText) {
  const struct {
    const char* input;
    const char* proof;  // lossy: closures or tableau; lossless: a step kind
    std::size_t count;  // steps, closures or rows
  } kCases[] = {
      {"A,D\nA,B\nB,E\nC,D,E\nA,E\n\nA->C\nB->C\nC->D\nD,E->C\nC,E->A\n",
       "two_rows", 7},
      {"A,B\nB,C\nC,D\n\nD->B\nB->C\nC->D\n", "every_row", 2},
      {"A,B\nB,C\n\nA->B\n", "tableau", 2},
  };
  for (const auto& c : kCases) {
    const std::string json = document_of(c.input, false);
    rapidjson::Document d;
    d.Parse(json.data(), json.size());
    const rapidjson::Value& chase = d["lossless_facts"];
    if (d["lossless"].GetBool()) {
      ASSERT_EQ(chase["steps"].Size(), c.count) << c.input;
      EXPECT_EQ(chase["steps_count"].GetUint64(), c.count) << c.input;
      for (const rapidjson::Value& step : chase["steps"].GetArray()) {
        EXPECT_EQ(std::string(step["kind"].GetString()), c.proof) << c.input;
      }
    } else {
      EXPECT_EQ(std::string(chase["proof"].GetString()), c.proof) << c.input;
      EXPECT_EQ(chase["tableau"].Size(), c.count) << c.input;
    }
  }
}

}  // namespace
}  // namespace tiskorumo
