#!/usr/bin/env python3
"""Runs tiskorumo --json on an input, validates the document against the
schema, and checks its facts against the text report of the same run:
the same verdicts, the same lost lines, and the status --status gives.

usage: check_json.py SCHEMA TOOL INPUT [OPTION]...
"""

import json
import re
import subprocess
import sys

import jsonschema

PRESERVING = "f\u00fcgg\u0151s\u00e9g\u00f6rz\u0151"
LOSSLESS = "vesztes\u00e9gmentes"


def fail(message):
    print("FAIL: " + message, file=sys.stderr)
    sys.exit(1)


def text_facts(tool, path, options):
    """The verdicts and the lost lines of the text explanation."""
    run = subprocess.run([tool, "--utf8", "--explain=all", *options, path],
                         stdout=subprocess.PIPE, check=False)
    if run.returncode != 0:
        fail("the text run ended with status %d" % run.returncode)
    lines = run.stdout.decode("utf-8", "surrogateescape").split("\r\n")
    preserving = None
    lossless = None
    for line in lines:
        if line in (PRESERVING, "nem " + PRESERVING) and preserving is None:
            preserving = line == PRESERVING
        elif line in (LOSSLESS, "nem " + LOSSLESS) and lossless is None:
            lossless = line == LOSSLESS
    lost = []
    for line in lines:
        found = re.fullmatch(r"  (?:.* \(line (\d+)\) is lost\.|"
                             r"The dependency on line (\d+) is lost:)", line)
        if found:
            lost.append(int(found.group(1) or found.group(2)))
    return preserving, lossless, lost


def main():
    schema_path, tool, path, *options = sys.argv[1:]
    with open(schema_path, encoding="utf-8") as f:
        schema = json.load(f)
    jsonschema.Draft202012Validator.check_schema(schema)
    run = subprocess.run([tool, "--json", "--status", *options, path],
                         stdout=subprocess.PIPE, check=False)
    text = run.stdout
    # An input that cannot be decided gives its message and status, and no
    # document.
    plain = subprocess.run([tool, *options, path], stdout=subprocess.PIPE,
                           check=False)
    if plain.returncode != 0:
        if (run.returncode, run.stdout) != (plain.returncode, plain.stdout):
            fail("with --json, status %d and %r; without, %d and %r"
                 % (run.returncode, run.stdout, plain.returncode, plain.stdout))
        print("ok: %s %s (status %d, no document)"
              % (path, " ".join(options), run.returncode))
        return
    if not text.endswith(b"\n") or b"\r" in text or text.count(b"\n") != 1:
        fail("the document is not one line ending with LF")
    document = json.loads(text.decode("utf-8"))
    errors = sorted(jsonschema.Draft202012Validator(schema).iter_errors(document),
                    key=lambda e: list(e.path))
    for error in errors:
        print("%s: %s" % ("/".join(map(str, error.path)), error.message),
              file=sys.stderr)
    if errors:
        fail("the document does not match the schema")

    preserving, lossless, lost_lines = text_facts(tool, path, options)
    if document["preserving"] != preserving:
        fail("preserving is %s, the text says %s"
             % (document["preserving"], preserving))
    if ("--lossless" in options) != ("lossless" in document):
        fail("lossless is given without --lossless, or missing with it")
    if "--lossless" in options and document["lossless"] != lossless:
        fail("lossless is %s, the text says %s" % (document["lossless"], lossless))
    lines = [entry["line"] for entry in document["lost"]]
    if lines != lost_lines:
        fail("lost lines %s, the text lists %s" % (lines, lost_lines))
    expected_status = 0
    if not document["preserving"]:
        expected_status = 6 if document.get("lossless", True) else 8
    elif not document.get("lossless", True):
        expected_status = 7
    if run.returncode != expected_status:
        fail("status %d, the verdicts say %d" % (run.returncode, expected_status))

    # The document's own cross references.
    deps = document["dependencies"]
    if document["preserving"] != (not document["lost"]):
        fail("preserving disagrees with the lost list")
    for k, entry in enumerate(document["lost"]):
        dep = deps[entry["dependency"]]
        if dep["status"] != "lost" or dep["lost"] != k or dep["line"] != entry["line"]:
            fail("lost entry %d and its dependency disagree" % k)
        grown = document["grown_sets"][entry["grown"]]
        if entry["rows"]:
            ones = [c for c, v in zip(document["columns"], entry["rows"][1]) if v]
            if sorted(set(document["columns"]) - set(grown)) != ones:
                fail("the rows of lost entry %d disagree with its grown set" % k)
        for name in entry["missing"]:
            if name not in dep["right"] or name in grown:
                fail("lost entry %d misses %r wrongly" % (k, name))
    for j, dep in enumerate(deps):
        if dep["status"] == "within":
            held = set(document["schemas"][dep["schema"]]["names"])
            if not set(dep["left"] + dep["right"]) <= held:
                fail("dependency %d is not within its sub-schema" % j)
    repaired = sorted(line for entry in document["repair"] for line in entry["lines"])
    if repaired != sorted(lost_lines):
        fail("the repair covers lines %s, the lost are %s" % (repaired, lost_lines))
    if "derivations" in document:
        steps = document["derivation_steps"]
        across = [j for j, dep in enumerate(deps)
                  if dep["status"] == "preserved" and not dep.get("trivial")]
        if [d["dependency"] for d in document["derivations"]] != across:
            fail("the derivations are not those of the dependencies preserved "
                 "across sub-schemas")
        for derivation in document["derivations"]:
            for step in derivation["steps"]:
                if step >= len(steps):
                    fail("a derivation names step %d of %d" % (step, len(steps)))
    print("ok: %s %s" % (path, " ".join(options)))


if __name__ == "__main__":
    main()
