// Writes a benchmark input to standard output:
//   overview               the three-dependency example
//   ring N [reverse]       sub-schemas {Ai, Ai+1}, dependencies Ai->Ai+1 and
//                          the closing AN->A0; positive
//   mined positive|lost|lost-percent [D [A]]
//                          A attributes (63), D dependencies (180,000) with
//                          left sides of 1 to 6 names, A/6 overlapping
//                          sub-schemas; "lost" appends one dependency that
//                          is not preserved, "lost-percent" loses one in a
//                          hundred
//   io N                   N one-name sub-schemas and N dependencies A->A
//   commas N               one sub-schema of N empty names and A, and the
//                          dependency ->A
//   star N [descending|shuffled]
//                          sub-schemas {X, Yi}, in that order; X->Y1, then
//                          X,Yi->Yi+1 from i = N-1 down to 1; positive
//   ladder N W             N+1 levels of W names, sub-schemas of two
//                          adjacent levels, level i -> each name of level
//                          i+1, probes level N -> first name of level k for
//                          k = N-1 down to 0, and level N -> level 0; positive
//   pair-ring N            the ladder's sub-schemas and steps with W = 2,
//                          the closing level N -> level 0, and a lost
//                          level N -> Z
//   memo-chain N M         a chain a0 -> ... -> aN in sub-schemas {ai,
//                          ai+1}, M gadgets x -> y -> z in {x,y} and {y,z},
//                          M probes
//                          ai,z -> x, and each gadget's z -> x last; positive
//   undetermined D         109 attributes, 16 sub-schemas, about D
//                          dependencies with left sides of 3 to 8 names,
//                          none inside one sub-schema; every sub-schema holds
//                          a name that nothing determines; positive
//   undetermined-lost D    the same and one dependency lost at the end
//   clusters K D           K copies of the undetermined family over
//                          disjoint names, their dependencies interleaved;
//                          positive
//   lost-names N           one-name sub-schemas {Ai} and Ai->Ai+1 around
//                          the ring: N lost dependencies over N names
//   ab-chain N             sub-schemas A0,...,AN-1 and B0,...,BN-1 with
//                          Ai->Bi and Bi->Ai+1: every dependency lost, each
//                          grown set a tail of the A chain
//   repeat N               the sub-schema A,B and A->B repeated N times on
//                          the right: one lost dependency that counts copies
//   chase-rows N [loose]   against the lossless-join chase, many
//                          sub-schemas: {Ai, Ai+1} for i < N and Ai->Ai+1,
//                          last first; lossless, every row holds a after
//                          the chase in all the columns past its own. With
//                          "loose", the unrelated sub-schema u,v too: lossy
//   chase-keyed N          sub-schemas {S, Ai} and {Bi, Ci} for i < N, and
//                          S->Bi: no sub-schema's closure holds every name
//   chase-key N [final]    sub-schemas {K, xi} for i < N and K -> every xi:
//                          lossless; with "final", {Y, W} and Y->K too:
//                          lossy, every row of K all a but in Y and W
//   chase-signature K D    sub-schemas {K, xi} for i < K and {ym, zm} for
//                          m < D; K -> every xi, and x0..xK-1,ym -> zm
//   one-schema N           one sub-schema N0..NN-1, and Ni->Mi for i < N
//   chase-relay N          sub-schemas {X, Y0}, {X, V}, {X, Wi} and {Wi, Yi}
//                          for i = 1..N, shuffled; X->Y0, Wi->Yi,
//                          X,Yi-1->Yi and V -> every Wi: each row of the
//                          chain takes its next column from a gain of its
//                          own; lossy
//   chase-shared M N       sub-schemas {A, Dj} for j < M, {X0..XN-1} and
//                          {A, V}; A -> every Xi, V -> every name: the rows
//                          of A share a symbol in each Xi; lossy
//   chase-chain N          two sub-schemas {A0, B} and {A0, ..., AN} and
//                          Ai->Ai+1 from i = N-1 down to 0: each pass of a
//                          literal chase makes one more column of the first
//                          row a; lossless
//   chase-wide N W         W names L1..LW in every sub-schema {L, Xj, Xj+1}
//                          for j < N, and L,Xj->Xj+1 for j from N-1 down to
//                          1: left sides of W + 1 names; lossless
//   subset-ladder N P [W]  N+1 levels of W names (2 if not given) and 16
//                          names C that nothing determines; sub-schemas of
//                          two adjacent levels and C, level i -> each name
//                          of level i+1, P probes level N and C_j -> first
//                          name of level 1, each C_j a different 8 names of
//                          C (repeating past 12,870), and level N -> level
//                          0 last; each probe walks back over every level;
//                          positive
//   subset-ladder N P W one  the same with each C_j one name of C, so that
//                          with one-name levels a look starts from two ids
//   scan-look M P          sub-schemas {vj, aj, t} and {aj, yj} for j < M,
//                          and R of s, every vj, 16 names C and zz;
//                          aj -> yj, vj -> yj, P probes s,e and C_j -> v0,
//                          then vj -> hj, hj -> aj, s -> g, g -> every vj
//                          and t, e -> zz; each probe's look at R reaches
//                          every vj, whose stored closures fire one by one
//                          while the look still lacks zz; positive
//   one-name N positive|lost
//                          N sub-schema lines A, then A,B and B,C;
//                          A->B, B->C, A->C, and for "lost" A->D
//   wide-name N            w in N sub-schemas {w, qk}, every qk determined
//                          by zz, which nothing reaches; N sub-schemas
//                          {bj, dj} and probes w,bj -> dj, then bj -> cj,
//                          cj -> dj: every probe's z holds w, none of its
//                          sub-schemas can add anything; lost after the
//                          probes
//   exercises N            N course exercises one after another, each a
//                          block of 1 to 4 sub-schemas of 3 to 12 of its 6
//                          to 16 names, an empty line, 40 dependencies
//                          with left sides of 1 to 3 names and right sides
//                          of 1 or 2, and an empty line (for
//                          tiskorumo_exercises, which splits them)
//   short-names B          about B bytes of distinct names of 1 to 4
//                          letters and digits, the shortest first, shuffled,
//                          each written once: a quarter in sub-schemas of 1
//                          to 6 names, the rest in dependencies of 1 to 3
//                          names a side; every dependency lost
//   wide-walk M [halves]   sub-schemas {ci, ci+1, ri} for i < M and R of
//                          every ri and t; the probe c0 -> t, then
//                          ci -> hi, hi -> ci+1, hi -> ri, every ri -> t: each
//                          step of the walk from c0 adds an ri to z and R is
//                          looked at again; lost after the probe. With
//                          "halves", R is split into the even and the odd
//                          ri, each with t, whose looks take turns; with
//                          "parts K", into K parts by i modulo K
//   hidden-walk N          sub-schemas {pi, pi+1} for i < 2N, each step
//                          pi -> pi+1 made through a chain of N names in no
//                          sub-schema; probes pj -> pj+N for j < N
//   own-name-ladder N P    N+1 one-name levels, sub-schemas of two adjacent
//                          levels and P names uj, li -> li+1, probes lN,uj
//                          -> l1, each with a name of its own, and lN -> l0
//   pair-probes N          sub-schemas {pi, pi+1} for i < 2N and pi -> pi+1;
//                          probes pj,pj+1 -> pj+N for j < N; positive
//   group-lost N           that chain, and N groups of dependencies from
//                          pj,xj: four to pj+N-k and one lost, each group's
//                          search together fails
//   held-by K P [W]        w in K sub-schemas {w, qi_0..qi_W-1} (W = 1 if
//                          not given), P probes w,bj -> dj over {bj, dj}
//                          as in wide-name
//   filler KIND ARGS...    the input that KIND ARGS gives, after a filler
//                          that spends the stored facts: one sub-schema of
//                          Q starts fsi and Q names fbi, fsi -> fh, fh ->
//                          every fbi, probes fsi -> fc over {fb0, fc} and
//                          fb0 -> fc, in front; Q is
//                          about the root of 2.2 times the input's names
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

