#!/usr/bin/env python3
"""Grades a submitted decomposition with tiskorumo, for Gradescope.

usage: grade.py [--tool PATH] [--preserving yes|no] [--lossless yes|no]
                SUBMISSION RESULTS

SUBMISSION is the student's input file: sub-schemas, an empty line, the
dependencies. --preserving and --lossless give the exercise's expected
answers; each one given is a test worth one point. RESULTS is where
Gradescope's results.json is written (/autograder/results/results.json
there). A submission the tool cannot read scores 0, with the tool's
message. The script fails (status 1, no RESULTS) only when the tool
cannot be run or fails for a reason that is not the submission's.

Python 3 standard library only.
"""

import argparse
import json
import subprocess
import sys

# tiskorumo's exit statuses that the submission causes.
INPUT_UNREADABLE = 2
MALFORMED_INPUT = 4


def answer(text):
    if text not in ("yes", "no"):
        raise argparse.ArgumentTypeError("expected yes or no, not %r" % text)
    return text == "yes"


def names(items):
    return ",".join(items)


def dependency_text(dependency):
    return "%s->%s (line %d)" % (names(dependency["left"]),
                                 names(dependency["right"]),
                                 dependency["line"])


def preservation_output(document):
    """The lost dependencies and the repair, in a few lines."""
    lines = []
    dependencies = document["dependencies"]
    for lost in document["lost"]:
        dependency = dependencies[lost["dependency"]]
        grown = document["grown_sets"][lost["grown"]]
        lines.append("Lost: %s. From %s the sub-schemas give only %s, "
                     "without %s." %
                     (dependency_text(dependency), names(dependency["left"]),
                      names(grown), names(lost["missing"])))
    if document["repair"]:
        lines.append("Adding these sub-schemas would preserve them:")
        for added in document["repair"]:
            lines.append("  %s (for line %s)" %
                         (names(added["names"]),
                          ", ".join(str(n) for n in added["lines"])))
    return "\n".join(lines)


def verdict_text(value, yes, no):
    return yes if value else no


def grade(document, expected):
    tests = []
    if expected.preserving is not None:
        got = document["preserving"]
        output = "Expected %s; the submission is %s." % (
            verdict_text(expected.preserving, "dependency-preserving",
                         "not dependency-preserving"),
            verdict_text(got, "dependency-preserving",
                         "not dependency-preserving"))
        details = preservation_output(document)
        if details:
            output += "\n" + details
        tests.append({
            "name": "Dependency preservation",
            "score": 1 if got == expected.preserving else 0,
            "max_score": 1,
            "output": output,
        })
    if expected.lossless is not None:
        got = document["lossless"]
        tests.append({
            "name": "Lossless join",
            "score": 1 if got == expected.lossless else 0,
            "max_score": 1,
            "output": "Expected %s; the submission is %s." % (
                verdict_text(expected.lossless, "lossless", "not lossless"),
                verdict_text(got, "lossless", "not lossless")),
        })
    return tests


def unreadable(expected, message):
    tests = []
    if expected.preserving is not None:
        tests.append({"name": "Dependency preservation", "score": 0,
                      "max_score": 1, "output": message})
    if expected.lossless is not None:
        tests.append({"name": "Lossless join", "score": 0, "max_score": 1,
                      "output": message})
    return tests


def main():
    parser = argparse.ArgumentParser(
        description="Grade a decomposition with tiskorumo for Gradescope.")
    parser.add_argument("--tool", default="tiskorumo",
                        help="the tiskorumo binary (default: from PATH)")
    parser.add_argument("--preserving", type=answer,
                        help="yes if the answer must be dependency-preserving")
    parser.add_argument("--lossless", type=answer,
                        help="yes if the answer must be a lossless join")
    parser.add_argument("submission")
    parser.add_argument("results")
    expected = parser.parse_args()
    if expected.preserving is None and expected.lossless is None:
        parser.error("give --preserving, --lossless or both")

    command = [expected.tool, "--json"]
    if expected.lossless is not None:
        command.append("--lossless")
    command += ["--", expected.submission]
    try:
        run = subprocess.run(command, capture_output=True, check=False)
    except OSError as error:
        print("grade.py: cannot run %s: %s" % (expected.tool, error),
              file=sys.stderr)
        return 1

    message = (run.stdout + run.stderr).decode("utf-8", "replace").strip()
    if run.returncode in (INPUT_UNREADABLE, MALFORMED_INPUT):
        text = "The submission cannot be read: %s" % message
        tests = unreadable(expected, text)
        results = {"score": 0, "output": text, "tests": tests}
    elif run.returncode != 0:
        print("grade.py: %s failed (status %d): %s" %
              (expected.tool, run.returncode, message), file=sys.stderr)
        return 1
    else:
        try:
            document = json.loads(run.stdout.decode("utf-8"))
        except ValueError as error:
            print("grade.py: %s wrote no JSON: %s" % (expected.tool, error),
                  file=sys.stderr)
            return 1
        tests = grade(document, expected)
        score = sum(test["score"] for test in tests)
        results = {
            "score": score,
            "output": "%d of %d" % (score, len(tests)),
            "tests": tests,
        }

    with open(expected.results, "w", encoding="utf-8") as out:
        json.dump(results, out, ensure_ascii=False, indent=2)
        out.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
