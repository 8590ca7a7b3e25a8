#!/usr/bin/env python3
"""Installs the build into a temporary DESTDIR and checks what lands there: the
tree, the programs run from it, the desktop entry and the man pages.

Run by ctest, which passes the paths in the environment: ITERLEX_BUILD_DIR,
ITERLEX_VERSION, CMAKE_COMMAND, DESKTOP_FILE_VALIDATE, MAN, ITERLEX_UI (1
when the desktop program is built), ITERLEX_PYTHON (1 when the Python module
is built; it is built for the Python that runs this test) and ITERLEX_SAMPLES.
"""

import gzip
import json
import os
import pathlib
import re
import subprocess
import sys
import sysconfig
import tempfile
import unittest

BUILD = pathlib.Path(os.environ["ITERLEX_BUILD_DIR"])
VERSION = os.environ["ITERLEX_VERSION"]
WITH_UI = os.environ.get("ITERLEX_UI") == "1"
WITH_PYTHON = os.environ.get("ITERLEX_PYTHON") == "1"
SAMPLE = pathlib.Path(os.environ.get("ITERLEX_SAMPLES", "data/samples")) / "tortoise.txt"
PREFIX = "/usr"

CLI_FILES = {
    "bin/iterlex-cli",
    "share/man/man1/iterlex-cli.1.gz",
    "share/doc/iterlex/README.md",
    "share/doc/iterlex/README.unicode-data.md",
    "share/doc/iterlex/copyright",
}
UI_FILES = {
    "bin/iterlex",
    "share/man/man1/iterlex.1.gz",
    "share/applications/iterlex.desktop",
    "share/icons/hicolor/scalable/apps/iterlex.svg",
    "share/icons/hicolor/256x256/apps/iterlex.png",
}

PYTHON_VERSION = f"{sys.version_info.major}.{sys.version_info.minor}"
PYTHON_PACKAGE = ["__init__.py", "_options.py", "_result.py", "_iterlex" + sysconfig.get_config_var("EXT_SUFFIX")]
# Where the package goes under each prefix: Debian's own folder, Debian's
# local one, and the usual one elsewhere.
PYTHON_FOLDERS = {
    "/usr": "lib/python3/dist-packages",
    "/usr/local": f"lib/python{PYTHON_VERSION}/dist-packages",
    "/opt/iterlex": f"lib/python{PYTHON_VERSION}/site-packages",
}
PYTHON_COPYRIGHT = "share/doc/python3-iterlex/copyright"
PYTHON_FILES = {f"{PYTHON_FOLDERS[PREFIX]}/iterlex/{name}" for name in PYTHON_PACKAGE} | {PYTHON_COPYRIGHT}


def without_display():
    """The environment of a machine without a display."""
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"):
        env.pop(name, None)
    return env


def run(args, **kwargs):
    return subprocess.run(args, capture_output=True, text=True, timeout=60, **kwargs)


