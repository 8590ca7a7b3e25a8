#!/usr/bin/env python3
"""Times the pair table of iterlex-cli, side by side with gzip -9.

    bench/pairs.py [--cli PATH] [--corpus PATH] [--rounds N] [--no-cancel] [--only NAME ...] [--keep FOLDER]

Every case runs `iterlex-cli --task=version --no-marked-text --pairs-csv=-`
and `gzip -9` over the same input files, in turn, the given number of times,
and takes the median of each one's processor time (user + system, the worker
processes included), of their ratio round by round, and of the elapsed time.
Then, unless --no-cancel is given, it interrupts the run with SIGINT (Ctrl-C)
at several moments while the pairs are compared (after the time the run takes
without them), and takes the longest time from the signal to the program's end. It prints one row a case with the times, the
ratio, the peak resident memory, the longest time to stop and the targets, and
exits 1 when a target is missed.

The inputs are made from the corpus (by default ../shared/corpora/kjv.txt
beside the clone), since the collections the targets speak of are not on the
machine:

- "100 files of 2,300 words": stand-ins for a collection of 100 samples of
  about 2,300 words each from unrelated texts; 100 passages of the corpus
  taken at even steps through it, each its lines up to 2,300 words. Passages
  of one book share its set phrases ("and it came to pass"), so the pairs
  hold more shared text than samples of unrelated texts would.
- "40 essays of 1,000 words": 40 passages of 1,000 words from other places in
  the corpus, in which a third of the essays take over one to three passages
  of 30 to 120 words from other essays, as copied work would.
"""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)
from scale import cancel_latency  # noqa: E402


def run_measured(command, cwd):
    """Runs command; returns (processor seconds, elapsed seconds, peak resident KiB).

    The processor time is that of the process and of the worker processes it
    waited for, as the system counts it in microseconds (GNU time rounds to
    hundredths, too coarse for gzip on these files)."""
    started = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.monotonic() - started
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError("%s failed with %d" % (" ".join(command), process.returncode))
    return usage.ru_utime + usage.ru_stime, elapsed, usage.ru_maxrss


def passages(lines, count, words, offset):
    """count passages of about words words each, at even steps through lines,
    the first step shifted by offset (0..1)."""
    step = len(lines) // count
    result = []
    for i in range(count):
        at = int(i * step + offset * step) % len(lines)
        taken, total = [], 0
        while total < words:
            line = lines[at % len(lines)]
            taken.append(line)
            total += len(line.split())
            at += 1
        result.append(taken)
    return result


def make_inputs(folder, corpus):
    with open(corpus, "rb") as f:
        lines = [line for line in f.read().split(b"\n") if line.strip()]

    def write(name, data):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    inputs = {}
    inputs["samples"] = [write("samples/%03d.txt" % i, b"\n".join(p) + b"\n")
                         for i, p in enumerate(passages(lines, 100, 2300, 0.0))]

    rng = random.Random(19)
    essays = [b" ".join(p).split() for p in passages(lines, 40, 1000, 0.5)]
    for i in range(len(essays)):
        if i % 3 != 0:
            continue
        for _ in range(rng.randint(1, 3)):
            source = essays[rng.randrange(len(essays))]
            length = rng.randint(30, 120)
            start = rng.randrange(len(source) - length)
            at = rng.randrange(len(essays[i]) - length)
            essays[i][at:at + length] = source[start:start + length]
    inputs["essays"] = [write("essays/%02d.txt" % i, b" ".join(e) + b"\n") for i, e in enumerate(essays)]
    return inputs


# name, input set, options, most times gzip -9 (CPU) or None, most seconds (CPU) or None
CASES = [
    ("100 files of 2,300 words (4,950 pairs)", "samples", [], 30.0, None),
    ("40 essays of 1,000 words (780 pairs)", "essays", [], None, 2.0),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "cli", "iterlex-cli"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpora", "kjv.txt"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-cancel", action="store_true", help="leave out the interrupted runs")
    parser.add_argument("--only", nargs="*", help="run only the cases whose name holds one of these words")
    parser.add_argument("--keep", help="make the inputs in this folder and keep them")
    args = parser.parse_args()
    if not os.path.isfile(args.corpus):
        sys.exit("no corpus at %s (give --corpus=PATH)" % args.corpus)
    cli = os.path.abspath(args.cli)
    missed = 0
    folder = args.keep or tempfile.mkdtemp(prefix="iterlex-pairs-bench-")
    try:
        inputs = make_inputs(folder, args.corpus)
        print("%-42s %10s %10s %7s %10s %9s %9s  %s" % ("case", "iterlex s", "gzip -9 s", "ratio", "elapsed s",
                                                        "peak MiB", "Ctrl-C s", "target"))
        for name, input_set, options, most_ratio, most_seconds in CASES:
            if args.only and not any(word in name for word in args.only):
                continue
            files = inputs[input_set]
            cwd = os.path.dirname(files[0])
            names = [os.path.basename(f) for f in files]
            command = [cli, "--task=version", "--no-marked-text", "--pairs-csv=-"] + options + names
            times, elapsed_times, gzip_times, ratios, peak = [], [], [], [], 0
            for _ in range(args.rounds):
                seconds, elapsed, kib = run_measured(command, cwd)
                gzip_seconds, _, _ = run_measured(["gzip", "-9", "-c"] + names, cwd)
                times.append(seconds)
                elapsed_times.append(elapsed)
                gzip_times.append(gzip_seconds)
                ratios.append(seconds / gzip_seconds if gzip_seconds > 0 else float("inf"))
                peak = max(peak, kib)
            seconds, elapsed, ratio = statistics.median(times), statistics.median(elapsed_times), statistics.median(ratios)
            targets, ok = [], True
            if most_ratio is not None:
                targets.append("<= %.0fx gzip" % most_ratio)
                ok = ok and ratio <= most_ratio
            if most_seconds is not None:
                targets.append("<= %.1f s" % most_seconds)
                ok = ok and seconds <= most_seconds
            stopped = "-"
            if not args.no_cancel:
                # The pairs are compared after the run of all the files: the
                # signals fall between the end of that run and the end.
                without_pairs = [c for c in command if c != "--pairs-csv=-"]
                before = statistics.median(run_measured(without_pairs, cwd)[1] for _ in range(3))
                delays = [before + (elapsed - before) * f for f in (0.1, 0.4, 0.7, 0.9)]
                longest = cancel_latency(command, cwd, delays)
                targets.append("Ctrl-C <= 0.2 s")
                ok = ok and longest is not None and longest <= 0.2
                stopped = "%.3f" % longest if longest is not None else "failed"
            missed += not ok
            print("%-42s %10.2f %10.3f %7.1f %10.2f %9.0f %9s  %s%s" % (
                name, seconds, statistics.median(gzip_times), ratio, elapsed, peak / 1024, stopped,
                ", ".join(targets), "" if ok else "  MISSED"))
            sys.stdout.flush()
    finally:
        if not args.keep:
            shutil.rmtree(folder)
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
