#!/usr/bin/env python3
"""Checks that every include points down the layers, never up or across.

    deliverables -> editor -> plugin -> presets, analysis, engine
    appkit beside them: plugin and editor may use it, it uses none of them

Within presets, the TOML dialect (presets/toml) stands below the codec.
Within the editor, the window stands on the controls and the graph, which
stand beside each other on what the editor shares and on the pixel loops:

    editor/window -> editor/controls, editor/graph -> editor/shared, editor/raster

editor/shared may use the layers below the editor; editor/raster uses nothing
else of ours. The engine, the analysis and the presets use no framework; the
engine uses no threads and no FFT either. Tests are held to the layer they mirror
(tests/plugin/... to plugin's rule); tests/support, tests/fuzz and bench may
use every layer.

    scripts/check_layers.py [--root DIR]

Prints each offending include and exits 1 when there is one.
"""

import argparse
import pathlib
import re
import sys

# Layer -> the layers its files may include (itself always).
BELOW_EDITOR = {"plugin", "appkit", "presets", "presets/toml", "analysis", "engine"}
EDITOR_BASE = {"editor/raster", "editor/shared"}
EDITOR = EDITOR_BASE | {"editor/controls", "editor/graph", "editor/window", "editor"}
MAY_USE = {
    "engine": set(),
    "analysis": {"engine"},
    "presets/toml": set(),
    "presets": {"presets/toml"},
    "appkit": set(),
    "plugin": {"appkit", "presets", "presets/toml", "analysis", "engine"},
    "editor/raster": set(),
    "editor/shared": BELOW_EDITOR,
    "editor/controls": BELOW_EDITOR | EDITOR_BASE,
    "editor/graph": BELOW_EDITOR | EDITOR_BASE,
    "editor/window": BELOW_EDITOR | EDITOR_BASE | {"editor/controls", "editor/graph"},
    "editor": BELOW_EDITOR | EDITOR,
    "deliverables": BELOW_EDITOR | EDITOR,
}
LAYERS = sorted(MAY_USE, key=len, reverse=True)  # longest prefix first

# Layer -> system headers it must not include.
FRAMEWORK = re.compile(r"^juce_|^JuceHeader")
THREADS_OR_FFT = re.compile(r"^(thread|mutex|shared_mutex|condition_variable|future|fftw3\.h)$")
FORBIDDEN = {
    "engine": [(FRAMEWORK, "uses no framework"), (THREADS_OR_FFT, "uses no threads and no FFT")],
    "analysis": [(FRAMEWORK, "uses no framework")],
    "presets/toml": [(FRAMEWORK, "uses no framework")],
    "presets": [(FRAMEWORK, "uses no framework")],
}

# Folders whose files may include every layer.
FREE = ("tests/support/", "tests/fuzz/", "bench/")

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SUFFIXES = {".h", ".hpp", ".cpp", ".cc", ".c", ".mm", ".inl"}


def layer_of(relative_path):
    """The layer a path inside the source tree belongs to, or None."""
    for layer in LAYERS:
        if relative_path == layer or relative_path.startswith(layer + "/"):
            return layer
    return None


def rule_of(relative_file):
    """The layer whose rule holds for a file, or None when none does."""
    if relative_file.startswith(FREE):
        return None
    if relative_file.startswith("tests/"):
        return layer_of(relative_file[len("tests/"):])
    return layer_of(relative_file)


def sources(root):
    """The source files of the layers, their tests and the benchmarks."""
    folders = {layer.split("/")[0] for layer in MAY_USE} | {"tests", "bench"}
    for folder in sorted(folders):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix in SUFFIXES and path.is_file():
                yield path


def problems(root):
    root = pathlib.Path(root)
    found = []
    for path in sources(root):
        relative = path.relative_to(root).as_posix()
        rule = rule_of(relative)
        if rule is None:
            continue
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            quote, target = match.groups()
            where = f"{relative}:{number}: {rule} includes {target}"
            if quote == "<":
                for pattern, rule_text in FORBIDDEN.get(rule, []):
                    if pattern.search(target):
                        found.append(f"{where}: {rule} {rule_text}")
                continue
            if ".." in pathlib.PurePosixPath(target).parts:
                found.append(f"{where}: name the layer's folder, not a relative path")
                continue
            used = layer_of(target)
            if used is None or used == rule or used in MAY_USE[rule]:
                continue
            allowed = ", ".join(sorted(MAY_USE[rule]))
            found.append(f"{where}: " + (f"{rule} may use only {allowed}" if allowed else f"{rule} uses no other layer"))
    return found


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=pathlib.Path(__file__).resolve().parent.parent)
    args = parser.parse_args()
    found = problems(args.root)
    for line in found:
        print(line)
    if found:
        print(f"layers: {len(found)} include(s) point up or across", file=sys.stderr)
        return 1
    print("layers: every include points down")
    return 0


if __name__ == "__main__":
    sys.exit(main())
