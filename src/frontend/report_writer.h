// Writes the report: the echo of the sub-schemas and the dependencies, and
// the verdict line. Every line ends with CR LF and is flushed.
#ifndef TISKORUMO_FRONTEND_REPORT_WRITER_H_
#define TISKORUMO_FRONTEND_REPORT_WRITER_H_

#include <ostream>
#include <string_view>

#include "analysis/dependency_types.h"
#include "analysis/model/input.h"

namespace tiskorumo {

// The verdict texts, in ISO 8859-2, and in UTF-8 for --utf8 and UTF-8
// terminals.
inline constexpr std::string_view kPreservingVerdict =
    "f\xFCgg\xF5s\xE9g\xF6rz\xF5";
inline constexpr std::string_view kNotPreservingVerdict =
    "nem f\xFCgg\xF5s\xE9g\xF6rz\xF5";
inline constexpr std::string_view kPreservingVerdictUtf8 =
    "f\xC3\xBCgg\xC5\x91s\xC3\xA9g\xC3\xB6rz\xC5\x91";
inline constexpr std::string_view kNotPreservingVerdictUtf8 =
    "nem f\xC3\xBCgg\xC5\x91s\xC3\xA9g\xC3\xB6rz\xC5\x91";

// The lossless-join verdicts, likewise.
inline constexpr std::string_view kLosslessVerdict = "vesztes\xE9gmentes";
inline constexpr std::string_view kNotLosslessVerdict =
    "nem vesztes\xE9gmentes";
inline constexpr std::string_view kLosslessVerdictUtf8 =
    "vesztes\xC3\xA9gmentes";
inline constexpr std::string_view kNotLosslessVerdictUtf8 =
    "nem vesztes\xC3\xA9gmentes";

enum class VerdictEncoding { kIso8859_2, kUtf8 };

// Writes text and a CR LF, then flushes.
std::ostream& write_line(std::ostream& out, std::string_view text);

// One line per sub-schema, its names joined by commas.
std::ostream& operator<<(std::ostream& out, const Decomposition& decomposition);

// One line per dependency: the joined left side, "->", the joined right side.
std::ostream& operator<<(std::ostream& out, const DependencyList& dependencies);

// The echo of input: its sub-schema lines, an empty line, its dependency
// lines and another empty line, each as read. The bytes are those of the
// two operators above on the lists the lines give.
std::ostream& write_echo(std::ostream& out, const Input& input);

// Writes the verdict line. The output file gets an empty line before a
// positive verdict; standard output never does.
void write_verdict(std::ostream& out, bool preserved, bool to_output_file,
                   VerdictEncoding encoding = VerdictEncoding::kIso8859_2);

// Writes the lossless-join verdict line, which follows the preservation
// verdict's line.
void write_lossless_verdict(std::ostream& out, bool lossless,
                            VerdictEncoding encoding);

}  // namespace tiskorumo

#endif  // TISKORUMO_FRONTEND_REPORT_WRITER_H_
