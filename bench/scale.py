#!/usr/bin/env python3
"""Times iterlex-cli on whole books and their shapes, side by side with gzip -9.

    bench/scale.py [--cli PATH] [--corpus PATH] [--rounds N] [--only NAME ...] [--no-cancel]

Every case runs iterlex-cli (with its default outputs, marked pages included)
and `gzip -9 -c` over the same input files (under GNU time, /usr/bin/time), in
turn, the given number of times (at least 5), and takes the median of the
rounds: of the processor time (user + system) of each and of their ratio in
the same round, since the machine may be shared and both meet the same load
within a round. It prints one row a case with both times, their ratio, the
peak resident memory of iterlex-cli and the target, and exits 1 when a target
is missed. Cases with a target in seconds hold to the median processor time.

The inputs are made in a temporary folder from the corpus (a whole book, by
default ../shared/corpora/kjv.txt beside the clone): two, four and eight
copies of it, one file a copy; two copies in one file; 50 copies in one file;
its 66 books as 66 files; and, in place of a corpus of 500 texts of about
2,000 words each, the book cut at line ends into 500 consecutive pieces of
about 1,600 words. Then shapes that used to cost far more than their length:
two copies of the first 200 KB of the book with every full stop, semicolon,
exclamation and question mark turned into a comma (no sentence ends), the
Fibonacci word of 200,000 words (x and y) and of 4,000, the Thue-Morse word
of 50,000, one word written 10,000 and 40,000 times, a short sentence
repeated without a full stop, one token of a million letters and two of the
first 50,000 and 1,000,000 letters of the Fibonacci word (Morphs), 800,000 distinct
words, and the book's words in a random order (a text of natural words
without long repeats). Some shapes run at fuzzy level 65 too.

Last, unless --no-cancel is given, it interrupts iterlex-cli with SIGINT
(Ctrl-C) at several moments of each of a few of these runs and reports the
longest time from the signal to the end of the program, which must be at
most 0.2 s; the program must end with status 130.
"""
import argparse
import os
import random
import signal
import statistics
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


def median_side_by_side(command, reference, cwd, rounds):
    """Runs command and reference in turn, rounds times; returns the median
    seconds of command, its largest peak, its output, the median seconds of
    reference and the median of the ratios of each round.

    Taking turns puts both under the same load when the machine is shared."""
    seconds, references, ratios, peak, text = [], [], [], 0, b""
    for _ in range(rounds):
        s, p, text = run_measured(command, cwd)
        r, _, _ = run_measured(reference, cwd)
        seconds.append(s)
        references.append(r)
        ratios.append(s / r if r > 0 else float("inf"))
        peak = max(peak, p)
    return statistics.median(seconds), peak, text, statistics.median(references), statistics.median(ratios)


def cancel_latency(command, cwd, delays):
    """Starts command, sends SIGINT after each delay in turn (a new run for
    each); returns the longest time from the signal to the end of the program,
    or None when a run ended with another status than 130 (or before the signal)."""
    longest = 0.0
    for delay in delays:
        with open(os.devnull, "wb") as null:
            process = subprocess.Popen(command, cwd=cwd, stdout=null, stderr=null)
            time.sleep(delay)
            if process.poll() is not None:
                continue  # it ended before the signal: nothing to measure at this moment
            sent = time.monotonic()
            process.send_signal(signal.SIGINT)
            status = process.wait()
            took = time.monotonic() - sent
        if status == 0:
            continue  # it ended between the look and the signal
        if status not in (130, -signal.SIGINT):  # -SIGINT: stopped before its handler was set
            return None
        longest = max(longest, took)
    return longest


def fibonacci(n, a, b):
    s, t = "a", "ab"
    while len(t) < n:
        s, t = t, t + s
    return [a if ch == "a" else b for ch in t[:n]]


