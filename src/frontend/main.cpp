#include <iostream>
#include <string>
#include <vector>

#include "frontend/command_line.h"

int main(int argc, char** argv) {
  // The report is flushed line by line anyway; unsynced streams spare the
  // stdio layer under every write.
  std::ios::sync_with_stdio(false);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  return tiskorumo::run(args, std::cout, std::cerr);
}
