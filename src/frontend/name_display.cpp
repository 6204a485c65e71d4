#include "frontend/name_display.h"

#include <cstdio>

#include "analysis/model/line_names.h"
#include "frontend/text_layout.h"

namespace tiskorumo {

bool needs_quotes(std::string_view name) {
  if (name.empty() || name == kNoneMarker) return true;
  if (name.find("->") != std::string_view::npos) return true;
  for (unsigned char c : name) {
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == ',') {
      return true;
    }
  }
  return false;
}

void append_name(std::string& text, std::string_view name) {
  if (!needs_quotes(name)) {
    text += name;
    return;
  }
  text += '"';
  for (unsigned char c : name) {
    if (c == '"' || c == '\\') {
      text += '\\';
      text += static_cast<char>(c);
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\r') {
      text += "\\r";
    } else if (c < 0x20 || c == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\x%02x", c);
      text += escape;
    } else {
      text += static_cast<char>(c);
    }
  }
  text += '"';
}

std::string shown_name(std::string_view name) {
  std::string text;
  append_name(text, name);
  return text;
}

bool shown_as_written(std::string_view line) {
  if (line.empty() || line.front() == ',' || line.back() == ',') return false;
  unsigned char before = 0;
  for (unsigned char c : line) {
    if (c <= 0x20 || c == 0x7f || c == '"' || c == '\\' || c == '(' ||
        (c == ',' && before == ',') || (c == '>' && before == '-')) {
      return false;
    }
    before = c;
  }
  return true;
}

void append_line_names(std::string& text, std::string_view line) {
  if (shown_as_written(line)) {
    text += line;
    return;
  }
  bool first = true;
  for (std::string_view name : CommaSeparated(line)) {
    if (!first) text += ',';
    first = false;
    append_name(text, name);
  }
}

std::string shown_line(std::string_view line) {
  std::string text;
  append_line_names(text, line);
  return text;
}

std::string shown_dependency(std::string_view line) {
  const DependencyText sides = split_dependency(line);
  std::string text;
  text.reserve(line.size() + 16);
  append_line_names(text, sides.left);
  text += "->";
  append_line_names(text, sides.right);
  return text;
}

std::string dependency_reference(const Input& input, std::size_t j) {
  // A reference shows the text beside its line up to this width.
  constexpr std::size_t kShortDependency = 60;
  const std::string number = std::to_string(input.dependency_line_number(j));
  std::string text = shown_dependency(input.dependency_line(j));
  // No text is wider than its bytes.
  if (text.size() > kShortDependency &&
      display_width(text) > kShortDependency) {
    return "line " + number;
  }
  text += " (line ";
  text += number;
  text += ')';
  return text;
}

IdNames::IdNames(const Problem& problem)
    : problem_(problem),
      copy_(problem.universe(), 1),
      quoted_(problem.universe(), false) {
  for (std::size_t id = 0; id < problem.universe(); ++id) {
    quoted_[id] = needs_quotes(problem.name_of_id[id]);
  }
  // The copies of a name have ids side by side, so each is counted from
  // the one before it.
  for (std::size_t id = 1; id < problem.universe(); ++id) {
    if (problem.name_of_id[id] == problem.name_of_id[id - 1]) {
      copy_[id] = copy_[id - 1] + 1;
      has_copies_ = true;
    }
  }
}

void IdNames::append(std::string& text, IdSpan ids) const {
  if (ids.empty()) {
    text += kNoneMarker;
    return;
  }
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0) text += ',';
    if (quoted_[ids[k]]) {
      append_name(text, problem_.name_of_id[ids[k]]);
    } else {
      text += problem_.name_of_id[ids[k]];
    }
    if (copy_[ids[k]] > 1) {
      text += " (copy ";
      text += std::to_string(copy_[ids[k]]);
      text += ')';
    }
  }
}

std::string IdNames::text(IdSpan ids) const {
  std::string text;
  append(text, ids);
  return text;
}

}  // namespace tiskorumo