namespace {

// The mined-like sets: sub-schemas of 12 attributes, each overlapping the
// next by 6, around all the attributes.
constexpr int kSchemaWidth = 12;
constexpr int kSchemaStep = 6;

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

std::vector<int> schema(int r, int attributes) {
  std::vector<int> ids;
  ids.reserve(kSchemaWidth);
  for (int j = 0; j < kSchemaWidth; ++j) {
    ids.push_back((kSchemaStep * r + j) % attributes);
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
// How many of a mined-like set's dependencies are lost.
enum class Losses { kNone, kLast, kOnePercent };

std::string mined(Losses losses, int dependencies, int attributes) {
  std::mt19937 random(63180);
  const int count = attributes / kSchemaStep;
  std::vector<std::vector<int>> schemas;
  schemas.reserve(static_cast<std::size_t>(count));
  for (int r = 0; r < count; ++r) schemas.push_back(schema(r, attributes));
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
  for (int pairs = 0; pairs < dependencies / 4;) {
    int r1 = static_cast<int>(size(0, count - 1));
    int r2 = (r1 + 1) % count;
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
    // An attribute that no sub-schema holds cannot be reached: one in
    // fifty composed dependencies, a hundredth of all, gets it.
    if (losses == Losses::kOnePercent && pairs % 25 == 0) {
      append_dependency(composed, x, unite(w, {attributes}));
    } else {
      append_dependency(composed, x, w);
    }
    append_dependency(composed, x, unite(y, w));
    ++pairs;
  }
  out += inside;
  out += composed;
  if (losses == Losses::kLast) {
    // An attribute that no sub-schema holds cannot be reached.
    append_dependency(out, {0, 1}, {attributes});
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

// Appends names joined by commas.
void append_names(std::string& out, const std::vector<std::string>& names) {
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (k > 0) out += ',';
    out += names[k];
  }
}

void append_line(std::string& out, const std::vector<std::string>& left,
                 const std::vector<std::string>& right) {
  append_names(out, left);
  out += "->";
  append_names(out, right);
  out += '\n';
}

std::string numbered(char prefix, int i) {
  std::string name(1, prefix);
  name += std::to_string(i);
  return name;
}

// The order of the star's sub-schemas.
enum class Order { kAscending, kDescending, kShuffled };

// The numbers from first to last in order.
std::vector<int> in_order(int first, int last, Order order) {
  std::vector<int> numbers;
  for (int i = first; i <= last; ++i) numbers.push_back(i);
  if (order == Order::kDescending) std::reverse(numbers.begin(), numbers.end());
  if (order == Order::kShuffled) {
    std::shuffle(numbers.begin(), numbers.end(), std::mt19937(27));
  }
  return numbers;
}

std::string star(int n, Order order) {
  std::string out;
  for (int i : in_order(1, n, order)) {
    out += "X,";
    out += numbered('Y', i);
    out += '\n';
  }
  out += "\nX->Y1\n";
  for (int i = n - 1; i >= 1; --i) {
    append_line(out, {"X", numbered('Y', i)}, {numbered('Y', i + 1)});
  }
  return out;
}

// Level i of a ladder: W names.
std::vector<std::string> level(char prefix, int i, int width) {
  std::vector<std::string> names;
  for (int j = 0; j < width; ++j) {
    std::string name = numbered(prefix, i);
    name += '_';
    name += std::to_string(j);
    names.push_back(name);
  }
  return names;
}

// Sub-schemas of two adjacent levels, and level i -> each name of level i+1.
void append_levels(std::string& schemas, std::string& dependencies, char prefix,
                   int levels, int width) {
  for (int i = 0; i < levels; ++i) {
    std::vector<std::string> both = level(prefix, i, width);
    std::vector<std::string> next = level(prefix, i + 1, width);
    both.insert(both.end(), next.begin(), next.end());
    append_names(schemas, both);
    schemas += '\n';
    for (const std::string& name : next) {
      append_line(dependencies, level(prefix, i, width), {name});
    }
  }
}

std::string ladder(int n, int width) {
  std::string out;
  std::string dependencies;
  append_levels(out, dependencies, 'l', n, width);
  out += '\n';
  out += dependencies;
  for (int k = n - 1; k >= 0; --k) {
    append_line(out, level('l', n, width), {level('l', k, width).front()});
  }
  append_line(out, level('l', n, width), level('l', 0, width));
  return out;
}

std::string pair_ring(int n) {
  std::string out;
  std::string dependencies;
  append_levels(out, dependencies, 'p', n, 2);
  out += '\n';
  out += dependencies;
  append_line(out, level('p', n, 2), level('p', 0, 2));
  append_line(out, level('p', n, 2), {"Z"});
  return out;
}

std::string memo_chain(int n, int m) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    append_names(out, {numbered('a', i), numbered('a', i + 1)});
    out += '\n';
  }
  for (int j = 0; j < m; ++j) {
    append_names(out, {numbered('x', j), numbered('y', j)});
    out += '\n';
    append_names(out, {numbered('y', j), numbered('z', j)});
    out += '\n';
  }
  out += '\n';
  for (int i = 0; i < n; ++i) {
    append_line(out, {numbered('a', i)}, {numbered('a', i + 1)});
  }
  for (int j = 0; j < m; ++j) {
    append_line(out, {numbered('x', j)}, {numbered('y', j)});
    append_line(out, {numbered('y', j)}, {numbered('z', j)});
  }
  // The first half of the probes start at distinct names past the middle of
  // the chain, the rest at its start.
  for (int j = 0; j < m; ++j) {
    int start = j < m / 2 && n / 2 + j < n ? n / 2 + j : 0;
    append_line(out, {numbered('a', start), numbered('z', j)},
                {numbered('x', j)});
  }
  for (int j = 0; j < m; ++j) {
    append_line(out, {numbered('z', j)}, {numbered('x', j)});
  }
  return out;
}

// 93 ordinary attributes in 16 sub-schemas of 12, each overlapping the next
// by 6, and one name per sub-schema that no dependency determines. The
// dependencies form chains of links around the sub-schemas: link k has a
// left side X in sub-schema r, three dependencies from X to names R shared
// with the next sub-schema, widened on the right by a name of the next
// link's R outside r (so none lies within one sub-schema), and one composed
// dependency X -> part of the next link's R. The next link's left side is
// drawn from R, so every widening name is reached through the chain.
std::string undetermined(int dependencies, int cluster = 0, bool lost = false) {
  constexpr int kOrdinary = 93;
  constexpr int kCount = 16;
  constexpr int kLinks = 64;  // per chain
  std::mt19937 random(static_cast<unsigned>(109 + cluster));
  auto ordinary = [](int r) {
    std::vector<int> ids(12);
    for (int j = 0; j < 12; ++j) ids[j] = (6 * r + j) % kOrdinary;
    std::sort(ids.begin(), ids.end());
    return ids;
  };
  auto size = [&random](int low, int high) {
    return static_cast<std::size_t>(
        std::uniform_int_distribution<int>(low, high)(random));
  };
  auto names = [cluster](const std::vector<int>& ids) {
    std::vector<std::string> result;
    for (int id : ids) {
      char name[16];
      if (cluster == 0) {
        std::snprintf(name, sizeof name, "c%03d", id);
      } else {
        std::snprintf(name, sizeof name, "k%dc%03d", cluster, id);
      }
      result.emplace_back(name);
    }
    return result;
  };
  std::string out;
  for (int r = 0; r < kCount; ++r) {
    std::vector<int> ids = ordinary(r);
    ids.push_back(kOrdinary + r);
    append_names(out, names(ids));
    out += '\n';
  }
  out += '\n';
  for (int r = 0; r < kCount; ++r) {
    std::vector<int> ids = ordinary(r);
    std::vector<int> left = draw(random, ids, 2);
    left.push_back(kOrdinary + r);
    append_line(out, names(left), names(draw(random, ids, 1, left)));
  }
  struct Link {
    int schema;
    std::vector<int> left;
    std::vector<int> reached;  // R
  };
  int written = 0;
  while (written < dependencies) {
    std::vector<Link> chain;
    int r = static_cast<int>(size(0, kCount - 1));
    std::vector<int> pool = ordinary(r);
    for (int k = 0; k < kLinks; ++k, r = (r + 1) % kCount) {
      std::vector<int> shared =
          intersect(ordinary(r), ordinary((r + 1) % kCount));
      Link link{r, draw(random, pool, size(3, 8)), {}};
      link.reached = draw(random, shared, size(3, 6), link.left);
      if (link.left.size() < 3 || link.reached.size() < 3) break;
      chain.push_back(link);
      pool =
          unite(intersect(link.left, ordinary((r + 1) % kCount)), link.reached);
    }
    for (std::size_t k = 0; k < chain.size(); ++k) {
      const Link& link = chain[k];
      std::vector<int> outside;
      if (k + 1 < chain.size()) {
        std::vector<int> inside = ordinary(link.schema);
        for (int id : chain[k + 1].reached) {
          if (!std::binary_search(inside.begin(), inside.end(), id)) {
            outside.push_back(id);
          }
        }
      }
      std::vector<int> rest = link.reached;
      std::shuffle(rest.begin(), rest.end(), random);
      for (int d = 0; d < 3 && !rest.empty(); ++d) {
        std::size_t take = d == 2
                               ? rest.size()
                               : std::min<std::size_t>(size(1, 2), rest.size());
        std::vector<int> right(rest.end() - static_cast<long>(take),
                               rest.end());
        rest.resize(rest.size() - take);
        if (!outside.empty()) {
          right.push_back(
              outside[size(0, static_cast<int>(outside.size()) - 1)]);
        }
        std::sort(right.begin(), right.end());
        right.erase(std::unique(right.begin(), right.end()), right.end());
        append_line(out, names(link.left), names(right));
        ++written;
      }
      if (!outside.empty()) {
        append_line(out, names(link.left),
                    names(draw(random, outside, size(1, 2))));
        ++written;
      }
    }
  }
  if (lost) {
    // Sub-schema 0's undetermined name and two others of it to sub-schema
    // 1's: no closure within sub-schema 1 holds the first, which nothing
    // determines, so it is lost, and found so after every other decision.
    std::vector<int> left = draw(random, ordinary(0), 2);
    left.push_back(kOrdinary);
    append_line(out, names(left), names({kOrdinary + 1}));
  }
  return out;
}

// K copies of the undetermined family over disjoint names, their
// sub-schemas one after the other and their dependencies taken in turns, so
// that consecutive searches grow to different closures.
std::string clusters(int count, int dependencies) {
  std::vector<std::vector<std::string>> lines(static_cast<std::size_t>(count));
  std::string schemas;
  for (int k = 0; k < count; ++k) {
    std::string one = undetermined(dependencies / count, k + 1);
    std::size_t blank = one.find("\n\n");
    schemas += one.substr(0, blank + 1);
    for (std::size_t start = blank + 2; start < one.size();) {
      std::size_t feed = one.find('\n', start);
      lines[static_cast<std::size_t>(k)].push_back(
          one.substr(start, feed - start + 1));
      start = feed + 1;
    }
  }
  std::string out = schemas + "\n";
  for (std::size_t i = 0;; ++i) {
    bool any = false;
    for (const auto& cluster : lines) {
      if (i < cluster.size()) {
        out += cluster[i];
        any = true;
      }
    }
    if (!any) return out;
  }
}

std::string lost_names(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "A" + std::to_string(i) + "\n";
  out += "\n";
  for (int i = 0; i < n; ++i) {
    out += "A" + std::to_string(i) + "->A" + std::to_string((i + 1) % n) + "\n";
  }
  return out;
}

// The dependencies Ai->Ai+1 from i = n-1 down to 0.
void append_chain_reversed(std::string& out, int n) {
  for (int i = n - 1; i >= 0; --i) {
    append_name(out, i);
    out += "->";
    append_name(out, i + 1);
    out += '\n';
  }
}

std::string chase_rows(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    append_name(out, i);
    out += ',';
    append_name(out, i + 1);
    out += '\n';
  }
  out += '\n';
  append_chain_reversed(out, n);
  return out;
}

// chase-rows N with the unrelated sub-schema u,v last.
std::string chase_rows_loose(int n) {
  std::string rows = chase_rows(n);
  return rows.insert(rows.find("\n\n") + 1, "u,v\n");
}

std::string chase_keyed(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "S," + numbered('A', i) + '\n';
  for (int i = 0; i < n; ++i) {
    out += numbered('B', i) + ',' + numbered('C', i) + '\n';
  }
  out += '\n';
  for (int i = 0; i < n; ++i) out += "S->" + numbered('B', i) + '\n';
  return out;
}

std::string chase_key(int n, bool final_row) {
  std::string out;
  std::vector<std::string> xs;
  for (int i = 0; i < n; ++i) {
    xs.push_back(numbered('x', i));
    out += "K," + xs.back() + '\n';
  }
  if (final_row) out += "Y,W\n";
  out += '\n';
  append_line(out, {"K"}, xs);
  if (final_row) out += "Y->K\n";
  return out;
}

std::string chase_signature(int k, int d) {
  std::string out;
  std::vector<std::string> xs;
  for (int i = 0; i < k; ++i) {
    xs.push_back(numbered('x', i));
    out += "K," + xs.back() + '\n';
  }
  for (int m = 0; m < d; ++m) {
    out += numbered('y', m) + ',' + numbered('z', m) + '\n';
  }
  out += '\n';
  append_line(out, {"K"}, xs);
  for (int m = 0; m < d; ++m) {
    std::vector<std::string> left = xs;
    left.push_back(numbered('y', m));
    append_line(out, left, {numbered('z', m)});
  }
  return out;
}

std::string one_schema(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    out += numbered('N', i);
  }
  out += "\n\n";
  for (int i = 0; i < n; ++i) {
    append_line(out, {numbered('N', i)}, {numbered('M', i)});
  }
  return out;
}

