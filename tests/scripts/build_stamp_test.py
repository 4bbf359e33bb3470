#!/usr/bin/env python3
"""cmake/BuildStamp.cmake: the build's stamp is the checkout's own commit, with
the dirty flag for changed tracked files, no hash where there is no checkout,
the time from SOURCE_DATE_EPOCH when it is set, and a generated file that is
left alone when nothing changed (so nothing needs rebuilding)."""

import datetime
import os
import pathlib
import re
import subprocess
import tempfile
import time
import unittest

SCRIPT = pathlib.Path(__file__).resolve().parents[2] / "cmake" / "BuildStamp.cmake"
STAMP = re.compile(r'buildOrigin \{ "([0-9a-f]*)", (true|false), ([0-9]+) \}')


class BuildStamp(unittest.TestCase):
    def setUp(self):
        self.temp = tempfile.TemporaryDirectory()
        self.root = pathlib.Path(self.temp.name)
        (self.root / "home").mkdir()
        # Neither the user's git configuration nor a stamp time of the caller's.
        self.env = {k: v for k, v in os.environ.items() if not k.startswith("GIT_") and k != "SOURCE_DATE_EPOCH"}
        self.env.update(HOME=str(self.root / "home"), GIT_CONFIG_NOSYSTEM="1",
                        GIT_AUTHOR_NAME="t", GIT_AUTHOR_EMAIL="t@example.invalid",
                        GIT_COMMITTER_NAME="t", GIT_COMMITTER_EMAIL="t@example.invalid")

    def tearDown(self):
        self.temp.cleanup()

    def git(self, folder, *args):
        return subprocess.run(["git", "-C", str(folder), *args], env=self.env, check=True, capture_output=True,
                              text=True).stdout.strip()

    def checkout(self, name="src"):
        folder = self.root / name
        folder.mkdir()
        self.git(folder, "init", "-q")
        (folder / "a.txt").write_text("one\n")
        self.git(folder, "add", "a.txt")
        self.git(folder, "commit", "-q", "-m", "first")
        return folder

    def stamp(self, source, epoch=None, output=None):
        output = output or self.root / "BuildOrigin.cpp"
        env = dict(self.env)
        if epoch is not None:
            env["SOURCE_DATE_EPOCH"] = str(epoch)
        subprocess.run(["cmake", f"-DSOURCE_DIR={source}", f"-DOUTPUT={output}", "-P", str(SCRIPT)], env=env,
                       check=True, capture_output=True, timeout=60)
        found = STAMP.search(output.read_text())
        self.assertIsNotNone(found, output.read_text())
        return found.group(1), found.group(2) == "true", int(found.group(3))

    def test_a_clean_checkout_gives_its_commit(self):
        src = self.checkout()
        hash_, dirty, _ = self.stamp(src)
        self.assertEqual(hash_, self.git(src, "rev-parse", "--short=7", "HEAD"))
        self.assertEqual(len(hash_), 7)
        self.assertFalse(dirty)

    def test_changed_tracked_files_make_it_dirty_untracked_ones_do_not(self):
        src = self.checkout()
        (src / "notes.txt").write_text("not part of the build\n")
        self.assertFalse(self.stamp(src)[1])
        (src / "a.txt").write_text("two\n")
        hash_, dirty, _ = self.stamp(src)
        self.assertTrue(dirty)
        self.assertEqual(hash_, self.git(src, "rev-parse", "--short=7", "HEAD"))
        self.git(src, "add", "a.txt")
        self.assertTrue(self.stamp(src)[1], "a staged change is a change too")

    def test_no_checkout_no_commit_or_sources_inside_another_checkout_give_no_hash(self):
        plain = self.root / "plain"
        plain.mkdir()
        empty = self.root / "empty"
        empty.mkdir()
        self.git(empty, "init", "-q")
        outer = self.checkout("outer")
        inner = outer / "unpacked"
        inner.mkdir()
        for folder in (plain, empty, inner):
            with self.subTest(folder=folder.name):
                self.assertEqual(self.stamp(folder)[:2], ("", False))

    def test_the_time_is_source_date_epoch_when_set_else_now(self):
        src = self.checkout()
        epoch = 1765030230
        expected = int(datetime.datetime.fromtimestamp(epoch, datetime.timezone.utc).strftime("%Y%m%d%H%M%S"))
        self.assertEqual(self.stamp(src, epoch=epoch)[2], expected)
        self.assertEqual(self.stamp(src, epoch=0)[2], 19700101000000)

        before = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        stamped = datetime.datetime.strptime(str(self.stamp(src)[2]), "%Y%m%d%H%M%S").replace(
            tzinfo=datetime.timezone.utc)
        after = datetime.datetime.now(datetime.timezone.utc)
        self.assertTrue(before <= stamped <= after, (before, stamped, after))

    def test_an_unchanged_stamp_leaves_the_file_alone(self):
        src = self.checkout()
        output = self.root / "BuildOrigin.cpp"
        self.stamp(src, epoch=1765030230, output=output)
        written = output.stat().st_mtime_ns
        time.sleep(1.1)
        self.stamp(src, epoch=1765030230, output=output)
        self.assertEqual(output.stat().st_mtime_ns, written)
        self.stamp(src, epoch=1765030231, output=output)
        self.assertNotEqual(output.stat().st_mtime_ns, written)


if __name__ == "__main__":
    unittest.main()
