#include "frontend/descriptor_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>

#include "frontend/input_reader.h"
#include "frontend/report_writer.h"

namespace tiskorumo {
namespace {

// A temporary file, removed when closed.
struct TempFile {
  TempFile() : file(std::tmpfile(), &std::fclose) {}
  int fd() const { return ::fileno(file.get()); }
  // What the file holds now, read without moving fd's offset.
  std::string bytes() const {
    std::string text;
    char piece[4096];
    for (off_t at = 0;;) {
      const ssize_t got = ::pread(fd(), piece, sizeof piece, at);
      if (got <= 0) return text;
      text.append(piece, static_cast<std::size_t>(got));
      at += got;
    }
  }
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file;
};

// The echo through the sink holds the bytes that a plain stream gets, all
// of them in the file once it returns, for lines shorter and longer than
// the sink's buffer.
TEST(DescriptorSinkTest, EchoAsAStreamHasIt) {
  const std::string near(8190, 'n');  // with its CR LF just fills 8 KiB
  const std::string wide(20000, 'w');
  const struct {
    const char* name;
    std::string input;
  } kCases[] = {
      {"short lines", "A,B\nB\n\nA->B\r\nB->A\n"},
      {"no dependency block", "A\nB"},
      {"empty input", ""},
      {"lines about the buffer's size",
       near + "\n" + near + "x\n" + near + "xy\n\n" + near + "->" + near},
      {"lines longer than the buffer", wide + "\n\n" + wide + "->" + wide},
  };
  for (const auto& c : kCases) {
    std::istringstream text(c.input);
    const ReadInput read = read_input(text);
    std::ostringstream expected;
    write_echo(expected, read.input);
    TempFile file;
    DescriptorSink sink(file.fd());
    std::ostream out(&sink);
    write_echo(out, read.input);
    EXPECT_TRUE(out.good()) << c.name;
    EXPECT_TRUE(file.bytes() == expected.str()) << c.name;
  }
}

// Pieces of every size come out in order, a flush hands them over, and a
// seek goes to the descriptor after what was put before it.
TEST(DescriptorSinkTest, PiecesFlushesAndSeeks) {
  TempFile file;
  DescriptorSink sink(file.fd());
  std::ostream out(&sink);
  std::string expected;
  for (std::size_t size : {0, 1, 8191, 8192, 8193, 3, 30000, 2}) {
    const std::string piece(size, static_cast<char>('a' + size % 26));
    out.write(piece.data(), static_cast<std::streamsize>(size));
    out.put('.');
    expected += piece + ".";
  }
  EXPECT_LT(file.bytes().size(), expected.size());  // the last is held
  out.flush();
  EXPECT_TRUE(file.bytes() == expected);
  EXPECT_EQ(out.tellp(), static_cast<std::streamoff>(expected.size()));
  out.seekp(1);
  out << "XY";
  EXPECT_EQ(out.tellp(), 3);
  write_line(out, "end");
  expected.replace(1, 2, "XY");
  expected.replace(3, 5, "end\r\n");
  EXPECT_TRUE(out.good());
  EXPECT_TRUE(file.bytes() == expected);
}

// A write that fails fails the line that needed it, and every later one,
// including those that would fit the buffer.
TEST(DescriptorSinkTest, FailedWriteFailsTheRest) {
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  {
    DescriptorSink sink(full);
    std::ostream out(&sink);
    EXPECT_FALSE(sink.put_line("A"));
    EXPECT_FALSE(sink.put_line(""));
    EXPECT_TRUE(write_line(out, "B").bad());
  }
  ::close(full);
}

}  // namespace
}  // namespace tiskorumo
