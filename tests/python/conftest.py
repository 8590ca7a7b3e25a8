"""What the tests of the Python module share: the command-line tool to
compare with, and running it the way the module is run.

ctest passes ITERLEX_CLI (the iterlex-cli of the same build) and
ITERLEX_SAMPLES (data/samples), and puts the built package on PYTHONPATH.
"""

import json
import os
import pathlib
import subprocess

import pytest

CLI = os.environ.get("ITERLEX_CLI", "")
SAMPLES = pathlib.Path(os.environ.get("ITERLEX_SAMPLES", pathlib.Path(__file__).parents[2] / "data" / "samples"))


def cli_arguments(options):
    """The iterlex-cli options for analyse() keyword arguments."""
    arguments = []
    for name, value in options.items():
        flag = "--" + name.replace("_", "-")
        if name == "case_sensitive":
            arguments += [flag] if value else []
        elif name == "byte_classes":
            arguments += [f"--byte-class={byte}:{charclass}" for byte, charclass in value.items()]
        elif name == "max_words" and value is None:
            arguments.append("--max-words=unlimited")
        else:
            arguments.append(f"{flag}={value}")
    return arguments


def run_cli(paths, options, cwd, table="--phrases-json=-"):
    """The JSON phrase table of iterlex-cli on the files: settings, figures
    and phrases; or with table="--pairs-json=-" its JSON pair table. Runs in
    cwd, where the Morphs task writes its word list."""
    if not CLI:
        pytest.skip("ITERLEX_CLI is not set")
    command = [CLI, "--no-marked-text", table, *cli_arguments(options), "--", *map(str, paths)]
    result = subprocess.run(command, cwd=cwd, capture_output=True, timeout=60)
    assert result.returncode == 0, result.stderr.decode(errors="replace")
    return json.loads(result.stdout)


def comparable(result):
    """A result of the module as the command line's JSON table holds it,
    without the processor time and the names of the inputs."""
    figures = dict(result.figures, cpuSeconds=None, files=[f["similarity"] for f in result.figures["files"]])
    return {"settings": result.settings, "figures": figures, "phrases": result.phrases}


def comparable_cli(table):
    figures = dict(table["figures"], cpuSeconds=None, files=[f["similarity"] for f in table["figures"]["files"]])
    return {"settings": table["settings"], "figures": figures, "phrases": table["phrases"]}
