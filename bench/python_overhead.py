#!/usr/bin/python3
"""What the Python module adds to the engine's processor time on a whole book.

    bench/python_overhead.py [--build DIR] [--corpus PATH] [--rounds N]

Imports the module from DIR/python (default build/python in the clone) and
analyses the corpus (by default ../shared/corpora/kjv.txt beside the clone)
in turn as a file name and as one str read beforehand, the given number of
times each. For every call it takes the processor time of the whole call to
iterlex.analyse() (all threads of this process) and the processor time of the
engine's run within it (the call's figures["cpuSeconds"]), so both are
measured under the same load; the difference is the module's own time. It
prints the least of each, and the module's share: its least own time over the
engine's least time, the figure checked against the target (5 % for a file,
10 % for a str), since the machine may be shared and the least is what the
work itself costs; and beside it the median of the rounds' shares, which
includes what the load and the system's handing out of memory add. Then the
processor time of iterlex-cli --json on the same file (its whole process,
under GNU time), and what turning the phrases into dicts and into a pandas
table costs on first use.

Then it stops the analysis of the file with SIGINT (Ctrl-C), sent from a
second thread as each stage begins (for the stage "pairs", the Version
comparison of three copies of the book with pairs=True), and prints how long it took from the
signal to the KeyboardInterrupt out of analyse() (target: 0.2 s) and whether
the run left a file in its pages folder (it must not). It exits 1 when a
target is missed.
"""
import argparse
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
TARGETS = {"file": 0.05, "str": 0.10}
CANCEL_TARGET = 0.2


def cli_seconds(cli, corpus):
    """The processor time of one iterlex-cli --json run on corpus, under GNU time."""
    with tempfile.NamedTemporaryFile("r") as usage:
        subprocess.run(["/usr/bin/time", "-f", "%U %S", "-o", usage.name, cli, "--json", "--no-marked-text", corpus],
                       check=True, stdout=subprocess.DEVNULL)
        user, system = usage.read().split()
    return float(user) + float(system)


def measured_call(iterlex, inputs):
    """(processor seconds of the call, of the engine within it, the result)."""
    started = time.process_time()
    result = iterlex.analyse(inputs)
    return time.process_time() - started, result.figures["cpuSeconds"], result


def first_use(action):
    started = time.process_time()
    action()
    return time.process_time() - started


def cancel_latency(iterlex, inputs, stage, **options):
    """Seconds from a SIGINT sent as stage begins to the KeyboardInterrupt,
    and the files the run left in its pages folder; None when the run ended
    before the signal stopped it."""
    with tempfile.TemporaryDirectory() as folder:
        begun, ended, sent = threading.Event(), threading.Event(), []

        def interrupt():
            begun.wait()
            if not ended.is_set():
                sent.append(time.monotonic())
                os.kill(os.getpid(), signal.SIGINT)

        interrupter = threading.Thread(target=interrupt)
        interrupter.start()
        stopped = None
        try:
            iterlex.analyse(inputs, pages=folder, progress=lambda s, share: s == stage and begun.set(), **options)
            ended.set()
        except KeyboardInterrupt:
            stopped = time.monotonic()
        finally:
            ended.set()
            begun.set()
            interrupter.join()
        return (None if stopped is None else stopped - sent[0]), os.listdir(folder)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(ROOT, "build"))
    parser.add_argument("--corpus", default=os.path.join(ROOT, "..", "shared", "corpora", "kjv.txt"))
    parser.add_argument("--rounds", type=int, default=7)
    args = parser.parse_args()
    sys.path.insert(0, os.path.join(args.build, "python"))
    import iterlex

    corpus = os.path.abspath(args.corpus)
    with open(corpus, encoding="utf-8", errors="surrogateescape") as f:
        text = f.read()
    cases = {"file": [corpus], "str": [("kjv.txt", text)]}
    calls = {name: [] for name in cases}
    engine = {name: [] for name in cases}
    cli = []
    iterlex.analyse(cases["file"])  # the first call pays for pages of memory the others reuse
    for _ in range(args.rounds):
        for name, inputs in cases.items():
            call, run, result = measured_call(iterlex, inputs)
            calls[name].append(call)
            engine[name].append(run)
        cli.append(cli_seconds(os.path.join(args.build, "cli", "iterlex-cli"), corpus))

    print(f"{corpus}: {result.figures['wordTokenCount']} tokens, {result.figures['listedPhrases']} listed phrases, "
          f"{args.rounds} rounds; processor seconds, least of the rounds")
    print(f"{'input':6} {'analyse()':>10} {'engine':>8} {'module':>8} {'share':>7} {'target':>7} {'median share':>13}")
    missed = False
    for name in cases:
        own = min(c - e for c, e in zip(calls[name], engine[name]))
        share = own / min(engine[name])
        median = statistics.median(c / e for c, e in zip(calls[name], engine[name])) - 1
        ok = share <= TARGETS[name]
        missed |= not ok
        print(f"{name:6} {min(calls[name]):10.3f} {min(engine[name]):8.3f} {own:8.3f} {share:7.1%} "
              f"{TARGETS[name]:7.0%} {median:13.1%}{'' if ok else '  MISSED'}")
    print(f"iterlex-cli --json, whole process: {min(cli):.3f}")
    print(f"first use of result.phrases (list of dicts): {first_use(lambda: result.phrases):.3f}")
    try:
        import pandas  # noqa: F401 (imported here so that its import is not counted below)

        print(f"first use of result.to_pandas(): {first_use(result.to_pandas):.3f}")
    except ImportError:
        print("pandas is not installed: to_pandas() not timed")

    print(f"Ctrl-C as a stage begins, to the KeyboardInterrupt (target {CANCEL_TARGET} s):")
    copies = [corpus, ("copy 2", text), ("copy 3", text)]
    for stage in iterlex.STAGES:
        if stage == "pairs":
            latency, left = cancel_latency(iterlex, copies, stage, task="version", pairs=True)
        else:
            latency, left = cancel_latency(iterlex, [corpus], stage)
        ok = latency is not None and latency <= CANCEL_TARGET and not left
        missed |= not ok
        shown = "the run ended first" if latency is None else f"{latency * 1000:.0f} ms"
        print(f"  {stage:16} {shown}{', left ' + ', '.join(left) if left else ''}{'' if ok else '  MISSED'}")
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main())