def thue_morse(n):
    return ["x" if bin(i).count("1") % 2 == 0 else "y" for i in range(n)]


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
    inputs["four"] = [write("four/%d.txt" % i, book) for i in range(4)]
    inputs["eight"] = [write("eight/%d.txt" % i, book) for i in range(8)]
    inputs["twoinone"] = [write("twoinone/two.txt", book + book)]
    lines = book.split(b"\n")
    books, at = [], 0
    if len(lines) >= sum(BOOK_VERSES):
        for number, count in enumerate(BOOK_VERSES):
            books.append(write("books/%02d.txt" % (number + 1), b"\n".join(lines[at:at + count]) + b"\n"))
            at += count
    inputs["books"] = books
    inputs["pieces"] = [write("pieces/%03d.txt" % i, b"\n".join(lines[round(i * len(lines) / 500):
                                                                     round((i + 1) * len(lines) / 500)]) + b"\n")
                        for i in range(500)]
    cut = book[:200000]
    for c in b".;!?":
        cut = cut.replace(bytes([c]), b",")
    inputs["nosentence"] = [write("nosentence/%d.txt" % i, cut) for i in range(2)]
    inputs["fibonacci"] = [write("fibonacci/fibonacci.txt", " ".join(fibonacci(200000, "x", "y")).encode() + b"\n")]
    inputs["fibonacci4k"] = [write("fibonacci4k/fibonacci.txt", " ".join(fibonacci(4000, "x", "y")).encode() + b"\n")]
    inputs["thuemorse"] = [write("thuemorse/thuemorse.txt", " ".join(thue_morse(50000)).encode() + b"\n")]
    inputs["word10k"] = [write("word10k/word.txt", b" ".join([b"word"] * 10000) + b"\n")]
    inputs["fibonaccitoken"] = [write("fibonaccitoken/token.txt", "".join(fibonacci(50000, "a", "b")).encode() + b"\n")]
    fifty = os.path.join(folder, "fifty", "fifty.txt")
    os.makedirs(os.path.dirname(fifty))
    with open(fifty, "wb") as f:
        for _ in range(50):
            f.write(book)
    inputs["fifty"] = [fifty]
    inputs["word"] = [write("word/word.txt", b" ".join([b"word"] * 40000) + b"\n")]
    inputs["sentence"] = [write("sentence/sentence.txt", b" ".join([b"the", b"cat", b"sat", b"on", b"the", b"mat"] * 3048) + b"\n")]
    inputs["token"] = [write("token/token.txt", b"a" * 1000000 + b"\n")]
    inputs["fibonaccimillion"] = [write("fibonaccimillion/token.txt",
                                        "".join(fibonacci(1000000, "a", "b")).encode() + b"\n")]

    def distinct(i):
        letters = []
        i += 26 ** 3
        while i:
            letters.append(chr(97 + i % 26))
            i //= 26
        return "".join(letters)
    inputs["distinct"] = [write("distinct/distinct.txt", " ".join(distinct(i) for i in range(800000)).encode() + b"\n")]
    words = book.split()
    random.Random(1).shuffle(words)
    inputs["shuffled"] = [write("shuffled/shuffled.txt", b" ".join(words) + b"\n")]
    return inputs