std::string chase_relay(int n) {
  std::vector<std::string> rows = {"X,Y0\n", "X,V\n"};
  for (int i = 1; i <= n; ++i) {
    rows.push_back("X," + numbered('W', i) + '\n');
    rows.push_back(numbered('W', i) + ',' + numbered('Y', i) + '\n');
  }
  std::shuffle(rows.begin(), rows.end(), std::mt19937(27));
  std::string out;
  for (const std::string& row : rows) out += row;
  out += "\nX->Y0\n";
  std::vector<std::string> ws;
  for (int i = 1; i <= n; ++i) {
    ws.push_back(numbered('W', i));
    append_line(out, {ws.back()}, {numbered('Y', i)});
    append_line(out, {"X", numbered('Y', i - 1)}, {numbered('Y', i)});
  }
  append_line(out, {"V"}, ws);
  return out;
}

std::string chase_shared(int m, int n) {
  std::string out;
  std::vector<std::string> xs;
  std::vector<std::string> all;
  for (int j = 0; j < m; ++j) {
    out += "A," + numbered('D', j) + '\n';
    all.push_back(numbered('D', j));
  }
  for (int i = 0; i < n; ++i) {
    xs.push_back(numbered('X', i));
    all.push_back(xs.back());
  }
  append_names(out, xs);
  out += "\nA,V\n\n";
  append_line(out, {"A"}, xs);
  append_line(out, {"V"}, all);
  return out;
}

