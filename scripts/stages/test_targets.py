#!/usr/bin/env python3
"""Prints the build targets that some of the tests need, one per line.

    test_targets.py --labels tsan          the programs of the tests labelled tsan
    test_targets.py --except tsan fuzz     the programs, and the deliverables they
                                           start, of the tests labelled otherwise

Reads tests/**/CMakeLists.txt: test programs declared with tarnwick_add_test
(labelled "unit" unless LABELS says otherwise), other programs whose tests
gtest_discover_tests labels, and add_test commands that run a target's file.
"""

import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]


def words_after(keyword, text):
    """The lower-case words after `keyword` up to the next upper-case keyword."""
    found = re.search(r"\b" + keyword + r"\s+((?:\"?[a-z0-9_;]+\"?\s*)+)", text)
    return set(re.findall(r"[a-z0-9_]+", found.group(1))) if found else set()


def calls(name, text):
    """The argument texts of every call of `name`."""
    return re.findall(r"\b" + name + r"\(\s*([^)]*)\)", text)


def programs():
    """(target, labels) of everything the tests build and run."""
    for lists in sorted((ROOT / "tests").rglob("CMakeLists.txt")):
        text = re.sub(r"(?m)^\s*#.*$", "", lists.read_text())
        for args in calls("tarnwick_add_test", text):
            yield args.split()[0], words_after("LABELS", args) or {"unit"}
        for args in calls("gtest_discover_tests", text):
            target = args.split()[0]
            if not target.startswith("$"):
                yield target, words_after("LABELS", args) or {"unit"}
        labels = {}
        for args in calls("set_tests_properties", text):
            labels[args.split()[0]] = words_after("LABELS", args)
        for args in calls("add_test", text):
            name = re.search(r"\bNAME\s+(\S+)", args)
            for target in re.findall(r"\$<TARGET_FILE:(\w+)>", args):
                yield target, labels.get(name.group(1) if name else "", set()) or {"unit"}


def main():
    parser = argparse.ArgumentParser()
    group = parser.add_mutually_exclusive_group(required=True)
    group.add_argument("--labels", nargs="+")
    group.add_argument("--except", dest="excluded", nargs="+")
    args = parser.parse_args()

    chosen = set()
    for target, labels in programs():
        if (args.labels and labels & set(args.labels)) or (args.excluded and not labels & set(args.excluded)):
            chosen.add(target)
    print("\n".join(sorted(chosen)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
