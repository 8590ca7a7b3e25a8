#!/usr/bin/env python3
"""Times iterlex-cli on whole books and their shapes, side by side with gzip -9.

    bench/scale.py [--cli PATH] [--corpus PATH] [--rounds N] [--only NAME ...]

Every case runs iterlex-cli (with its default outputs, marked pages included)
and `gzip -9` over the same input files (under GNU time, /usr/bin/time), in
turn, the given number of times, and keeps the least processor time (user + system) of each: the machine may be
shared, and the least is what the work itself costs. It prints one row a case
with both times, their ratio, the peak resident memory of iterlex-cli and the
target, and exits 1 when a target is missed.

The inputs are made in a temporary folder from the corpus (a whole book, by
default ../shared/corpora/kjv.txt beside the clone): two and eight copies of
it, one file a copy, its 66 books as 66 files, 50 copies in one file, and a
few shapes that used to cost far more than their length: one word written
40,000 times, a short sentence repeated without a full stop, one token of a
million letters, and 800,000 distinct words.
"""
import argparse
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)

# Verses of each book of the King James Bible, in order: its lines.
BOOK_VERSES = [
    1533, 1213, 859, 1288, 959, 658, 618, 85, 810, 695, 816, 719, 942, 822, 280, 406, 167, 1070, 2461, 915, 222,
    117, 1292, 1364, 154, 1273, 357, 197, 73, 146, 21, 48, 105, 47, 56, 53, 38, 211, 55, 1071, 678, 1151, 879, 1007,
    433, 437, 257, 149, 155, 104, 95, 89, 47, 113, 83, 46, 25, 303, 108, 105, 61, 105, 13, 14, 25, 404]


def run_measured(command, cwd):
    """Runs command; returns (processor seconds, peak resident KiB, output).

    GNU time runs it and measures it: a process started from this one would
    count this one's memory in its peak until it starts the command."""
    with tempfile.TemporaryFile() as out, tempfile.NamedTemporaryFile("r") as usage:
        status = subprocess.call(["/usr/bin/time", "-f", "%U %S %M", "-o", usage.name] + command, cwd=cwd,
                                 stdout=out, stderr=subprocess.DEVNULL)
        if status != 0:
            raise RuntimeError("%s failed with %d" % (" ".join(command), status))
        user, system, peak = usage.read().split()
        out.seek(0)
        text = out.read()
    return float(user) + float(system), int(peak), text


def least_side_by_side(command, reference, cwd, rounds):
    """Runs command and reference in turn, rounds times; returns the least
    (seconds, peak, output) of command and the least seconds of reference.

    Taking turns puts both under the same load when the machine is shared."""
    best, best_reference = None, None
    for _ in range(rounds):
        seconds, peak, text = run_measured(command, cwd)
        if best is None or seconds < best[0]:
            best = (seconds, peak, text)
        reference_seconds, _, _ = run_measured(reference, cwd)
        if best_reference is None or reference_seconds < best_reference:
            best_reference = reference_seconds
    return best, best_reference


def make_inputs(folder, corpus):
    with open(corpus, "rb") as f:
        book = f.read()
    inputs = {}

    def write(name, data):
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    inputs["book"] = [write("book/book.txt", book)]
    inputs["two"] = [write("two/%d.txt" % i, book) for i in range(2)]
    inputs["eight"] = [write("eight/%d.txt" % i, book) for i in range(8)]
    lines = book.split(b"\n")
    books, at = [], 0
    if len(lines) >= sum(BOOK_VERSES):
        for number, count in enumerate(BOOK_VERSES):
            books.append(write("books/%02d.txt" % (number + 1), b"\n".join(lines[at:at + count]) + b"\n"))
            at += count
    inputs["books"] = books
    fifty = os.path.join(folder, "fifty", "fifty.txt")
    os.makedirs(os.path.dirname(fifty))
    with open(fifty, "wb") as f:
        for _ in range(50):
            f.write(book)
    inputs["fifty"] = [fifty]
    inputs["word"] = [write("word/word.txt", b" ".join([b"word"] * 40000) + b"\n")]
    inputs["sentence"] = [write("sentence/sentence.txt", b" ".join([b"the", b"cat", b"sat", b"on", b"the", b"mat"] * 3048) + b"\n")]
    inputs["token"] = [write("token/token.txt", b"a" * 1000000 + b"\n")]

    def distinct(i):
        letters = []
        i += 26 ** 3
        while i:
            letters.append(chr(97 + i % 26))
            i //= 26
        return "".join(letters)
    inputs["distinct"] = [write("distinct/distinct.txt", " ".join(distinct(i) for i in range(800000)).encode() + b"\n")]
    return inputs


