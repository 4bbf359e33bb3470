#!/usr/bin/env python3
"""scripts/run.sh builds only the three deliverables, installs the plug-ins
and starts the program (with a stand-in cmake and a stand-in setup)."""

import os
import pathlib
import shutil
import stat
import subprocess
import tempfile
import unittest

SCRIPTS = pathlib.Path(__file__).resolve().parents[2] / "scripts"

# Logs its arguments; a build creates the artefacts that run.sh installs and starts.
FAKE_CMAKE = r"""#!/usr/bin/env bash
echo "$*" >> "$FAKE_LOG"
if [ "$1" = "--build" ]; then
  release="$2/deliverables/TarnwickReverb_artefacts/Release"
  mkdir -p "$release/Standalone" "$release/VST3/Tarnwick Reverb.vst3/Contents" "$2/deliverables/clap"
  printf '#!/bin/sh\necho "started $*" >> "$FAKE_LOG"\n' > "$release/Standalone/Tarnwick Reverb"
  chmod +x "$release/Standalone/Tarnwick Reverb"
  touch "$2/deliverables/clap/Tarnwick Reverb.clap"
fi
"""


def executable(path, text):
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)


class RunScript(unittest.TestCase):
    def test_builds_only_what_it_installs_and_starts(self):
        with tempfile.TemporaryDirectory() as temp:
            temp = pathlib.Path(temp)
            (temp / "root/scripts").mkdir(parents=True)
            shutil.copy(SCRIPTS / "run.sh", temp / "root/scripts/run.sh")
            executable(temp / "root/scripts/setup.sh", "#!/usr/bin/env bash\n")
            (temp / "bin").mkdir()
            executable(temp / "bin/cmake", FAKE_CMAKE)
            (temp / "home").mkdir()
            log = temp / "log"
            env = dict(os.environ, PATH=f"{temp / 'bin'}:{os.environ['PATH']}", HOME=str(temp / "home"),
                       FAKE_LOG=str(log), TARNWICK_BUILD_DIR=str(temp / "build"))

            subprocess.run(["bash", "scripts/run.sh", "--", "--flag"], cwd=temp / "root", env=env, check=True,
                           stdout=subprocess.DEVNULL, timeout=60)

            calls = log.read_text().splitlines()
            builds = [c.split() for c in calls if c.startswith("--build")]
            self.assertEqual(len(builds), 1, calls)
            self.assertIn("--target", builds[0])
            targets = builds[0][builds[0].index("--target") + 1:]
            self.assertEqual(sorted(targets),
                             ["TarnwickReverb_CLAP", "TarnwickReverb_Standalone", "TarnwickReverb_VST3"])
            self.assertEqual(calls[-1], "started --flag")
            self.assertTrue((temp / "home/.vst3/Tarnwick Reverb.vst3/Contents").is_dir())
            self.assertTrue((temp / "home/.clap/Tarnwick Reverb.clap").is_file())


if __name__ == "__main__":
    unittest.main()
