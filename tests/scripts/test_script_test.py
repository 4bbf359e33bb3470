#!/usr/bin/env python3
"""scripts/test.sh refuses a stage it does not know before doing anything,
and runs the stages it knows (with stand-in setup, checks and stages)."""

import os
import pathlib
import shutil
import stat
import subprocess
import tempfile
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"

LOGGING = '#!/usr/bin/env bash\necho "{name}" >> "$FAKE_LOG"\n'


def executable(path, text):
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)


class TestScriptStages(unittest.TestCase):
    def run_with(self, stages):
        with tempfile.TemporaryDirectory() as temp:
            root = pathlib.Path(temp) / "root"
            (root / "scripts/stages").mkdir(parents=True)
            shutil.copy(SCRIPTS / "test.sh", root / "scripts/test.sh")
            executable(root / "scripts/setup.sh", LOGGING.format(name="setup"))
            (root / "scripts/check_layers.py").write_text("")
            for stage in ("asan", "fuzz", "tsan"):
                executable(root / f"scripts/stages/{stage}.sh", LOGGING.format(name=stage))
            log = pathlib.Path(temp) / "log"
            log.touch()
            env = dict(os.environ, FAKE_LOG=str(log), TARNWICK_STAGES=stages)
            done = subprocess.run(["bash", "scripts/test.sh"], cwd=root, env=env, capture_output=True, text=True,
                                  timeout=60)
            return done.returncode, done.stderr, log.read_text().split()

    def test_unknown_stages_fail_before_anything_runs(self):
        for stages, named in [("main asna", "asna"), ("tsna", "tsna"), ("fuzz main test_targets", "test_targets"),
                              ("   ", "no stage")]:
            with self.subTest(stages=stages):
                code, errors, ran = self.run_with(stages)
                self.assertEqual(code, 2)
                self.assertIn(named, errors)
                self.assertEqual(ran, [], "nothing may run before the stages are known")

    def test_known_stages_run_in_the_order_given(self):
        code, errors, ran = self.run_with("tsan fuzz")
        self.assertEqual(code, 0, errors)
        self.assertEqual(ran, ["setup", "tsan", "fuzz"])


if __name__ == "__main__":
    unittest.main()
