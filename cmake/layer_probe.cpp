// Compiled by the layer tests: builds with the front end's headers in
// reach, and fails with only the analysis's.
#include "analysis/problem.h"
#include "frontend/report_writer.h"

int main() { return 0; }
