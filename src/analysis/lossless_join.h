// The lossless-join test: the chase of the decomposition's tableau under
// the functional dependencies.
//
// The relation's attributes are every name of the input, each once: a
// relation's attributes are a set, so here copies of a repeated name are
// one name (unlike the preservation test, which counts them). The tableau
// has a row per sub-schema and a column per name; row i holds the
// distinguished symbol a in the columns of its sub-schema and a symbol of
// its own elsewhere. A dependency X -> Y applies to two rows that agree on
// X by equating their symbols in each column of Y, a winning over the
// others. The decomposition is lossless exactly when some row becomes all
// a.
//
// The chase keeps, per column, the symbols as classes of a union-find;
// only the cells that hold a or were ever merged are stored, so a cell
// untouched by the chase costs nothing. Per dependency, the rows whose
// cells on its left side are all stored are grouped by the classes of
// those cells, in one hash table keyed by the dependency and the classes;
// two rows meeting in a group are merged on the right side. At the start
// each dependency is looked at once, for the rows that hold the left name
// that fewest sub-schemas hold. After that, when classes merge, only the
// cells of the smaller one change their class, and each brings back only
// the dependencies whose left side holds its column, for its own row. The
// chase stops as soon as a row is all a. For the verdict alone, a tableau
// of at most 64 rows is chased on masks of rows instead; a larger one
// never renames the class of a in a column: a class that meets it becomes
// part of it, so a cell takes a once and the class of a is never walked,
// and a cell that takes a straight from its row's own symbol is kept as a
// key alone (10 to 12.5 bytes), the rows all a on a dependency's left side
// as one row per dependency.
//
// Worst case, for k sub-schemas, n names and L the most left-side ids over
// the dependencies that hold one column: the chase stores at most k * n
// cells, each changes its class at most log2(k) times, and each change
// costs at most L; so O(k * n * log k * L) time, and memory linear in the
// input plus the cells stored: some tens of bytes each with the facts,
// for the verdict alone about 12 a cell of a and some tens a cell merged
// while it held another symbol.
#ifndef TISKORUMO_ANALYSIS_LOSSLESS_JOIN_H_
#define TISKORUMO_ANALYSIS_LOSSLESS_JOIN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/dependency_types.h"
#include "analysis/input.h"
#include "analysis/offsets.h"
#include "analysis/problem.h"

namespace tiskorumo {

// The lossless-join problem on dense ids: one per distinct name.
struct LosslessProblem {
  // Ids are ordered like the names, unless made with
  // ProblemDetail::kIdsOnly.
  std::size_t name_count = 0;
  // Unless made with ProblemDetail::kIdsOnly, the name of every id; the
  // views point into the lists the problem was made from.
  std::vector<std::string_view> name_of_id;
  // Every sub-schema, in input order, as ascending distinct ids; none is
  // dropped, since each is a row of the tableau.
  IdLists schemas;
  // The dependencies X -> Y with Y not within X, in input order: X as
  // ascending distinct ids, Y likewise without the ids of X.
  RuleSides dependencies;
  // Unless made with ProblemDetail::kIdsOnly, each dependency's index in
  // the input's list.
  std::vector<std::uint32_t> dependency_origin;
};

LosslessProblem make_lossless_problem(
    const Decomposition& decomposition, const DependencyList& dependencies,
    ProblemDetail detail = ProblemDetail::kFull);
LosslessProblem make_lossless_problem(
    const Input& input, ProblemDetail detail = ProblemDetail::kFull);

// The symbol a in a step; other symbols are named by the row they began in.
inline constexpr std::uint32_t kDistinguished = UINT32_MAX;

// One application of a dependency: rows[0] and rows[1] agree on its left
// side, so in column their two symbols become one: replaced gives way to
// kept (a, or else the symbol of the lower row), in every row of the
// column that holds it.
struct ChaseStep {
  std::uint32_t dependency;  // among problem.dependencies
  std::uint32_t rows[2];     // ascending
  AttributeId column;
  std::uint32_t replaced;  // kDistinguished, or the row the symbol began in
  std::uint32_t kept;
};

// The decomposition of two sub-schemas: lossless exactly when the closure
// of their intersection holds all of one of the two differences.
struct BinaryTest {
  IdList common;   // R1 ∩ R2
  IdList closure;  // of common, under all the dependencies
  int covers = 0;  // 1 when it holds R1 ∖ R2, 2 when R2 ∖ R1, else 0
};

struct LosslessFacts {
  bool lossless = false;
  // The names no sub-schema holds, ascending: each makes it lossy.
  IdList unheld;

  // With facts, when lossless: the row that became all a, and the steps it
  // needs, in the order of the chase; each starts from rows that agree on
  // the dependency's left side after the steps before it.
  std::uint32_t row = 0;
  std::vector<ChaseStep> steps;

  // With facts, when lossy: the tableau the chase ends with, which satisfies
  // every dependency. Row i's stored cells are cell_column and cell_class
  // from row_begin[i] to row_begin[i + 1], columns ascending; a class of 0
  // is a, any other is shared by exactly the cells that hold it. A column
  // with no cell in a row holds a symbol of that row's own.
  Offsets row_begin;
  std::vector<AttributeId> cell_column;
  std::vector<std::uint32_t> cell_class;

  // With facts, for two sub-schemas that hold every name.
  bool has_binary_test = false;
  BinaryTest binary;
};

// How much decide_lossless finds out: the verdict alone, or the facts
// behind it as well.
enum class LosslessDetail { kVerdict, kFacts };

// The chase's shortcuts, each of which tests turn off: none changes a
// verdict.
struct ChaseOptions {
  // For the verdict alone, a tableau of at most 64 rows keeps each cell as
  // the mask of the rows of its class.
  bool row_masks = true;
  // A tableau small against the input keeps a table of every cell.
  bool dense_cells = true;
  // For the verdict alone on more rows than the masks take (or with them
  // off), the class of a keeps its name and a cell that takes a straight
  // from its own symbol is kept as a key alone.
  bool verdict_chase = true;
};

// Decides whether the decomposition of problem is lossless; with
// kFacts, also the steps or the tableau that show it.
LosslessFacts decide_lossless(const LosslessProblem& problem,
                              LosslessDetail detail = LosslessDetail::kVerdict,
                              const ChaseOptions& options = {});

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LOSSLESS_JOIN_H_
