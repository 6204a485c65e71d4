// Writes a benchmark input to standard output:
//   overview               the three-dependency example
//   ring N [reverse]       sub-schemas {Ai, Ai+1}, dependencies Ai->Ai+1 and
//                          the closing AN->A0; positive
//   mined positive|lost    63 attributes, 180,000 dependencies with left
//                          sides of 1 to 6 names, 10 overlapping sub-schemas;
//                          "lost" appends one dependency that is not
//                          preserved
//   io N                   N one-name sub-schemas and N dependencies A->A
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr int kAttributes = 63;
constexpr int kSchemas = 10;
constexpr int kSchemaWidth = 12;
constexpr int kSchemaStep = 6;
constexpr int kDependencies = 180000;

std::string attribute(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "c%02d", i);
  return name;
}

void append_list(std::string& out, const std::vector<int>& ids) {
  for (std::size_t k = 0; k < ids.size(); ++k) {
    if (k > 0) out += ',';
    out += attribute(ids[k]);
  }
}

void append_dependency(std::string& out, const std::vector<int>& left,
                       const std::vector<int>& right) {
  append_list(out, left);
  out += "->";
  append_list(out, right);
  out += '\n';
}

std::vector<int> schema(int r) {
  std::vector<int> ids;
  ids.reserve(kSchemaWidth);
  for (int j = 0; j < kSchemaWidth; ++j) {
    ids.push_back((kSchemaStep * r + j) % kAttributes);
  }
  std::sort(ids.begin(), ids.end());
  return ids;
}

// count distinct ids drawn from pool, none of them in avoid.
std::vector<int> draw(std::mt19937& random, std::vector<int> pool,
                      std::size_t count, const std::vector<int>& avoid = {}) {
  pool.erase(std::remove_if(pool.begin(), pool.end(),
                            [&](int id) {
                              return std::find(avoid.begin(), avoid.end(),
                                               id) != avoid.end();
                            }),
             pool.end());
  std::shuffle(pool.begin(), pool.end(), random);
  pool.resize(std::min(count, pool.size()));
  std::sort(pool.begin(), pool.end());
  return pool;
}

std::vector<int> intersect(const std::vector<int>& a,
                           const std::vector<int>& b) {
  std::vector<int> result;
  std::set_intersection(a.begin(), a.end(), b.begin(), b.end(),
                        std::back_inserter(result));
  return result;
}

std::vector<int> unite(const std::vector<int>& a, const std::vector<int>& b) {
  std::vector<int> result;
  std::set_union(a.begin(), a.end(), b.begin(), b.end(),
                 std::back_inserter(result));
  return result;
}

// Half the dependencies lie within one sub-schema; the other half follow
// from two of those in neighbouring sub-schemas, chained through the
// attributes the two share, so the whole is preserved by construction.
std::string mined(bool lost) {
  std::mt19937 random(63180);
  std::vector<std::vector<int>> schemas;
  schemas.reserve(kSchemas);
  for (int r = 0; r < kSchemas; ++r) schemas.push_back(schema(r));
  std::string out;
  for (const auto& s : schemas) {
    append_list(out, s);
    out += '\n';
  }
  out += '\n';
  auto size = [&random](int low, int high) {
    return static_cast<std::size_t>(
        std::uniform_int_distribution<int>(low, high)(random));
  };
  std::string inside;
  std::string composed;
  for (int pairs = 0; pairs < kDependencies / 4;) {
    int r1 = static_cast<int>(size(0, kSchemas - 1));
    int r2 = (r1 + 1) % kSchemas;
    std::vector<int> shared = intersect(schemas[r1], schemas[r2]);
    // X -> Y within r1, with Y reaching into the part shared with r2.
    std::vector<int> x = draw(random, schemas[r1], size(1, 6));
    std::vector<int> y = draw(random, shared, size(1, 2), x);
    if (y.empty()) continue;
    // V -> W within r2, V drawn from what X -> Y gives inside r2.
    std::vector<int> v =
        draw(random, intersect(unite(x, y), schemas[r2]), size(1, 6));
    std::vector<int> w =
        draw(random, schemas[r2], size(1, 2), unite(v, shared));
    if (w.empty()) continue;
    append_dependency(inside, x, y);
    append_dependency(inside, v, w);
    append_dependency(composed, x, w);
    append_dependency(composed, x, unite(y, w));
    ++pairs;
  }
  out += inside;
  out += composed;
  if (lost) {
    // An attribute that no sub-schema holds cannot be reached.
    append_dependency(out, {0, 1}, {kAttributes});
  }
  return out;
}

// Appends "A" and the number; building names with operator+ on a literal
// trips a false -Wrestrict in GCC 12.
void append_name(std::string& out, int i) {
  out += 'A';
  out += std::to_string(i);
}

std::string ring(int n, bool reverse) {
  std::vector<std::string> lines(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) {
    std::string& line = lines[static_cast<std::size_t>(i)];
    append_name(line, i);
    line += ',';
    append_name(line, i + 1);
    line += '\n';
  }
  if (reverse) std::reverse(lines.begin(), lines.end());
  std::string out;
  for (const auto& line : lines) out += line;
  out += '\n';
  for (int i = 0; i < n; ++i) {
    append_name(out, i);
    out += "->";
    append_name(out, i + 1);
    out += '\n';
  }
  append_name(out, n);
  out += "->";
  append_name(out, 0);
  out += '\n';
  return out;
}

std::string io(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    append_name(out, i);
    out += '\n';
  }
  out += '\n';
  for (int i = 0; i < n; ++i) {
    append_name(out, i);
    out += "->";
    append_name(out, i);
    out += '\n';
  }
  return out;
}

int usage() {
  std::fputs(
      "usage: tiskorumo_workload overview | ring N [reverse] | "
      "mined positive|lost | io N\n",
      stderr);
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  std::string kind = argv[1];
  std::string out;
  if (kind == "overview") {
    out = "A,B\nB,C\n\nA->B\nB->C\nC->A\n";
  } else if (kind == "ring" && argc >= 3) {
    out = ring(std::atoi(argv[2]),
               argc >= 4 && std::string(argv[3]) == "reverse");
  } else if (kind == "mined" && argc >= 3) {
    out = mined(std::string(argv[2]) == "lost");
  } else if (kind == "io" && argc >= 3) {
    out = io(std::atoi(argv[2]));
  } else {
    return usage();
  }
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
