#!/usr/bin/env python3
"""Runs the grading recipe on its sample submissions and checks the results.

usage: grading_test.py TOOL GRADING_DIR
"""

import json
import os
import subprocess
import sys
import tempfile

# submission, expected score, per test: (name, score, texts its output holds)
CASES = [
    ("right.txt", 2, [
        ("Dependency preservation", 1, ["submission is dependency-preserving"]),
        ("Lossless join", 1, ["submission is lossless"]),
    ]),
    ("wrong.txt", 1, [
        ("Dependency preservation", 0, [
            "not dependency-preserving",
            "Lost: C,D->E (line 5). From C,D the sub-schemas give only C,D, "
            "without E.",
            "Lost: B->D (line 6). From B the sub-schemas give only B, without D.",
            "  C,D,E (for line 5)",
            "  B,D (for line 6)",
        ]),
        ("Lossless join", 1, ["submission is lossless"]),
    ]),
    ("unreadable.txt", 0, [
        ("Dependency preservation", 0, ["Missing -> in dependency on line 5"]),
        ("Lossless join", 0, ["Missing -> in dependency on line 5"]),
    ]),
]


def main():
    tool, grading = sys.argv[1], sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as work:
        for submission, score, tests in CASES:
            results = os.path.join(work, submission + ".json")
            run = subprocess.run(
                [sys.executable, os.path.join(grading, "grade.py"),
                 "--tool", tool, "--preserving", "yes", "--lossless", "yes",
                 os.path.join(grading, submission), results],
                capture_output=True, text=True, check=False)
            if run.returncode != 0:
                failures.append("%s: status %d: %s" %
                                (submission, run.returncode, run.stderr))
                continue
            with open(results, encoding="utf-8") as f:
                got = json.load(f)
            if got["score"] != score:
                failures.append("%s: score %r, expected %r" %
                                (submission, got["score"], score))
            if [t["name"] for t in got["tests"]] != [t[0] for t in tests]:
                failures.append("%s: tests %r" % (submission, got["tests"]))
                continue
            for test, (name, test_score, texts) in zip(got["tests"], tests):
                if test["score"] != test_score or test["max_score"] != 1:
                    failures.append("%s, %s: score %r of %r" %
                                    (submission, name, test["score"],
                                     test["max_score"]))
                for text in texts:
                    if text not in test["output"]:
                        failures.append("%s, %s: output lacks %r:\n%s" %
                                        (submission, name, text,
                                         test["output"]))

        # A tool that cannot run makes the script fail and write nothing.
        results = os.path.join(work, "none.json")
        run = subprocess.run(
            [sys.executable, os.path.join(grading, "grade.py"), "--tool",
             os.path.join(work, "no-such-tool"), "--preserving", "yes",
             os.path.join(grading, "right.txt"), results],
            capture_output=True, text=True, check=False)
        if run.returncode != 1 or os.path.exists(results):
            failures.append("missing tool: status %d, results written: %s" %
                            (run.returncode, os.path.exists(results)))

    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
