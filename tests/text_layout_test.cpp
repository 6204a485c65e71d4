#include "frontend/text_layout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "escaped.h"

namespace tiskorumo {
namespace {

// The lines add_wrapped makes of text, without their CR LF.
std::vector<std::string> wrapped(const std::string& text,
                                 const std::string& first,
                                 const std::string& rest) {
  std::ostringstream out;
  {
    Lines lines(&out);
    add_wrapped(lines, text, first, rest);
  }
  std::vector<std::string> result;
  const std::string all = out.str();
  for (std::size_t start = 0; start < all.size();) {
    const std::size_t end = all.find("\r\n", start);
    result.push_back(all.substr(start, end - start));
    start = end + 2;
  }
  return result;
}

TEST(TextLayoutTest, DisplayWidth) {
  const struct {
    std::string text;
    std::size_t width;
  } kCases[] = {
      {"", 0},
      {"Név", 3},
      {"\xe9", 1},          // ISO 8859-2, not UTF-8: bytes
      {"N\xc3", 2},         // a sequence cut short
      {"\xc0\xaf", 2},      // an overlong form
      {"\xed\xa0\x80", 3},  // a surrogate
      {"\xf0\x9f\x98\x80", 1},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(display_width(c.text), c.width) << escaped(c.text);
  }
}

TEST(TextLayoutTest, Wrapping) {
  const std::string long_list = [] {
    std::string text;
    for (int k = 0; k < 30; ++k) {
      text += (k > 0 ? ",N" : "N") + std::to_string(k);
    }
    return text;
  }();
  const struct {
    const char* name;
    std::string text;
    std::vector<std::string> lines;
  } kCases[] = {
      {"short", "a b  c", {"  a b  c"}},
      {"at blanks",
       std::string(72, 'x') + " yy zz",
       {"  " + std::string(72, 'x') + " yy", "    zz"}},
      {"after commas",
       long_list,
       {"  N0,N1,N2,N3,N4,N5,N6,N7,N8,N9,N10,N11,N12,N13,N14,N15,N16,N17,N18,"
        "N19,N20,",
        "    N21,N22,N23,N24,N25,N26,N27,N28,N29"}},
      {"a quoted name stays whole",
       std::string(66, 'x') + " \"a b c d e\"",
       {"  " + std::string(66, 'x'), "    \"a b c d e\""}},
      {"a word wider than a line is cut",
       std::string(100, 'w'),
       {"  " + std::string(76, 'w'), "    " + std::string(24, 'w')}},
      {"characters, not bytes",
       std::string(37, 'x') + " " +
           [] {
             std::string s;
             for (int k = 0; k < 38; ++k) s += "\xc3\xa9";
             return s;
           }(),
       {"  " + std::string(37, 'x') + " " +
        [] {
          std::string s;
          for (int k = 0; k < 38; ++k) s += "\xc3\xa9";
          return s;
        }()}},
  };
  for (const auto& c : kCases) {
    const std::vector<std::string> lines = wrapped(c.text, "  ", "    ");
    EXPECT_EQ(lines, c.lines) << c.name;
    for (const std::string& line : lines) {
      EXPECT_LE(display_width(line), kWidth) << c.name;
    }
  }
}

TEST(TextLayoutTest, CountsAndLists) {
  EXPECT_EQ(counted(1, "line", "lines"), "1 line");
  EXPECT_EQ(counted(0, "line", "lines"), "0 lines");
  EXPECT_EQ(counted(3, "line", "lines"), "3 lines");
  const struct {
    std::vector<std::string> items;
    std::size_t total;
    std::string text;
  } kCases[] = {
      {{"a"}, 0, "a"},
      {{"a", "b"}, 0, "a and b"},
      {{"a", "b", "c"}, 0, "a, b and c"},
      {{"a", "b"}, 6, "a, b and 4 more"},
      {{"a"}, 2, "a and 1 more"},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(listed(c.items, c.total), c.text) << c.text;
  }
}

TEST(TextLayoutTest, LinesCountBytesHandedOver) {
  std::ostringstream out;
  Lines lines(&out);
  lines.add("ab");
  Lines kept;
  kept.add("c");
  EXPECT_EQ(kept.bytes(), 3u);
  lines.add_all(kept);
  lines.flush();
  EXPECT_EQ(out.str(), "ab\r\nc\r\n");
  EXPECT_EQ(lines.bytes(), 7u);
}

}  // namespace
}  // namespace tiskorumo
