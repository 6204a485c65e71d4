#include <unistd.h>

#include <iostream>

#include "frontend/command_line.h"
#include "frontend/descriptor_sink.h"
#include "frontend/process_setup.h"
#include "frontend/run.h"

int main(int argc, char** argv) {
  const tiskorumo::ClosedDescriptors closed = tiskorumo::prepare_process();
  // The report is flushed line by line anyway; unsynced streams spare the
  // stdio layer under every write.
  std::ios::sync_with_stdio(false);
  // The report goes to descriptor 1 through a buffer that writes each
  // flushed line with one call and no more; kept off the stack, where its
  // 8 KiB pushed every frame of the run deeper and raised small runs' peak.
  static tiskorumo::DescriptorSink out_sink(STDOUT_FILENO);
  std::ostream out(&out_sink);
  // A descriptor that was closed stays unusable to the run: standard output
  // cannot be written and standard input cannot be read, though stand-ins
  // now hold their places.
  if (closed.out) out.setstate(std::ios::badbit);
  tiskorumo::Console console{
      out,
      std::cerr,
      closed.in ? -1 : STDIN_FILENO,
      closed.out ? -1 : STDOUT_FILENO,
      closed.err ? -1 : STDERR_FILENO,
      {closed.in ? STDIN_FILENO : -1, closed.out ? STDOUT_FILENO : -1,
       closed.err ? STDERR_FILENO : -1}};
  return tiskorumo::run(tiskorumo::parse_command_line(argc, argv), console);
}