std::string chase_chain(int n) {
  std::string out = "A0,B\n";
  for (int i = 0; i <= n; ++i) {
    if (i > 0) out += ',';
    append_name(out, i);
  }
  out += "\n\n";
  append_chain_reversed(out, n);
  return out;
}

std::string chase_wide(int n, int w) {
  std::string shared;
  for (int k = 1; k <= w; ++k) shared += "L" + std::to_string(k) + ",";
  std::string out;
  for (int j = 0; j < n; ++j) {
    out +=
        shared + "X" + std::to_string(j) + ",X" + std::to_string(j + 1) + '\n';
  }
  out += '\n';
  for (int j = n - 1; j >= 1; --j) {
    out +=
        shared + "X" + std::to_string(j) + "->X" + std::to_string(j + 1) + '\n';
  }
  return out;
}

std::string ab_chain(int n) {
  std::string out;
  for (const char* side : {"A", "B"}) {
    for (int i = 0; i < n; ++i) {
      out += (i > 0 ? "," : "") + std::string(side) + std::to_string(i);
    }
    out += "\n";
  }
  out += "\n";
  for (int i = 0; i < n; ++i) {
    out += "A" + std::to_string(i) + "->B" + std::to_string(i) + "\n";
    out += "B" + std::to_string(i) + "->A" + std::to_string(i + 1) + "\n";
  }
  return out;
}

