#!/usr/bin/env python3
"""Times the pair table of iterlex-cli, side by side with gzip -9.

    bench/pairs.py [--cli PATH] [--corpus PATH] [--rounds N] [--only NAME ...] [--keep FOLDER]

Every case runs `iterlex-cli --task=version --no-marked-text --pairs-csv=-`
and `gzip -9` over the same input files, in turn, the given number of times, and keeps the least processor time (user +
system, the worker processes included) and the least elapsed time of each.
It prints one row a case with the times, the ratio, the peak resident memory
and the target, and exits 1 when a target is missed.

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
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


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
    parser.add_argument("--rounds", type=int, default=3)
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
        print("%-42s %10s %10s %7s %10s %9s  %s" % ("case", "iterlex s", "gzip -9 s", "ratio", "elapsed s",
                                                   "peak MiB", "target"))
        for name, input_set, options, most_ratio, most_seconds in CASES:
            if args.only and not any(word in name for word in args.only):
                continue
            files = inputs[input_set]
            cwd = os.path.dirname(files[0])
            names = [os.path.basename(f) for f in files]
            command = [cli, "--task=version", "--no-marked-text", "--pairs-csv=-"] + options + names
            best, best_elapsed, peak, best_gzip = None, None, 0, None
            for _ in range(args.rounds):
                seconds, elapsed, kib = run_measured(command, cwd)
                best = seconds if best is None else min(best, seconds)
                best_elapsed = elapsed if best_elapsed is None else min(best_elapsed, elapsed)
                peak = max(peak, kib)
                gzip_seconds, _, _ = run_measured(["gzip", "-9", "-c"] + names, cwd)
                best_gzip = gzip_seconds if best_gzip is None else min(best_gzip, gzip_seconds)
            ratio = best / best_gzip if best_gzip > 0 else float("inf")
            targets, ok = [], True
            if most_ratio is not None:
                targets.append("<= %.0fx gzip" % most_ratio)
                ok = ok and ratio <= most_ratio
            if most_seconds is not None:
                targets.append("<= %.1f s" % most_seconds)
                ok = ok and best <= most_seconds
            missed += not ok
            print("%-42s %10.2f %10.3f %7.1f %10.2f %9.0f  %s%s" % (name, best, best_gzip, ratio, best_elapsed,
                                                                   peak / 1024, ", ".join(targets),
                                                                   "" if ok else "  MISSED"))
            sys.stdout.flush()
    finally:
        if not args.keep:
            shutil.rmtree(folder)
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
