#!/usr/bin/env python3
"""Runs two builds of iterlex-cli on the same inputs and compares every output
byte for byte: the standard output (less the processing time), the exit
status, the phrase tables (CSV and JSON), the phrase list page, every marked
page and, in the Morphs task, words.txt.

    tools/compare_builds.py --old OLD/iterlex-cli --new NEW/iterlex-cli [--cases N] [--seed S]
                            [--texts] [--corpus kjv.txt] [--keep DIR]

Random cases: one to three files of a random shape (word soups over small
vocabularies with capitals, digits and punctuation, one word over and over,
a sentence repeated with and without full stops, Fibonacci and Thue-Morse
words, copies of one text in several files, long tokens, random bytes with
byte 0 and invalid UTF-8) under random settings: every task, fuzzy level,
weight function and pass count, case sensitivity, fewest and most words,
and random byte classes, byte 0 among them with every class.

--texts adds the whole texts of the benchmarks (bench/scale.py) with their
options; the old build may take minutes on some of them.

Prints one line a difference and a summary; exits 1 on any difference.
"""
import argparse
import os
import random
import shutil
import subprocess
import sys
import tempfile

CLASSES = ["part-of-token", "ignored", "atomic-token", "white-space", "token-delimiter", "sentence-delimiter"]
WEIGHTS = ["phrase-frequency", "phrase-length", "frequency-times-length", "inverse-word-frequency",
           "relative-word-frequency", "probabilistic", "probabilistic-b"]


def fibonacci(n, a="x", b="y"):
    s, t = "a", "ab"
    while len(t) < n:
        s, t = t, t + s
    return [a if ch == "a" else b for ch in t[:n]]


def thue_morse(n, a="x", b="y"):
    return [a if bin(i).count("1") % 2 == 0 else b for i in range(n)]


def soup(r, vocabulary, count):
    out = []
    for _ in range(count):
        out.append(r.choice(vocabulary))
        gap = r.randrange(8)
        out.append("" if gap == 0 else "\n" if gap == 1 else " ")
    if r.randrange(3) == 0:
        out.append("u%d" % r.randrange(20))
    return "".join(out).encode()


def random_text(r, shape):
    if shape == 0:
        return soup(r, ["a", "a", "a", "b", "b", "c", "d", "1", ",", ".", "e", "f"], r.randrange(120))
    if shape == 1:
        return soup(r, ["x", "x", "X", "y", "Y", "z", ".", ";", "the", "The", "THE", "2", ",", "Straße", "STRASSE"],
                    r.randrange(120))
    if shape == 2:
        return soup(r, ["w"], r.randrange(200))
    if shape == 3:
        sentence = r.choice(["the cat sat on the mat ", "a b a c ", "p q r s t u "])
        text = sentence * r.randrange(1, 30)
        if r.randrange(2):
            text = text.replace("mat ", "mat. ").replace("c ", "c! ")
        return text.encode()
    if shape == 4:
        words = fibonacci(r.randrange(2, 300)) if r.randrange(2) else thue_morse(r.randrange(2, 300))
        if r.randrange(3) == 0:
            words = [w + ("." if i % r.randrange(5, 40) == 0 else "") for i, w in enumerate(words)]
        return " ".join(words).encode()
    if shape == 5:
        return "".join(fibonacci(r.randrange(2, 400), "a", "b")).encode() + b"\n" + \
            " ".join(fibonacci(r.randrange(2, 50), "ab", "ba")).encode()
    if shape == 6:
        alphabet = b"ab .,\n\x00\xc3\xa9\xff\\Aa"
        return bytes(r.choice(alphabet) for _ in range(r.randrange(200)))
    if shape == 7:
        return soup(r, ["p", "q", "r", "s", "t", "."], r.randrange(160))
    return bytes(r.randrange(256) for _ in range(r.randrange(150)))


def random_case(r):
    shape = r.randrange(9)
    files = [random_text(r, shape)]
    extra = r.choice([0, 0, 1, 2])
    for _ in range(extra):
        if r.randrange(2):
            files.append(files[0])  # copies, as editions are
        else:
            files.append(random_text(r, r.randrange(9)))
    if r.randrange(6) == 0:
        files.insert(r.randrange(len(files) + 1), b"")
    options = []
    task = r.choice(["repetitiveness", "repetitiveness", "version", "morphs"])
    options.append("--task=" + task)
    options.append("--fuzzy=%d" % r.choice([0, 0, 0, 100, 95, 85, 75, 50, 60, r.randrange(1, 100)]))
    options.append("--weight=" + r.choice(WEIGHTS))
    options.append("--passes=%d" % r.choice([1, 1, 2]))
    if r.randrange(4) == 0:
        options.append("--case-sensitive")
    if r.randrange(3) == 0:
        options.append("--min-words=%d" % r.choice([1, 1, 2, 3, 4]))
    if r.randrange(3) == 0:
        options.append("--max-words=%d" % r.choice([1, 2, 3, 5, 8, 40]))
    if r.randrange(2) == 0:
        options.append("--byte-class=0:" + r.choice(CLASSES))
    for _ in range(r.choice([0, 0, 1, 3])):
        byte = r.choice([ord(c) for c in " .,\n\\ab;!?xy"] + [r.randrange(256)])
        options.append("--byte-class=%d:%s" % (byte, r.choice(CLASSES)))
    if r.randrange(2):
        options.append("--json")
    return files, options