std::string repeat(int n) {
  std::string out = "A,B\n\nA->B";
  for (int i = 1; i < n; ++i) out += ",B";
  return out + "\n";
}

// The 8-name subsets of 16 names, as bit masks, in a fixed random order.
std::vector<unsigned> subsets_of_16() {
  std::vector<unsigned> masks;
  for (unsigned mask = 0; mask < (1u << 16); ++mask) {
    if (__builtin_popcount(mask) == 8) masks.push_back(mask);
  }
  std::mt19937 random(1616);
  std::shuffle(masks.begin(), masks.end(), random);
  return masks;
}

std::vector<std::string> subset(char prefix, unsigned mask) {
  std::vector<std::string> names;
  for (int k = 0; k < 16; ++k) {
    if ((mask >> k) & 1) names.push_back(numbered(prefix, k));
  }
  return names;
}

std::string subset_ladder(int n, int probes, int width, bool one) {
  const std::vector<std::string> all = subset('u', 0xffff);
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> names = level('l', i, width);
    for (const std::string& name : level('l', i + 1, width)) {
      names.push_back(name);
    }
    names.insert(names.end(), all.begin(), all.end());
    append_names(out, names);
    out += '\n';
  }
  out += '\n';
  for (int i = 0; i < n; ++i) {
    for (const std::string& name : level('l', i + 1, width)) {
      append_line(out, level('l', i, width), {name});
    }
  }
  const std::vector<unsigned> masks = subsets_of_16();
  for (int j = 0; j < probes; ++j) {
    std::vector<std::string> left = level('l', n, width);
    const unsigned mask =
        one ? 1u << (j % 16)
            : masks[static_cast<std::size_t>(j) % masks.size()];
    for (const std::string& name : subset('u', mask)) {
      left.push_back(name);
    }
    append_line(out, left, {level('l', 1, width).front()});
  }
  append_line(out, level('l', n, width), level('l', 0, width));
  return out;
}

std::string scan_look(int m, int probes) {
  std::string out;
  for (int j = 0; j < m; ++j) {
    append_names(out, {numbered('v', j), numbered('a', j), "t"});
    out += '\n';
    append_names(out, {numbered('a', j), numbered('y', j)});
    out += '\n';
  }
  std::vector<std::string> big = {"s"};
  std::vector<std::string> every_v;
  every_v.reserve(static_cast<std::size_t>(m) + 1);
  for (int j = 0; j < m; ++j) every_v.push_back(numbered('v', j));
  big.insert(big.end(), every_v.begin(), every_v.end());
  const std::vector<std::string> all = subset('u', 0xffff);
  big.insert(big.end(), all.begin(), all.end());
  big.push_back("zz");
  append_names(out, big);
  out += "\n\n";
  for (int j = 0; j < m; ++j) {
    append_line(out, {numbered('a', j)}, {numbered('y', j)});
  }
  for (int j = 0; j < m; ++j) {
    append_line(out, {numbered('v', j)}, {numbered('y', j)});
  }
  const std::vector<unsigned> masks = subsets_of_16();
  for (int j = 0; j < probes; ++j) {
    std::vector<std::string> left = {"s", "e"};
    for (const std::string& name :
         subset('u', masks[static_cast<std::size_t>(j) % masks.size()])) {
      left.push_back(name);
    }
    append_line(out, left, {"v0"});
  }
  for (int j = 0; j < m; ++j) {
    append_line(out, {numbered('v', j)}, {numbered('h', j)});
    append_line(out, {numbered('h', j)}, {numbered('a', j)});
  }
  append_line(out, {"s"}, {"g"});
  every_v.push_back("t");
  append_line(out, {"g"}, every_v);
  append_line(out, {"e"}, {"zz"});
  return out;
}

std::string one_name(int n, bool lost) {
  std::string out;
  for (int i = 0; i < n; ++i) out += "A\n";
  out += "A,B\nB,C\n\nA->B\nB->C\nA->C\n";
  if (lost) out += "A->D\n";
  return out;
}

std::string wide_name(int n) {
  std::string out;
  for (int k = 0; k < n; ++k) {
    append_names(out, {"w", numbered('q', k)});
    out += '\n';
  }
  for (int j = 0; j < n; ++j) {
    append_names(out, {numbered('b', j), numbered('d', j)});
    out += '\n';
  }
  out += '\n';
  for (int j = 0; j < n; ++j) {
    append_line(out, {"w", numbered('b', j)}, {numbered('d', j)});
  }
  std::vector<std::string> every_q;
  every_q.reserve(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) every_q.push_back(numbered('q', k));
  append_line(out, {"zz"}, every_q);
  for (int j = 0; j < n; ++j) {
    append_line(out, {numbered('b', j)}, {numbered('c', j)});
    append_line(out, {numbered('c', j)}, {numbered('d', j)});
  }
  return out;
}

std::string wide_walk(int m, int parts) {
  std::string out;
  std::vector<std::string> big;
  std::vector<std::vector<std::string>> part(static_cast<std::size_t>(parts));
  for (int i = 0; i < m; ++i) {
    append_names(out,
                 {numbered('c', i), numbered('c', i + 1), numbered('r', i)});
    out += '\n';
    big.push_back(numbered('r', i));
    part[static_cast<std::size_t>(i % parts)].push_back(numbered('r', i));
  }
  big.push_back("t");
  if (parts > 1) {
    for (std::vector<std::string>& names : part) {
      names.push_back("t");
      append_names(out, names);
      out += '\n';
    }
    out += '\n';
  } else {
    append_names(out, big);
    out += "\n\n";
  }
  append_line(out, {numbered('c', 0)}, {"t"});
  for (int i = 0; i < m; ++i) {
    append_line(out, {numbered('c', i)}, {numbered('h', i)});
    append_line(out, {numbered('h', i)},
                {numbered('c', i + 1), numbered('r', i)});
  }
  big.pop_back();
  append_line(out, big, {"t"});
  return out;
}