# name, input set, options, target: (most times gzip -9, or None), (most seconds, or None), (most MiB, or None),
# (most bytes a token, or None)
CASES = [
    ("book, default", "book", [], 1.0, None, 150, None),
    ("book, two passes, fuzzy 75", "book", ["--passes=2", "--fuzzy=75"], 1.3, None, None, None),
    ("two copies, version comparison", "two", ["--task=version"], 5.0, None, 500, None),
    ("eight copies, version comparison", "eight", ["--task=version"], 5.0, None, 1024, None),
    ("66 books, version comparison", "books", ["--task=version"], 1.0, None, None, None),
    ("one word 40,000 times", "word", [], None, 2.0, None, None),
    ("one word 40,000 times, fuzzy 65", "word", ["--fuzzy=65"], None, 2.0, None, None),
    ("Morphs, a token of 1,000,000 letters", "token", ["--task=morphs"], None, 5.0, None, None),
    ("Morphs, a token of 1,000,000 letters, fuzzy 65", "token", ["--task=morphs", "--fuzzy=65"], None, 5.0, None, None),
    ("18,288 words of one sentence, no full stop", "sentence", [], None, 0.5, None, None),
    ("800,000 distinct words", "distinct", [], None, None, None, 64),
    ("50 copies in one file, 8 words at most", "fifty", ["--max-words=8"], 10.0, None, 1536, None),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "cli", "iterlex-cli"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpora", "kjv.txt"))
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--only", nargs="*", help="run only the cases whose name holds one of these words")
    args = parser.parse_args()
    if not os.path.isfile(args.corpus):
        sys.exit("no corpus at %s (give --corpus=PATH)" % args.corpus)
    cli = os.path.abspath(args.cli)
    missed = 0
    with tempfile.TemporaryDirectory(prefix="iterlex-bench-") as folder:
        inputs = make_inputs(folder, args.corpus)
        print("%-48s %10s %10s %7s %9s  %s" % ("case", "iterlex s", "gzip -9 s", "ratio", "peak MiB", "target"))
        for name, input_set, options, most_ratio, most_seconds, most_mib, most_per_token in CASES:
            if args.only and not any(word in name for word in args.only):
                continue
            files = inputs[input_set]
            if not files:
                print("%-48s (the corpus is not the 66 books it expects)" % name)
                continue
            cwd = os.path.dirname(files[0])
            names = [os.path.basename(f) for f in files]
            (seconds, peak, text), gzip_seconds = least_side_by_side(
                [cli, "--json"] + options + names, ["gzip", "-9", "-c"] + names, cwd, args.rounds)
            mib = peak / 1024
            ratio = seconds / gzip_seconds if gzip_seconds > 0 else float("inf")
            targets, ok = [], True
            if most_ratio is not None:
                targets.append("<= %.1fx gzip" % most_ratio)
                ok = ok and ratio <= most_ratio
            if most_seconds is not None:
                targets.append("<= %.1f s" % most_seconds)
                ok = ok and seconds <= most_seconds
            if most_mib is not None:
                targets.append("<= %d MiB" % most_mib)
                ok = ok and mib <= most_mib
            if most_per_token is not None:
                tokens = int(text.split(b'"wordTokenCount":')[1].split(b",")[0])
                per_token = peak * 1024 / max(tokens, 1)
                targets.append("%.0f bytes a token, <= %d" % (per_token, most_per_token))
                ok = ok and per_token <= most_per_token
            missed += not ok
            print("%-48s %10.2f %10.2f %7.2f %9.0f  %s%s" % (name, seconds, gzip_seconds, ratio, mib,
                                                             ", ".join(targets), "" if ok else "  MISSED"))
            sys.stdout.flush()
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
