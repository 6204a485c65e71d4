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
// decide_lossless tries the engines in this order, each in a file of its
// own (chase_*.cpp, with a prose account at its top), the first that
// settles the answer giving it:
//   - a name that no sub-schema holds makes it lossy at once, and a
//     sub-schema of every name lossless;
//   - for the verdict alone on at most 64 rows, the chase on masks of rows
//     (chase_masks.cpp);
//   - the closures of the sub-schemas (chase_closures.cpp): a row can
//     become all a only if its sub-schema's closure holds every name, so
//     when none does it is lossy, and the closures are the proof (but for
//     the facts of a small tableau, which the chase shows as textbooks
//     do);
//   - the chase of a alone (chase_distinguished.cpp), which keeps one set
//     per dependency and no state per row: it finds the row that becomes
//     all a through a's, or a final tableau in which two rows agree on a
//     left side only where both hold a;
//   - the chase on stored cells, which shares any symbol: for the verdict
//     alone chase_verdict.cpp, with the facts chase_cells.cpp.
// Memory is linear in the input but for the last, which stores the cells
// that the chase merges; time is O(k * N) for k sub-schemas and N ids,
// quadratic at most, but for the last, whose worst case is
// O(k * n * log k * L) for n names and L the most left-side ids over the
// dependencies that hold one column (see each file). With the facts, the
// answer is checked apart from the chase (chase_checks.h) in the builds
// with asserts.
#ifndef TISKORUMO_ANALYSIS_LOSSLESS_LOSSLESS_JOIN_H_
#define TISKORUMO_ANALYSIS_LOSSLESS_LOSSLESS_JOIN_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "analysis/dependency_types.h"
#include "analysis/model/id_lists.h"
#include "analysis/model/input.h"
#include "analysis/model/offsets.h"
#include "analysis/model/problem.h"

namespace tiskorumo {

// The lossless-join problem on dense ids: one per distinct name.
struct LosslessProblem {
  // Ids are ordered like the names, unless made with
  // ProblemDetail::kIdsOnly.
  std::size_t name_count = 0;
  // Unless made with ProblemDetail::kIdsOnly, the name of every id; the
  // views point into the lists the problem was made from.
  std::vector<std::string_view> name_of_id;
  // Every sub-schema, in input order, as ascending distinct ids: each is a
  // row of the tableau. Made with ProblemDetail::kIdsOnly, for the verdict
  // alone, a sub-schema of one name that another holds is dropped, as the
  // join is the same without it.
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

// One step of the chase that makes a row all a, between two rows: rows[0]
// and rows[1] (ascending) agree on the dependency's left side, so in
// column their two symbols become one: replaced gives way to kept (a, or
// else the symbol that began in the lower row), in every row of the column
// that holds it.
struct ChaseStep {
  std::uint32_t dependency;  // among problem.dependencies
  std::uint32_t rows[2];
  AttributeId column;
  std::uint32_t replaced = kDistinguished;
  std::uint32_t kept = kDistinguished;
};

// One step for every row: row holds a in every column of the dependency's
// left side and in column, so every row that holds a in every column of the
// left side takes a in column, now or once later steps give it those a's.
// Twelve bytes, as a long chain takes a step per name.
struct RowStep {
  std::uint32_t dependency;  // among problem.dependencies
  std::uint32_t row;
  AttributeId column;
};

// The decomposition of two sub-schemas: lossless exactly when the closure
// of their intersection holds all of one of the two differences.
struct BinaryTest {
  IdList common;   // R1 ∩ R2
  IdList closure;  // of common, under all the dependencies
  int covers = 0;  // 1 when it holds R1 ∖ R2, 2 when R2 ∖ R1, else 0
};

// How a lossy answer with every name held and some sub-schema is shown.
enum class LossyProof {
  kNone,
  // No sub-schema's closure holds every name: a row holds a only in the
  // closure of its sub-schema, so none can become all a.
  kClosures,
  // The tableau the chase ends with, as stored cells.
  kCells,
  // The tableau the chase ends with, in which two rows agree on a left
  // side only where both hold a: row i holds a in the closure C of its
  // sub-schema under the rules X -> gains[d] of the dependencies X -> Y;
  // for each X -> Y with X in C, in each column y of Y outside C where
  // shared[d] gives a class, that class, which the rows share; and its
  // own symbols in the other columns.
  kClosureRows,
};

struct LosslessFacts {
  bool lossless = false;
  // The names no sub-schema holds, ascending: each makes it lossy.
  IdList unheld;