# name, input set, options, target: (most times gzip -9, or None), (most seconds, or None), (most MiB, or None),
# (most bytes a token, or None)
CASES = [
    ("book, default", "book", [], 0.6, None, 50, None),
    ("book, two passes, fuzzy 75", "book", ["--passes=2", "--fuzzy=75"], 0.8, None, None, None),
    ("two copies, version comparison", "two", ["--task=version"], 1.0, None, 150, None),
    ("four copies, version comparison", "four", ["--task=version"], 1.5, None, None, None),
    ("eight copies, version comparison", "eight", ["--task=version"], 1.5, None, 400, None),
    ("two copies in one file", "twoinone", [], 1.0, None, None, None),
    ("500 pieces, version comparison", "pieces", ["--task=version"], 1.0, None, None, None),
    ("66 books, version comparison", "books", ["--task=version"], 1.0, None, None, None),
    ("50 copies in one file, 8 words at most", "fifty", ["--max-words=8"], 1.0, None, 1024, None),
    ("800,000 distinct words", "distinct", [], None, None, None, 40),
    ("the book's words in random order", "shuffled", [], None, None, None, 40),
    ("two copies of 200 KB without sentence ends, version", "nosentence", ["--task=version"], None, 1.0, None, None),
    ("two copies of 200 KB without sentence ends, fuzzy 65", "nosentence", ["--fuzzy=65"], None, 1.0, None, None),
    ("Fibonacci word of 200,000 words", "fibonacci", [], None, 2.0, None, None),
    ("Fibonacci word of 200,000 words, fuzzy 65", "fibonacci", ["--fuzzy=65"], None, 2.0, None, None),
    ("Thue-Morse word of 50,000 words", "thuemorse", [], None, 1.0, None, None),
    ("Thue-Morse word of 50,000 words, fuzzy 65", "thuemorse", ["--fuzzy=65"], None, 1.0, None, None),
    ("one word 10,000 times, probabilistic-b", "word10k", ["--weight=probabilistic-b"], None, 1.0, None, None),
    ("Fibonacci word of 4,000 words, probabilistic-b", "fibonacci4k", ["--weight=probabilistic-b"], None, 1.0, None,
     None),
    ("Morphs, a Fibonacci token of 50,000 letters", "fibonaccitoken", ["--task=morphs"], None, 2.0, None, None),
    ("one word 40,000 times", "word", [], None, 2.0, None, None),
    ("one word 40,000 times, fuzzy 65", "word", ["--fuzzy=65"], None, 2.0, None, None),
    ("Morphs, a token of 1,000,000 letters", "token", ["--task=morphs"], None, 5.0, None, None),
    ("Morphs, a token of 1,000,000 letters, fuzzy 65", "token", ["--task=morphs", "--fuzzy=65"], None, 5.0, None, None),
    ("Morphs, a Fibonacci token of 1,000,000 letters, fuzzy 65", "fibonaccimillion", ["--task=morphs", "--fuzzy=65"],
     None, 5.0, None, None),
    ("18,288 words of one sentence, no full stop", "sentence", [], None, 0.5, None, None),
]

# Runs interrupted with SIGINT: name, input set, options; at these moments (seconds after the start).
CANCELS = [
    ("fifty copies", "fifty", ["--max-words=8"], [0.05, 0.3, 1.0, 2.0, 2.5, 3.0, 3.5, 4.0, 6.0, 9.0]),
    ("eight copies, version comparison", "eight", ["--task=version"], [0.1, 0.5, 1.0, 2.0]),
    ("one word 10,000 times, probabilistic-b", "word10k", ["--weight=probabilistic-b"], [0.05, 0.2, 0.5]),
    ("Fibonacci word of 4,000 words, probabilistic-b", "fibonacci4k", ["--weight=probabilistic-b"], [0.05, 0.2, 0.5]),
]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--cli", default=os.path.join(ROOT, "build", "cli", "iterlex-cli"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpora", "kjv.txt"))
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--no-cancel", action="store_true", help="leave out the interrupted runs")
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
            seconds, peak, text, gzip_seconds, ratio = median_side_by_side(
                [cli, "--json"] + options + names, ["gzip", "-9", "-c"] + names, cwd, args.rounds)
            mib = peak / 1024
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
        if not args.no_cancel:
            print("%-48s %10s  %s" % ("interrupted with SIGINT", "longest s", "target"))
            for name, input_set, options, delays in CANCELS:
                if args.only and not any(word in name for word in args.only):
                    continue
                files = inputs[input_set]
                cwd = os.path.dirname(files[0])
                longest = cancel_latency([cli] + options + [os.path.basename(f) for f in files], cwd, delays)
                ok = longest is not None and longest <= 0.2
                missed += not ok
                print("%-48s %10s  <= 0.2 s, status 130%s" % (name, "%.3f" % longest if longest is not None else "-",
                                                                "" if ok else "  MISSED"))
                sys.stdout.flush()
    sys.exit(1 if missed else 0)


if __name__ == "__main__":
    main()
