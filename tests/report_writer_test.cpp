#include "frontend/report_writer.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "list_builders.h"

namespace tiskorumo {
namespace {

using namespace std::string_literals;

TEST(ReportWriterTest, DecompositionLines) {
  const struct {
    std::vector<Names> schemas;
    std::string bytes;
  } kCases[] = {
      {{}, ""},
      {{{"A", "B"}, {"B", "C"}}, "A,B\r\nB,C\r\n"},
      {{{"A", "", "B"}}, "A,,B\r\n"},
      {{{""}}, "\r\n"},
      {{{"", ""}}, ",\r\n"},
      {{{"A", " B"}}, "A, B\r\n"},
      {{{"A\0"s, "\xe9\r"}}, "A\0,\xe9\r\r\n"s},
  };
  for (const auto& c : kCases) {
    std::ostringstream out;
    out << to_decomposition(c.schemas);
    EXPECT_EQ(out.str(), c.bytes) << escaped(c.bytes);
  }
}

TEST(ReportWriterTest, DependencyLines) {
  const struct {
    std::vector<NamesPair> dependencies;
    std::string bytes;
  } kCases[] = {
      {{}, ""},
      {{{{"A"}, {"B"}}, {{"B"}, {"C"}}}, "A->B\r\nB->C\r\n"},
      {{{{""}, {"C"}}}, "->C\r\n"},
      {{{{"A"}, {""}}}, "A->\r\n"},
      {{{{"A "}, {" B"}}}, "A -> B\r\n"},
      {{{{"A", "B"}, {"B->C", ""}}}, "A,B->B->C,\r\n"},
      {{{{}, {}}}, "->\r\n"},
  };
  for (const auto& c : kCases) {
    std::ostringstream out;
    out << to_dependencies(c.dependencies);
    EXPECT_EQ(out.str(), c.bytes) << escaped(c.bytes);
  }
}

TEST(ReportWriterTest, VerdictBytes) {
  const std::string positive =
      "\x66\xfc\x67\x67\xf5\x73\xe9\x67\xf6\x72\x7a\xf5";
  const struct {
    bool preserved;
    bool to_output_file;
    std::string bytes;
  } kCases[] = {
      {true, false, positive + "\r\n"},
      {false, false, "nem " + positive + "\r\n"},
      {true, true, "\r\n" + positive + "\r\n"},
      {false, true, "nem " + positive + "\r\n"},
  };
  for (const auto& c : kCases) {
    std::ostringstream out;
    write_verdict(out, c.preserved, c.to_output_file);
    EXPECT_EQ(out.str(), c.bytes)
        << "preserved=" << c.preserved << " file=" << c.to_output_file;
  }
}

// Counts flushes, to show that every line reaches the device on its own.
class CountingBuffer : public std::stringbuf {
 public:
  int syncs = 0;

 protected:
  int sync() override {
    ++syncs;
    return std::stringbuf::sync();
  }
};

TEST(ReportWriterTest, FlushesEveryLine) {
  CountingBuffer buffer;
  std::ostream out(&buffer);
  out << to_decomposition({{"A"}, {"B"}});
  out << to_dependencies({{{"A"}, {"B"}}});
  write_verdict(out, true, true);
  EXPECT_EQ(buffer.syncs, 5);
}

}  // namespace
}  // namespace tiskorumo