// The names of an input, counted as the runs between separators.
std::size_t count_names(const std::string& text) {
  std::size_t names = 0;
  bool inside = false;
  for (char c : text) {
    const bool separator = c == ',' || c == '\n' || c == '-' || c == '>';
    if (!separator && !inside) ++names;
    inside = !separator;
  }
  return names;
}

// Puts in front of input, whose sub-schemas and dependencies it keeps, a
// filler that spends the stored facts: one sub-schema R of Q one-name starts
// fsK and Q names fbK, fsK -> fh, fh -> every fbK (fh in no sub-schema, so
// the two are lost, and come last), and the probes fsK -> fc over the
// sub-schema {fb0, fc} with fb0 -> fc. Each probe's look at R from {sQ} gains
// all the bJ, a lemma of Q ids; Q is about the square root of 2.2 times the
// names of the whole, so that the lemmas' ids come to about 2.2 times those of
// the input.
std::string with_filler(const std::string& input) {
  const double names = static_cast<double>(count_names(input));
  // Q^2 = 2.2 (7 Q + names): the filler's own names are about 7 Q.
  const int q = static_cast<int>(
      std::ceil((15.4 + std::sqrt(15.4 * 15.4 + 8.8 * names)) / 2));
  std::vector<std::string> big;
  std::vector<std::string> every_b;
  big.reserve(2 * static_cast<std::size_t>(q));
  every_b.reserve(static_cast<std::size_t>(q));
  for (int k = 0; k < q; ++k) big.push_back("fs" + std::to_string(k));
  for (int k = 0; k < q; ++k) every_b.push_back("fb" + std::to_string(k));
  big.insert(big.end(), every_b.begin(), every_b.end());
  std::string out;
  append_names(out, big);
  out += "\nfb0,fc\n";
  const std::size_t blank = input.find("\n\n");
  out += input.substr(0, blank + 1);
  out += '\n';
  for (std::size_t k = 0; k < every_b.size(); ++k) {
    append_line(out, {big[k]}, {"fc"});
  }
  append_line(out, {"fb0"}, {"fc"});
  out += input.substr(blank + 2);
  // Lost, so last: a run ends at the first dependency it finds lost.
  append_line(out, {"fh"}, every_b);
  for (std::size_t k = 0; k < every_b.size(); ++k) {
    append_line(out, {big[k]}, {"fh"});
  }
  return out;
}

// The sub-schemas {pI, pI+1} for I < n, and the steps pI -> pI+1.
void append_pair_chain(std::string& out, int n) {
  for (int i = 0; i < n; ++i) {
    append_names(out, {numbered('p', i), numbered('p', i + 1)});
    out += '\n';
  }
}
void append_pair_steps(std::string& out, int n) {
  for (int i = 0; i < n; ++i) {
    append_line(out, {numbered('p', i)}, {numbered('p', i + 1)});
  }
}

// Sub-schemas {pI, pI+1} for I < 2N, each step pI -> pI+1 made only through
// a chain of N names mI_K in no sub-schema, and the probes pJ -> pJ+N for J <
// N: each probe's looks each walk a chain; positive but for the filler.
std::string hidden_walk(int n) {
  std::string out;
  append_pair_chain(out, 2 * n);
  out += '\n';
  for (int j = 0; j < n; ++j) {
    append_line(out, {numbered('p', j)}, {numbered('p', j + n)});
  }
  for (int i = 0; i < 2 * n; ++i) {
    std::string step = numbered('m', i) + '_';
    std::string previous = numbered('p', i);
    for (int k = 0; k < n; ++k) {
      std::string next = step + std::to_string(k);
      append_line(out, {previous}, {next});
      previous = next;
    }
    append_line(out, {previous}, {numbered('p', i + 1)});
  }
  return out;
}

// A ladder of N+1 one-name levels lI, sub-schemas {lI, lI+1} and the P names
// uJ, lI -> lI+1, the probes lN,uJ -> l1 for J < P, each with a name of its
// own, and lN -> l0 last: each probe's looks go round the ladder.
std::string own_name_ladder(int n, int probes) {
  std::vector<std::string> all;
  all.reserve(static_cast<std::size_t>(probes));
  for (int j = 0; j < probes; ++j) all.push_back(numbered('u', j));
  std::string out;
  for (int i = 0; i < n; ++i) {
    std::vector<std::string> names = {numbered('l', i), numbered('l', i + 1)};
    names.insert(names.end(), all.begin(), all.end());
    append_names(out, names);
    out += '\n';
  }
  out += '\n';
  for (int i = 0; i < n; ++i) {
    append_line(out, {numbered('l', i)}, {numbered('l', i + 1)});
  }
  for (int j = 0; j < probes; ++j) {
    append_line(out, {numbered('l', n), all[static_cast<std::size_t>(j)]},
                {numbered('l', 1)});
  }
  append_line(out, {numbered('l', n)}, {numbered('l', 0)});
  return out;
}

// Sub-schemas {pI, pI+1} for I < 2N and pI -> pI+1, and the probes pJ,pJ+1
// -> pJ+N for J < N: left sides of two ids, each walking N steps; positive.
std::string pair_probes(int n) {
  std::string out;
  append_pair_chain(out, 2 * n);
  out += '\n';
  for (int j = 0; j < n; ++j) {
    append_line(out, {numbered('p', j), numbered('p', j + 1)},
                {numbered('p', j + n)});
  }
  append_pair_steps(out, 2 * n);
  return out;
}

