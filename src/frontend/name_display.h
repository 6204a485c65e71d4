// How the explanation shows names: as written where that cannot be
// misread, in double quotes with escapes otherwise, and the copies of a
// repeated name numbered.
#ifndef TISKORUMO_FRONTEND_NAME_DISPLAY_H_
#define TISKORUMO_FRONTEND_NAME_DISPLAY_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/model/problem.h"

namespace tiskorumo {

// What an empty list of names is shown as.
inline constexpr std::string_view kNoneMarker = "(none)";

// Whether a name is shown in double quotes: it is empty, holds a blank, a
// comma, "->", a quote, a backslash or a control byte, or reads as
// kNoneMarker.
bool needs_quotes(std::string_view name);

// A name as the explanation shows it: as written, or in double quotes,
// with \" \\ \t \r and \xNN for the bytes that need them.
std::string shown_name(std::string_view name);
void append_name(std::string& text, std::string_view name);

// Whether no name of line needs quotes, so that the line shows as written
// (false for some that do): no empty name, no byte that needs quotes, no
// "->" and no "(" (of the marker).
bool shown_as_written(std::string_view line);

// A sub-schema line, or a side of a dependency line, with its names shown
// and joined by commas.
void append_line_names(std::string& text, std::string_view line);
std::string shown_line(std::string_view line);
// A dependency line (holding "->") with the names of both sides shown.
std::string shown_dependency(std::string_view line);

// How an explanation names dependency j of input: its text with its line,
// "A->B (line 5)", or "line 5" alone when the text is wider than 60
// columns.
std::string dependency_reference(const Input& input, std::size_t j);

// The names of a problem's ids as the explanation shows them, a copy of a
// repeated name beyond its first with its number: "A (copy 2)".
class IdNames {
 public:
  // problem must outlive this and hold names.
  explicit IdNames(const Problem& problem);

  // Ids joined by commas, or kNoneMarker when there are none.
  void append(std::string& text, IdSpan ids) const;
  std::string text(IdSpan ids) const;
  // Whether some name has more than one id.
  bool has_copies() const { return has_copies_; }

 private:
  const Problem& problem_;           // fixed
  std::vector<std::uint32_t> copy_;  // fixed: per id, from 1
  std::vector<bool> quoted_;         // fixed: per id, needs_quotes
  bool has_copies_ = false;          // fixed
};

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_NAME_DISPLAY_H_
