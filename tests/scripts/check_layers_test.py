#!/usr/bin/env python3
"""The layer check passes includes that point down and fails every other."""

import pathlib
import subprocess
import sys
import tempfile
import unittest

CHECK = pathlib.Path(__file__).resolve().parents[2] / "scripts" / "check_layers.py"

# (file, included line, passes)
CASES = [
    ("analysis/A.cpp", '#include "engine/Tank.h"', True),
    ("plugin/A.cpp", '#include "appkit/chrome/TopBar.h"', True),
    ("plugin/A.cpp", '#include "presets/toml/Reader.h"', True),
    ("editor/A.cpp", '#include "plugin/ReverbProcessor.h"', True),
    ("deliverables/clap/A.cpp", '#include "editor/window/ReverbEditor.h"', True),
    ("editor/window/A.cpp", '#include "editor/graph/SpectrumView.h"', True),
    ("editor/window/A.cpp", '#include "editor/controls/Fader.h"', True),
    ("editor/graph/A.cpp", '#include "editor/raster/ColumnRaster.h"', True),
    ("editor/controls/A.cpp", '#include "editor/shared/ParameterHandle.h"', True),
    ("editor/shared/A.cpp", '#include "plugin/Workspace.h"', True),
    ("editor/raster/A.cpp", "#include <juce_graphics/juce_graphics.h>", True),
    ("tests/editor/A.cpp", '#include "editor/window/ReverbEditor.h"', True),
    ("presets/A.cpp", '#include "presets/toml/Reader.h"', True),
    ("appkit/A.cpp", "#include <juce_gui_basics/juce_gui_basics.h>", True),
    ("engine/A.h", "#include <atomic>", True),
    ("tests/engine/A.cpp", '#include "support/AllocationCounter.h"', True),
    ("tests/support/A.h", '#include "plugin/Settings.h"', True),
    ("bench/A.cpp", '#include "deliverables/clap/ClapAbi.h"', True),
    ("engine/A.cpp", '#include "analysis/FftEngine.h"', False),
    ("engine/A.cpp", "#include <thread>", False),
    ("engine/A.cpp", "#include <fftw3.h>", False),
    ("analysis/A.cpp", '#include "presets/PresetSchema.h"', False),
    ("analysis/A.cpp", "#include <juce_core/juce_core.h>", False),
    ("presets/A.cpp", '#include "engine/EngineParams.h"', False),
    ("presets/toml/A.cpp", '#include "presets/PresetCodec.h"', False),
    ("appkit/A.cpp", '#include "plugin/ProductIdentity.h"', False),
    ("appkit/chrome/A.cpp", '#include "editor/Theme.h"', False),
    ("plugin/A.cpp", '#include "editor/window/ReverbEditor.h"', False),
    ("plugin/A.cpp", '#include "editor/shared/ParameterHandle.h"', False),
    ("editor/graph/A.cpp", '#include "editor/controls/Fader.h"', False),
    ("editor/controls/A.cpp", '#include "editor/graph/SpectrumView.h"', False),
    ("editor/controls/A.cpp", '#include "editor/window/ReverbEditor.h"', False),
    ("editor/shared/A.cpp", '#include "editor/controls/Fader.h"', False),
    ("editor/raster/A.cpp", '#include "editor/shared/TooltipTable.h"', False),
    ("editor/raster/A.cpp", '#include "plugin/Workspace.h"', False),
    ("tests/editor/graph/A.cpp", '#include "editor/controls/Fader.h"', False),
    ("plugin/A.cpp", '#include "deliverables/clap/ClapAbi.h"', False),
    ("editor/A.cpp", '#include "deliverables/clap/ClapAbi.h"', False),
    ("plugin/A.cpp", '#include "../editor/ReverbEditor.h"', False),
    ("tests/appkit/A.cpp", '#include "plugin/Settings.h"', False),
    ("tests/plugin/workspace/A.cpp", '#include "editor/window/ReverbEditor.h"', False),
]


def run_check(root):
    return subprocess.run([sys.executable, str(CHECK), "--root", str(root)], capture_output=True, text=True)


class CheckLayers(unittest.TestCase):
    def test_cases(self):
        for file, line, passes in CASES:
            with self.subTest(file=file, include=line), tempfile.TemporaryDirectory() as root:
                path = pathlib.Path(root) / file
                path.parent.mkdir(parents=True)
                path.write_text(line + "\n")
                result = run_check(root)
                self.assertEqual(result.returncode == 0, passes, result.stdout + result.stderr)
                if not passes:
                    self.assertIn(f"{file}:1:", result.stdout)

    def test_the_tree_passes(self):
        result = run_check(CHECK.parents[1])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)


if __name__ == "__main__":
    unittest.main()