// The chain of pair_probes, with N groups of dependencies that share a left
// side pJ,xJ (xJ in the sub-schema {xJ, yJ}): pJ,xJ -> pJ+N-K for K < 4, and
// pJ,xJ -> zJ, which nothing reaches within a sub-schema {zJ, yJ}, at the
// end: each group's search together fails, and its members are searched
// alone.
std::string group_lost(int n) {
  std::string out;
  append_pair_chain(out, 2 * n);
  for (int j = 0; j < n; ++j) {
    append_names(out, {numbered('x', j), numbered('y', j)});
    out += '\n';
    append_names(out, {numbered('z', j), numbered('y', j)});
    out += '\n';
  }
  out += '\n';
  for (int j = 0; j < n; ++j) {
    const std::vector<std::string> left = {numbered('p', j), numbered('x', j)};
    for (int k = 0; k < 4; ++k) {
      append_line(out, left, {numbered('p', j + n - k)});
    }
  }
  append_pair_steps(out, 2 * n);
  // Lost, so last: a run ends at the first dependency it finds lost.
  for (int j = 0; j < n; ++j) {
    append_line(out, {numbered('p', j), numbered('x', j)}, {numbered('z', j)});
  }
  return out;
}

// w in K sub-schemas {w, qI_0, ..., qI_W-1}, every qI_J determined by zz,
// which nothing reaches; P sub-schemas {bJ, dJ}, the probes w,bJ -> dJ, then
// bJ -> cJ and cJ -> dJ: wide-name with the count of w's sub-schemas apart
// from the probes', each of W names more; positive.
std::string held_by(int k, int probes, int width) {
  std::string out;
  std::vector<std::string> every_q;
  for (int i = 0; i < k; ++i) {
    std::vector<std::string> names = {"w"};
    for (int j = 0; j < width; ++j) {
      names.push_back(numbered('q', i) + '_' + std::to_string(j));
      every_q.push_back(names.back());
    }
    append_names(out, names);
    out += '\n';
  }
  for (int j = 0; j < probes; ++j) {
    append_names(out, {numbered('b', j), numbered('d', j)});
    out += '\n';
  }
  out += '\n';
  for (int j = 0; j < probes; ++j) {
    append_line(out, {"w", numbered('b', j)}, {numbered('d', j)});
  }
  append_line(out, {"zz"}, every_q);
  for (int j = 0; j < probes; ++j) {
    append_line(out, {numbered('b', j)}, {numbered('c', j)});
    append_line(out, {numbered('c', j)}, {numbered('d', j)});
  }
  return out;
}

// Course exercises at random, each ending with the empty line after its
// dependencies.
std::string exercises(int count) {
  std::mt19937 random(40);
  auto pick = [&random](int low, int high) {
    return std::uniform_int_distribution<int>(low, high)(random);
  };
  std::string out;
  for (int e = 0; e < count; ++e) {
    const int names = pick(6, 16);
    std::vector<int> all(static_cast<std::size_t>(names));
    for (int k = 0; k < names; ++k) all[static_cast<std::size_t>(k)] = k;
    auto draw = [&](int low, int high) {
      return ::draw(random, all,
                    static_cast<std::size_t>(pick(low, std::min(high, names))));
    };
    for (int r = pick(1, 4); r > 0; --r) {
      append_list(out, draw(3, 12));
      out += '\n';
    }
    out += '\n';
    for (int d = 0; d < 40; ++d) append_dependency(out, draw(1, 3), draw(1, 2));
    out += '\n';
  }
  return out;
}

// The first count names of 1 to 4 bytes from a 62-byte alphabet, shortest
// first: the most distinct names that fit in an input of a given size.
std::vector<std::string> shortest_names(std::size_t count) {
  static const char kAlphabet[] =
      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
  constexpr std::size_t kLetters = sizeof kAlphabet - 1;
  std::vector<std::string> names;
  names.reserve(count);
  for (std::size_t length = 1; length <= 4 && names.size() < count; ++length) {
    std::string name(length, kAlphabet[0]);
    std::vector<std::size_t> digits(length, 0);
    while (names.size() < count) {
      names.push_back(name);
      std::size_t k = length;
      while (k > 0 && ++digits[k - 1] == kLetters) {
        digits[k - 1] = 0;
        name[k - 1] = kAlphabet[0];
        --k;
      }
      if (k == 0) break;
      name[k - 1] = kAlphabet[digits[k - 1]];
    }
  }
  return names;
}

std::string short_names(std::size_t bytes) {
  // A name and its separator take its length and about 1.2 bytes.
  std::size_t count = 0;
  for (double used = 0; used < static_cast<double>(bytes); ++count) {
    const std::size_t length = count < 62       ? 1
                               : count < 3906   ? 2
                               : count < 242234 ? 3
                                                : 4;
    used += static_cast<double>(length) + 1.2;
  }
  std::vector<std::string> names = shortest_names(count);
  std::mt19937 random(4711);
  std::shuffle(names.begin(), names.end(), random);
  auto size = [&random](int low, int high) {
    return static_cast<std::size_t>(
        std::uniform_int_distribution<int>(low, high)(random));
  };
  std::string out;
  std::size_t next = 0;
  auto append = [&](std::size_t n) {
    for (std::size_t k = 0; k < n && next < names.size(); ++k) {
      if (k > 0) out += ',';
      out += names[next++];
    }
  };
  while (next < names.size() / 4) {
    append(size(1, 6));
    out += '\n';
  }
  out += '\n';
  // Two names at least are left for every line.
  while (next + 1 < names.size()) {
    append(std::min(size(1, 3), names.size() - next - 1));
    out += "->";
    append(size(1, 3));
    out += '\n';
  }
  return out;
}

int usage() {
  std::fputs(
      "usage: tiskorumo_workload overview | ring N [reverse] | "
      "mined positive|lost|lost-percent [D [A]] | io N | commas N |\n"
      "star N [descending|shuffled] | "
      "ladder N W | "
      "pair-ring N "
      "|\n"
      "memo-chain N M | undetermined D | undetermined-lost D |\n"
      "clusters K D | lost-names N |\n"
      "ab-chain N | repeat N | chase-rows N [loose] | chase-chain N |\n"
      "chase-wide N W | chase-keyed N | chase-key N [final] |\n"
      "chase-signature K D | one-schema N | chase-relay N | chase-shared M N "
      "|\n"
      "subset-ladder N P [W [one]] | scan-look M P | one-name N positive|lost "
      "|\n"
      "wide-name N | wide-walk M [halves|parts K] | short-names B |\n"
      "exercises N | hidden-walk N | own-name-ladder N P | pair-probes N |\n"
      "group-lost N | held-by K P | filler KIND ARGS...\n",
      stderr);
  return 1;
}

