#include "frontend/cover_writer.h"

#include <algorithm>
#include <iterator>
#include <string_view>
#include <vector>

#include "analysis/model/line_names.h"

namespace tiskorumo {

namespace {

std::string entry_text(const DesignText& text, const CoverEntry& entry) {
  const AttributeId right[] = {entry.right};
  return text.names(entry.left) + "->" + text.names(right);
}

// Writes the first items in full, as far as bound lets, and counts the rest.
template <typename Each>
void bounded(Lines& lines, const SectionBound& bound, std::size_t count,
             const char* rest_one, const char* rest_many, Each each) {
  std::size_t shown = 0;
  for (; shown < count && bound.room(shown); ++shown) each(shown);
  if (shown < count) {
    lines.add("  and " + counted(count - shown, rest_one, rest_many) +
              "; --explain=all shows each.");
  }
}

// The names of a side of a dependency line that its other side holds too,
// shown; and whether its whole right side is so.
std::vector<std::string> names_on_both_sides(std::string_view line,
                                             bool& all_of_right) {
  const DependencyText sides = split_dependency(line);
  std::vector<std::string_view> left;
  for (std::string_view name : CommaSeparated(sides.left)) left.push_back(name);
  std::vector<std::string> both;
  all_of_right = true;
  for (std::string_view name : CommaSeparated(sides.right)) {
    if (std::find(left.begin(), left.end(), name) == left.end()) {
      all_of_right = false;
    } else if (std::find(both.begin(), both.end(), shown_name(name)) ==
               both.end()) {
      both.push_back(shown_name(name));
    }
  }
  return both;
}

}  // namespace

void write_cover_lines(Lines& lines, const DesignText& text) {
  const MinimalCover& cover = *text.answers().cover;
  lines.add("minimal cover: " +
            counted(cover.entries.size(), "dependency", "dependencies"));
  for (const CoverEntry& entry : cover.entries) {
    add_wrapped(lines,
                entry_text(text, entry) + "  (line " +
                    std::to_string(text.dependency_line(entry.dependency)) +
                    ")",
                "  ", "    ");
  }
}

void write_cover_explanation(Lines& lines, DesignText& text, bool all) {
  const MinimalCover& cover = *text.answers().cover;
  const Problem& relation = text.relation();
  const SectionBound bound(lines, text.input(), all);
  lines.add("Minimal cover");
  lines.add("");
  add_wrapped(
      lines,
      "A dependency X->Y stands for X->A for each name A of Y outside X. A "
      "name B of X is extraneous when the closure of X without B still holds "
      "A; X->A is redundant when the others imply it. Both are left out, the "
      "later of two that imply each other, so that the cover keeps the "
      "input's order. What is left out follows from the cover: the closure "
      "of its left side under the cover's dependencies alone holds its right "
      "side.",
      "", "");
  lines.add("");
  // Extraneous left names.
  std::vector<const CoverEntry*> narrowed;
  for (const CoverEntry& entry : cover.entries) {
    if (entry.left.size() <
        relation.dependencies.left(entry.dependency).size()) {
      narrowed.push_back(&entry);
    }
  }
  if (!narrowed.empty()) {
    lines.add("Extraneous left names:");
    bounded(lines, bound, narrowed.size(), "more", "more", [&](std::size_t k) {
      const CoverEntry& entry = *narrowed[k];
      const IdSpan left = relation.dependencies.left(entry.dependency);
      IdList dropped;
      std::set_difference(left.begin(), left.end(), entry.left.begin(),
                          entry.left.end(), std::back_inserter(dropped));
      const AttributeId right[] = {entry.right};
      add_wrapped(lines,
                  "in " + text.dependency_reference(entry.dependency) + ", " +
                      text.names(dropped) + " for " + text.names(right) +
                      ": the closure of " + text.names(entry.left) + " is " +
                      text.names(text.closure(entry.left)) + ", which holds " +
                      text.names(right) + ".",
                  "  ", "    ");
    });
    lines.add("");
  }
  if (!cover.dropped.empty()) {
    lines.add("Redundant dependencies:");
    CoverClosures under_cover(relation.universe(), cover);
    bounded(lines, bound, cover.dropped.size(), "more", "more",
            [&](std::size_t k) {
              const CoverDrop& drop = cover.dropped[k];
              const IdSpan left = relation.dependencies.left(drop.dependency);
              const AttributeId right[] = {drop.right};
              add_wrapped(lines,
                          text.names(left) + "->" + text.names(right) + " of " +
                              text.dependency_reference(drop.dependency) +
                              ": under the cover the closure of " +
                              text.names(left) + " is " +
                              text.names(under_cover.closure(left)) +
                              ", which holds " + text.names(right) + ".",
                          "  ", "    ");
            });
    lines.add("");
  }
  // Right names within the left side, in the lines as written.
  std::vector<std::string> trivial;
  const Input& input = text.input();
  for (std::size_t j = 0; j < input.dependency_count(); ++j) {
    bool whole = false;
    const std::vector<std::string> both =
        names_on_both_sides(input.dependency_line(j), whole);
    if (both.empty() && !whole) continue;
    std::string joined;
    for (std::size_t k = 0; k < both.size(); ++k) {
      if (k > 0) joined += ',';
      joined += both[k];
    }
    trivial.push_back(text.origin_reference(j) +
                      (whole ? ": its right side lies within its left."
                             : ": " + joined +
                                   " on its right lies on its "
                                   "left too."));
  }
  if (!trivial.empty()) {
    lines.add("Trivial parts:");
    bounded(lines, bound, trivial.size(), "more", "more", [&](std::size_t k) {
      add_wrapped(lines, trivial[k], "  ", "    ");
    });
    lines.add("");
  }
  if (narrowed.empty() && cover.dropped.empty() && trivial.empty()) {
    lines.add("Nothing is left out: the dependencies are a minimal cover.");
    lines.add("");
  }
}

}  // namespace tiskorumo