def run(cli, folder, files, options):
    """Runs cli in folder over files; returns a dict of every output."""
    os.makedirs(folder)
    names = []
    for i, data in enumerate(files):
        name = "in%d.txt" % i
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
        names.append(name)
    command = [cli] + options + ["--phrases=phrases.html", "--phrases-csv=phrases.csv",
                                 "--phrases-json=phrases.json"] + names
    done = subprocess.run(command, cwd=folder, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    out = {"status": str(done.returncode).encode(), "stdout": without_times(done.stdout), "stderr": done.stderr}
    for name in sorted(os.listdir(folder)):
        if name.endswith(".html") or name in ("words.txt", "phrases.csv", "phrases.json"):
            with open(os.path.join(folder, name), "rb") as f:
                out[name] = f.read() if name.endswith(".html") or name == "words.txt" else without_times(f.read())
    return out


def without_times(text):
    """The text less the processor time of the run, which no two runs share."""
    return b"\n".join(line for line in text.split(b"\n")
                      if not line.startswith(b"Processing time:") and b'"cpuSeconds"' not in line)


def compare(label, old, new):
    differences = []
    for key in sorted(set(old) | set(new)):
        if old.get(key) != new.get(key):
            differences.append("%s: %s differs" % (label, key))
    return differences


def whole_texts(corpus, folder):
    book = open(corpus, "rb").read()
    cases = [("book", [book], []), ("book two passes fuzzy 75", [book], ["--passes=2", "--fuzzy=75"]),
             ("two copies version", [book, book], ["--task=version"]),
             ("two copies in one file", [book + book], []),
             ("four copies version", [book] * 4, ["--task=version"])]
    lines = book.split(b"\n")
    pieces = [b"\n".join(lines[round(i * len(lines) / 500):round((i + 1) * len(lines) / 500)]) + b"\n"
              for i in range(500)]
    cases.append(("500 pieces version", pieces, ["--task=version"]))
    cases.append(("book max 8", [book], ["--max-words=8"]))
    cut = book[:200000]
    for c in b".;!?":
        cut = cut.replace(bytes([c]), b",")
    cases.append(("200 KB without sentence ends, version", [cut, cut], ["--task=version"]))
    cases.append(("Fibonacci 200,000 words", [" ".join(fibonacci(200000)).encode() + b"\n"], []))
    cases.append(("Thue-Morse 50,000 words", [" ".join(thue_morse(50000)).encode() + b"\n"], []))
    cases.append(("word x 10,000, probabilistic-b", [b" ".join([b"word"] * 10000) + b"\n"],
                  ["--weight=probabilistic-b"]))
    cases.append(("Fibonacci 4,000 words, probabilistic-b", [" ".join(fibonacci(4000)).encode() + b"\n"],
                  ["--weight=probabilistic-b"]))
    cases.append(("Morphs, Fibonacci token of 50,000 letters",
                  ["".join(fibonacci(50000, "a", "b")).encode() + b"\n"], ["--task=morphs"]))
    for weight in WEIGHTS:
        cases.append(("book, " + weight, [book], ["--weight=" + weight]))
    return cases


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--old", required=True)
    parser.add_argument("--new", required=True)
    parser.add_argument("--cases", type=int, default=500)
    parser.add_argument("--seed", type=int, default=1)
    parser.add_argument("--texts", action="store_true", help="also compare on the whole texts of the benchmarks")
    parser.add_argument("--only-texts", action="store_true", help="compare on the whole texts alone")
    parser.add_argument("--corpus", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                                         "shared", "corpora", "kjv.txt"))
    parser.add_argument("--keep", help="keep the folders of differing cases here")
    args = parser.parse_args()
    old_cli, new_cli = os.path.abspath(args.old), os.path.abspath(args.new)
    r = random.Random(args.seed)
    differences, compared = [], 0
    with tempfile.TemporaryDirectory(prefix="iterlex-compare-") as scratch:
        cases = []
        if not args.only_texts:
            cases += [("random %d" % i,) + random_case(r) for i in range(args.cases)]
        if args.texts or args.only_texts:
            cases += [(label, files, options + ["--json"]) for label, files, options in whole_texts(args.corpus, scratch)]
        for number, (label, files, options) in enumerate(cases):
            folder = os.path.join(scratch, str(number))
            old = run(old_cli, os.path.join(folder, "old"), files, options)
            new = run(new_cli, os.path.join(folder, "new"), files, options)
            found = compare("%s (%s)" % (label, " ".join(options)), old, new)
            compared += 1
            for line in found:
                print(line)
            if found and args.keep:
                shutil.copytree(folder, os.path.join(args.keep, str(number)), dirs_exist_ok=True)
            differences += found
            shutil.rmtree(folder)
            if not label.startswith("random"):
                print("%s: %s" % (label, "differs" if found else "same"))
                sys.stdout.flush()
    print("%d cases compared, %d differing outputs" % (compared, len(differences)))
    sys.exit(1 if differences else 0)


if __name__ == "__main__":
    main()