// Writes the input that argv names into out; non-zero on a bad command.
int write_workload(int argc, char** argv, std::string& out) {
  if (argc < 2) return usage();
  std::string kind = argv[1];
  if (kind == "overview") {
    out = "A,B\nB,C\n\nA->B\nB->C\nC->A\n";
  } else if (kind == "ring" && argc >= 3) {
    out = ring(std::atoi(argv[2]),
               argc >= 4 && std::string(argv[3]) == "reverse");
  } else if (kind == "mined" && argc >= 3) {
    const std::string which = argv[2];
    out = mined(which == "lost"           ? Losses::kLast
                : which == "lost-percent" ? Losses::kOnePercent
                                          : Losses::kNone,
                argc >= 4 ? std::atoi(argv[3]) : 180000,
                argc >= 5 ? std::atoi(argv[4]) : 63);
  } else if (kind == "io" && argc >= 3) {
    out = io(std::atoi(argv[2]));
  } else if (kind == "commas" && argc >= 3) {
    out.assign(static_cast<std::size_t>(std::atoi(argv[2])), ',');
    out += "A\n\n->A\n";
  } else if (kind == "star" && argc >= 3) {
    const std::string order = argc >= 4 ? argv[3] : "";
    out = star(std::atoi(argv[2]), order == "descending" ? Order::kDescending
                                   : order == "shuffled" ? Order::kShuffled
                                                         : Order::kAscending);
  } else if (kind == "ladder" && argc >= 4) {
    out = ladder(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "pair-ring" && argc >= 3) {
    out = pair_ring(std::atoi(argv[2]));
  } else if (kind == "memo-chain" && argc >= 4) {
    out = memo_chain(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "clusters" && argc >= 4) {
    out = clusters(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "chase-rows" && argc >= 3) {
    out = argc >= 4 && std::string(argv[3]) == "loose"
              ? chase_rows_loose(std::atoi(argv[2]))
              : chase_rows(std::atoi(argv[2]));
  } else if (kind == "chase-keyed" && argc >= 3) {
    out = chase_keyed(std::atoi(argv[2]));
  } else if (kind == "chase-key" && argc >= 3) {
    out = chase_key(std::atoi(argv[2]),
                    argc >= 4 && std::string(argv[3]) == "final");
  } else if (kind == "chase-signature" && argc >= 4) {
    out = chase_signature(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "one-schema" && argc >= 3) {
    out = one_schema(std::atoi(argv[2]));
  } else if (kind == "chase-relay" && argc >= 3) {
    out = chase_relay(std::atoi(argv[2]));
  } else if (kind == "chase-shared" && argc >= 4) {
    out = chase_shared(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "chase-chain" && argc >= 3) {
    out = chase_chain(std::atoi(argv[2]));
  } else if (kind == "chase-wide" && argc >= 4) {
    out = chase_wide(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "subset-ladder" && argc >= 4) {
    out = subset_ladder(std::atoi(argv[2]), std::atoi(argv[3]),
                        argc >= 5 ? std::max(1, std::atoi(argv[4])) : 2,
                        argc >= 6 && std::string(argv[5]) == "one");
  } else if (kind == "scan-look" && argc >= 4) {
    out = scan_look(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "wide-name" && argc >= 3) {
    out = wide_name(std::atoi(argv[2]));
  } else if (kind == "wide-walk" && argc >= 3) {
    out = wide_walk(std::atoi(argv[2]),
                    argc >= 5 && std::string(argv[3]) == "parts"
                        ? std::max(1, std::atoi(argv[4]))
                    : argc >= 4 && std::string(argv[3]) == "halves" ? 2
                                                                    : 1);
  } else if (kind == "filler" && argc >= 3) {
    // The filler in front of the rest of the command's input.
    std::vector<char*> rest(argv + 1, argv + argc);
    std::string inner;
    const int status =
        write_workload(static_cast<int>(rest.size()), rest.data(), inner);
    if (status != 0) return status;
    out = with_filler(inner);
  } else if (kind == "hidden-walk" && argc >= 3) {
    out = hidden_walk(std::atoi(argv[2]));
  } else if (kind == "own-name-ladder" && argc >= 4) {
    out = own_name_ladder(std::atoi(argv[2]), std::atoi(argv[3]));
  } else if (kind == "pair-probes" && argc >= 3) {
    out = pair_probes(std::atoi(argv[2]));
  } else if (kind == "group-lost" && argc >= 3) {
    out = group_lost(std::atoi(argv[2]));
  } else if (kind == "held-by" && argc >= 4) {
    out = held_by(std::atoi(argv[2]), std::atoi(argv[3]),
                  argc >= 5 ? std::max(1, std::atoi(argv[4])) : 1);
  } else if (kind == "one-name" && argc >= 4) {
    out = one_name(std::atoi(argv[2]), std::string(argv[3]) == "lost");
  } else if (kind == "undetermined" && argc >= 3) {
    out = undetermined(std::atoi(argv[2]));
  } else if (kind == "undetermined-lost" && argc >= 3) {
    out = undetermined(std::atoi(argv[2]), 0, true);
  } else if (kind == "lost-names" && argc >= 3) {
    out = lost_names(std::atoi(argv[2]));
  } else if (kind == "ab-chain" && argc >= 3) {
    out = ab_chain(std::atoi(argv[2]));
  } else if (kind == "repeat" && argc >= 3) {
    out = repeat(std::atoi(argv[2]));
  } else if (kind == "short-names" && argc >= 3) {
    out = short_names(static_cast<std::size_t>(std::atol(argv[2])));
  } else if (kind == "exercises" && argc >= 3) {
    out = exercises(std::atoi(argv[2]));
  } else {
    return usage();
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string out;
  const int status = write_workload(argc, argv, out);
  if (status != 0) return status;
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() ? 0 : 1;
}
