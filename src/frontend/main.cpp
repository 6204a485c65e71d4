#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "frontend/command_line.h"

int main(int argc, char** argv) {
  // The report is flushed line by line anyway; unsynced streams spare the
  // stdio layer under every write.
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  // main owns the lists of the run and ends through exit(), which leaves
  // their memory to the operating system in one piece: freeing millions of
  // list nodes one at a time costs a large run about a tenth of its time.
  tiskorumo::RunLists lists;
  std::exit(tiskorumo::run(args, std::cout, std::cerr, lists));
}
