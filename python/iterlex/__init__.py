"""Iterlex: how repetitive a set of texts is, and how much of one text recurs
in the others.

The analysis is the one of the command-line tool iterlex-cli and of the
desktop program, with the same options and, on the same bytes, exactly the
same figures and phrases. Texts may be files or strings in memory:

    import iterlex

    result = iterlex.analyse(["a.txt", "b.txt"])
    print(result.figures["repetitiveness"])
    for phrase in result.phrases[:10]:  # the heaviest first
        print(phrase["weight"], phrase["words"])

    texts = {"old": "The cat sat on the mat.", "new": "The cat sat on the red mat."}
    print(iterlex.analyse(texts, task="version").files)

One analysis runs at a time in a process: the engine holds its corpus and
settings once per process, so calls from several threads wait for each other
(a lock serialises them) and each starts from the engine's start-up state.
"""

from . import _iterlex, _options
from ._result import PAIR_FIELDS, PHRASE_FIELDS, Result, failure

__version__ = _iterlex.__version__

TASKS = _options.TASKS
WEIGHTS = _options.WEIGHTS
BYTE_CLASSES = _options.BYTE_CLASSES
# The stages a progress callable is told, with what the programs call them.
STAGES = dict(_iterlex.STAGE_TEXTS)

__all__ = ["analyse", "Result", "TASKS", "WEIGHTS", "BYTE_CLASSES", "STAGES", "PHRASE_FIELDS", "PAIR_FIELDS"]


def analyse(
    inputs,
    task="repetitiveness",
    fuzzy=0,
    weight="probabilistic",
    min_words=2,
    max_words=None,
    passes=1,
    case_sensitive=False,
    byte_classes=None,
    pages=None,
    progress=None,
    pairs=False,
):
    """Analyse texts as one corpus and return a Result.

    inputs: a list of file paths (str or os.PathLike), a list of
        (name, text) pairs, or a dict of name: text; a list may mix paths
        and pairs. A text is str (analysed as its UTF-8 bytes) or bytes
        (analysed as they are, in any encoding). Texts in memory give
        exactly what iterlex-cli gives for files holding those bytes.

    The options take the values of iterlex-cli's options of the same name:
        task: "repetitiveness", "version" (Version comparison: each input's
            similarity to all the others) or "morphs" (the character
            sequences that words share).
        fuzzy: fuzzy match level, 0 to 100, or "none" (0) or "sentence" (100).
        weight: one of iterlex.WEIGHTS: "phrase-frequency", "phrase-length",
            "frequency-times-length", "inverse-word-frequency",
            "relative-word-frequency", "probabilistic", "probabilistic-b".
        min_words: fewest words in a phrase, at least 1.
        max_words: most words in a phrase, or None ("unlimited") for no limit.
        passes: 1 or 2 weight and selection passes.
        case_sensitive: words that differ in case are different words.
        byte_classes: the class of input bytes, where it differs from the
            default: a dict of byte: class, or a list of "B:CLASS" strings as
            --byte-class takes them. A byte is 0 to 255, "0x00" to "0xFF" or
            a bytes object of one byte; a class one of iterlex.BYTE_CLASSES.
            {ord(";"): "white-space"} stops the semicolon from ending sentences.
        pages: None (the default: no file is written at all), or an existing
            folder that receives the marked-text page of every input, named
            after the last part of the input's name with ".html" appended, and
            in the Morphs task the word list "words.txt" with its page. As on
            the command line, no page may overwrite an input, and the pages
            are written whole or not at all: a failed or cancelled run leaves
            the folder as it was.
        progress: None, or a callable(stage, share) called on this thread
            as the run goes on: stage is one of iterlex.STAGES ("reading",
            "finding-phrases", "counting", "selecting", "figures", "pages",
            and with pairs=True "pairs"),
            share the part of that stage that is done, 0.0 to 1.0. The run
            waits while it runs; it cannot start another analyse().
        pairs: also compare every pair of inputs (task "version" only): the
            result's pairs then hold, for every ordered pair (a, b), the
            share of a's word tokens that recur in b when a and b alone are
            compared, a first, exactly as ``iterlex-cli --task=version A B``
            gives it. The pairs are compared one after the other, in this
            process.

    The analysis runs without the GIL. Ctrl-C (KeyboardInterrupt) stops it
    within a fraction of a second and leaves no file written; so does an
    exception raised by the progress callable, which then comes out of
    analyse(): that is how another thread, or a call outside the main
    thread, cancels a run.

    Raises ValueError for a bad option value or input name (the message
    names the option), TypeError for inputs of the wrong kind, OSError (with
    the name) for a file that cannot be read or a page that cannot be
    written.
    """
    names, converted = _options.inputs(inputs)
    arguments = dict(
        task=_options.task(task),
        fuzzy=_options.fuzzy(fuzzy),
        weight=_options.weight(weight),
        min_words=_options.min_words(min_words),
        max_words=_options.max_words(max_words),
        passes=_options.passes(passes),
        case_sensitive=_options.flag("case_sensitive", case_sensitive),
        byte_classes=_options.byte_classes(byte_classes),
        pages=_options.pages(pages),
        progress=_options.progress(progress),
        pairs=_options.flag("pairs", pairs),
    )
    if arguments["pairs"] and arguments["task"] != "version":
        raise ValueError("pairs: the pair table belongs to the Version comparison; give task='version'")
    answer = _iterlex.run(converted, **arguments)
    if "error" in answer:
        in_memory = {name for name, (_, text) in zip(names, converted) if text is not None}
        raise failure(*answer["error"], in_memory)
    return Result(answer, names)
