#!/usr/bin/env python3
"""Joins the per-script subsets of one font face into a single TrueType file.

The font packages ship each face cut into subsets (Latin, Latin Extended,
Cyrillic, ...); the framework builds a typeface from one file, so the
subsets are joined here at build time. Usage:

    make_typeface.py OUTPUT.ttf SUBSET.woff2 [SUBSET.woff2 ...]
"""
import os
import sys
import tempfile

from fontTools.merge import Merger
from fontTools.ttLib import TTFont


def main(argv):
    if len(argv) < 3:
        sys.exit("usage: make_typeface.py OUTPUT.ttf SUBSET.woff2 [SUBSET.woff2 ...]")
    output, subsets = argv[1], argv[2:]
    with tempfile.TemporaryDirectory() as work:
        plain = []
        for i, path in enumerate(subsets):
            font = TTFont(path, recalcTimestamp=False)
            font.flavor = None  # the merger reads plain sfnt files
            target = os.path.join(work, "%d.ttf" % i)
            font.save(target)
            plain.append(target)
        merged = Merger().merge(plain) if len(plain) > 1 else TTFont(plain[0])
        # The merger keeps only the names all subsets share; the first
        # subset's table keeps the face's typographic family and style.
        merged["name"] = TTFont(plain[0])["name"]
        # A fixed timestamp keeps the build reproducible.
        merged.recalcTimestamp = False
        merged.save(output)


if __name__ == "__main__":
    main(sys.argv)