class InstalledTree(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.destdir = tempfile.TemporaryDirectory()
        env = dict(os.environ, DESTDIR=cls.destdir.name)
        result = run([os.environ["CMAKE_COMMAND"], "--install", str(BUILD), "--prefix", PREFIX], env=env)
        if result.returncode != 0:
            raise RuntimeError("cmake --install failed:\n" + result.stdout + result.stderr)
        cls.root = pathlib.Path(cls.destdir.name) / PREFIX.lstrip("/")

    @classmethod
    def tearDownClass(cls):
        cls.destdir.cleanup()

    def installed(self, name):
        return self.root / name

    def programs(self):
        return ["iterlex-cli", "iterlex"] if WITH_UI else ["iterlex-cli"]

    def pages(self):
        return [self.installed(f"share/man/man1/{p}.1.gz") for p in self.programs()]

    def test_tree(self):
        files = {str(p.relative_to(self.root)) for p in self.root.rglob("*") if not p.is_dir()}
        expected = CLI_FILES | (UI_FILES if WITH_UI else set()) | (PYTHON_FILES if WITH_PYTHON else set())
        self.assertEqual(files, expected)
        for program in self.programs():
            self.assertTrue(os.access(self.installed("bin/" + program), os.X_OK), program)

    def test_programs_run_from_the_tree_without_a_display(self):
        for program in self.programs():
            for option in ("--version", "--help"):
                result = run([str(self.installed("bin/" + program)), option], env=without_display())
                self.assertEqual(result.returncode, 0, f"{program} {option}: {result.stderr}")
                self.assertEqual(result.stderr, "", f"{program} {option}")
            version = run([str(self.installed("bin/" + program)), "--version"], env=without_display())
            self.assertEqual(version.stdout, f"{program} {VERSION}\n")

    @unittest.skipUnless(WITH_UI, "the desktop program is not built")
    def test_desktop_entry_validates(self):
        result = run([os.environ["DESKTOP_FILE_VALIDATE"], str(self.installed("share/applications/iterlex.desktop"))])
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        faults = [line for line in (result.stdout + result.stderr).splitlines() if re.search(r"\b(error|warning):", line)]
        self.assertEqual(faults, [])

    def test_man_pages_format_without_warnings(self):
        for page in self.pages():
            env = dict(os.environ, MANWIDTH="80", MAN_KEEP_FORMATTING="")
            result = run([os.environ["MAN"], "--warnings", "-E", "UTF-8", "-l", str(page)], env=env)
            self.assertEqual(result.returncode, 0, f"{page.name}: {result.stderr}")
            self.assertEqual(result.stderr, "", page.name)
            self.assertIn(f"Iterlex {VERSION}", result.stdout, page.name)

    def test_man_pages_name_the_options_of_help(self):
        for program, page in zip(self.programs(), self.pages()):
            help_text = run([str(self.installed("bin/" + program)), "--help"], env=without_display()).stdout
            in_help = set(re.findall(r"--[a-z][a-z-]*", help_text))
            text = gzip.decompress(page.read_bytes()).decode("utf-8")
            in_page = set(re.findall(r"\\-\\-[a-z]+(?:\\-[a-z]+)*", text))
            in_page = {name.replace("\\-", "-") for name in in_page}
            self.assertTrue(in_help, program)
            self.assertEqual(in_page, in_help, program)

    @unittest.skipUnless(WITH_PYTHON, "the Python module is not built")
    def test_python_module_imports_from_the_tree_and_agrees_with_the_program(self):
        env = dict(os.environ, PYTHONPATH=str(self.installed(PYTHON_FOLDERS[PREFIX])), PYTHONDONTWRITEBYTECODE="1")
        script = "import json, sys, iterlex; print(json.dumps(iterlex.analyse([sys.argv[1]]).figures))"
        module = run([sys.executable, "-c", script, str(SAMPLE)], env=env, cwd="/")
        self.assertEqual(module.returncode, 0, module.stderr)
        program = run([str(self.installed("bin/iterlex-cli")), "--json", "--no-marked-text", str(SAMPLE)])
        self.assertEqual(program.returncode, 0, program.stderr)
        figures, expected = json.loads(module.stdout), json.loads(program.stdout)
        figures["cpuSeconds"] = expected["cpuSeconds"] = None
        self.assertEqual(figures, expected)

    def test_man_pages_are_compressed_without_name_or_time(self):
        for page in self.pages():
            header = page.read_bytes()[:10]
            self.assertEqual(header[:2], b"\x1f\x8b", page.name)
            self.assertEqual(header[3] & 0x08, 0, f"{page.name} holds the original file name")
            self.assertEqual(header[4:8], b"\0\0\0\0", f"{page.name} holds a time stamp")

    def test_copyright_names_the_licences(self):
        text = self.installed("share/doc/iterlex/copyright").read_text(encoding="utf-8")
        self.assertTrue(text.startswith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"))
        self.assertIn("License: GPL-3+\n", text)
        self.assertIn('"/usr/share/common-licenses/GPL-3"', text)
        self.assertIn("Copyright: 1991-2009 Unicode, Inc.", text)
        self.assertIn("License: Unicode-data\n", text)


@unittest.skipUnless(WITH_PYTHON, "the Python module is not built")
class PythonFolders(unittest.TestCase):
    def test_the_package_goes_where_the_prefix_has_its_python_packages(self):
        for prefix, folder in PYTHON_FOLDERS.items():
            with tempfile.TemporaryDirectory() as destdir:
                env = dict(os.environ, DESTDIR=destdir)
                command = [os.environ["CMAKE_COMMAND"], "--install", str(BUILD), "--component", "python",
                           "--prefix", prefix]
                result = run(command, env=env)
                self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
                root = pathlib.Path(destdir) / prefix.lstrip("/")
                files = {str(p.relative_to(root)) for p in root.rglob("*") if not p.is_dir()}
                expected = {f"{folder}/iterlex/{name}" for name in PYTHON_PACKAGE} | {PYTHON_COPYRIGHT}
                self.assertEqual(files, expected, prefix)


if __name__ == "__main__":
    unittest.main()