  // With facts, when lossless: the row that became all a, and the steps it
  // needs, in the order of the chase, either all between two rows (steps)
  // or all for every row (row_steps). A step between two rows starts from
  // rows that agree on the dependency's left side after the steps before
  // it; a step for every row from a row that holds a on the left side and
  // in the column in the closure of its sub-schema under the steps before
  // it, each read as the rule left side -> column, under all of which the
  // row's closure holds every name.
  std::uint32_t row = 0;
  std::vector<ChaseStep> steps;
  std::vector<RowStep> row_steps;

  // With facts, when lossy, every name held and some sub-schema there.
  LossyProof proof = LossyProof::kNone;
  // kClosures: per sub-schema, a name its closure lacks.
  IdList lacking;
  // kCells: the tableau the chase ends with, which satisfies every
  // dependency. Row i's stored cells are cell_column and cell_class from
  // row_begin[i] to row_begin[i + 1], columns ascending; a class of 0 is a,
  // any other is shared by exactly the cells that hold it. A column with no
  // cell in a row holds a symbol of that row's own.
  Offsets row_begin;
  std::vector<AttributeId> cell_column;
  std::vector<std::uint32_t> cell_class;
  // kClosureRows: per dependency, the columns of its right side that every
  // row holding a on its left side holds a in, ascending; and per
  // dependency, a class for each id of its right side, or UINT32_MAX
  // (empty when none has one).
  IdLists gains;
  IdLists shared;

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
  // Lossy at once when no sub-schema's closure holds every name; but with
  // the facts, a tableau of at most facts_tableau_cells cells is chased,
  // to be shown as the chase leaves it, as textbooks do.
  bool closure_test = true;
  std::size_t facts_tableau_cells = 4096;
  // The chase of a alone before the chase on cells, with its budgets: the
  // closures of rows it may take, this many per row and 16 more, and the
  // rows it may look at to bring back, this many per id and 16 more.
  // Within them its time is O(k * N) for k sub-schemas and N ids; a first
  // round and one that finds nothing new take two closures a row.
  bool distinguished_chase = true;
  std::size_t closures_per_row = 4;
  std::size_t wakes_per_id = 4;
};

// Decides whether the decomposition of problem is lossless; with
// kFacts, also the steps, the closures or the tableau that show it.
LosslessFacts decide_lossless(const LosslessProblem& problem,
                              LosslessDetail detail = LosslessDetail::kVerdict,
                              const ChaseOptions& options = {});

// Every shortcut of the chase off: the cell chase alone.
ChaseOptions chase_shortcuts_off();

// A lossless answer checked against its facts (chase_checks.h) before it
// is given.
struct CheckedLossless {
  LosslessFacts facts;
  // Whether the first chase's facts failed their check; the chase was then
  // made again with every shortcut off. checked is false when that failed
  // too, and the answer then says nothing.
  bool failed = false;
  bool checked = true;
  // Whether the check was left out because it would cost more than the
  // plain run's bounds allow (chase_check_affordable); never in a build
  // with asserts, which checks every answer.
  bool unaffordable = false;
};
CheckedLossless decide_lossless_checked(const LosslessProblem& problem,
                                        const ChaseOptions& options = {});

}  // namespace tiskorumo

#endif  // TISKORUMO_ANALYSIS_LOSSLESS_LOSSLESS_JOIN_H_
