"""What analyse() gives back: the Result of a run, or the exception of a run
that failed."""

import errno
import functools
import json
import os
import stat

PHRASE_FIELDS = ("rank", "words", "wordCount", "count", "frequency", "weight", "cumulativeRepetitiveness")
PAIR_FIELDS = ("a", "b", "similarity", "sharedTokens", "wordTokens")


class Result:
    """The outcome of one analysis.

    Attributes:
        figures: dict with the keys of ``iterlex-cli --json``: task,
            repetitiveness, typeCount, wordTokenCount, fiducialTextLength,
            reducedTextLength, unmatchedTokens, sumOfPhrases,
            wordRepetitiveness (None without word types), fitIntercept,
            fitSlope, listedPhrases, files and cpuSeconds (the processor time
            of the analysis itself).
        files: one dict {"name", "similarity"} per input, in order: the name
            as given and the share of the input's word tokens that lie in
            repeated phrases (in the Version comparison, phrases found in
            every input).
        phrases: the listed phrases in rank order, one dict per phrase with
            the fields of ``iterlex-cli --phrases-csv``: rank, words,
            wordCount, count (occurrences claimed), frequency (occurrences
            found), weight and cumulativeRepetitiveness; numbers unrounded,
            as ``--phrases-json`` gives them.
        settings: dict with the settings of the run as ``--phrases-json``
            gives them: caseSensitive, fuzzyLevel, minWords, maxWords (None
            when unlimited), passes, weightFunction.
        pairs: with analyse(..., pairs=True), one dict per ordered pair of
            inputs with the fields of ``iterlex-cli --pairs-csv``, in its
            order: a and b (the names as given), similarity (the share of a's
            word tokens that recur in b, unrounded), sharedTokens and
            wordTokens (the counts it is the quotient of); else None.
        pages: the names of the files the run wrote (with pages=FOLDER), in
            input order.
    """

    def __init__(self, answer, names):
        self.figures = json.loads(answer["figures"])
        for entry, name in zip(self.figures["files"], names):
            entry["name"] = name
        self.files = [dict(entry) for entry in self.figures["files"]]
        self.settings = json.loads(answer["settings"])
        self.pages = [os.fsdecode(page) for page in answer["pages"]]
        self._columns = answer["phrases"]
        self._names = list(names)
        self._pair_columns = answer.get("pairs")

    @functools.cached_property
    def phrases(self):
        columns = [self._columns[field] for field in PHRASE_FIELDS]
        return [dict(zip(PHRASE_FIELDS, row)) for row in zip(*columns)]

    @functools.cached_property
    def pairs(self):
        if self._pair_columns is None:
            return None
        columns = self._named_pair_columns()
        return [dict(zip(PAIR_FIELDS, row)) for row in zip(*(columns[field] for field in PAIR_FIELDS))]

    def _named_pair_columns(self):
        columns = dict(self._pair_columns)
        for side in ("a", "b"):
            columns[side] = [self._names[i] for i in columns[side]]
        return columns

    def to_pandas(self, table="phrases"):
        """A table of the result as a pandas DataFrame: "phrases" (the
        default; one row per listed phrase, columns as in ``phrases``),
        "files" (name and similarity) or "pairs" (with pairs=True; columns as
        in ``pairs``). Needs pandas (the Debian package python3-pandas)."""
        try:
            import pandas
        except ImportError:
            raise ImportError("Result.to_pandas needs pandas (Debian: apt install python3-pandas)") from None
        if table == "phrases":
            return pandas.DataFrame({field: self._columns[field] for field in PHRASE_FIELDS}, columns=PHRASE_FIELDS)
        if table == "files":
            return pandas.DataFrame(self.files, columns=["name", "similarity"])
        if table == "pairs" and self._pair_columns is not None:
            return pandas.DataFrame(self._named_pair_columns(), columns=PAIR_FIELDS)
        if table == "pairs":
            raise ValueError("table: the result has no pairs; ask analyse() for them with pairs=True")
        raise ValueError(f"table: expected 'phrases', 'files' or 'pairs', not {table!r}")

    def __repr__(self):
        f = self.figures
        return (
            f"<iterlex.Result {f['task']}: repetitiveness {f['repetitiveness']:.6f}, "
            f"{f['wordTokenCount']} tokens, {f['listedPhrases']} phrases, {len(self.files)} input(s)>"
        )


def _open_error(name):
    """Why name could not be opened, as an errno value, or None."""
    try:
        info = os.stat(name)
    except OSError as error:
        return error.errno
    if stat.S_ISDIR(info.st_mode):
        return errno.EISDIR
    if stat.S_ISREG(info.st_mode) and not os.access(name, os.R_OK):
        return errno.EACCES
    return None


# The system's reasons as the engine's messages end with them ("Cannot write
# NAME: Permission denied"), and their error numbers.
_REASONS = {os.strerror(code): code for code in sorted(errno.errorcode, reverse=True)}


def _os_error(message, name, code=None):
    """The OSError of the system's error code (FileNotFoundError, ...) with the
    file's name, when the code is known or the message ends with its reason;
    otherwise a plain OSError with the message, which names the file."""
    if code is None:
        code = _REASONS.get(message.rpartition(": ")[2])
    if code is not None:
        return OSError(code, os.strerror(code), name)
    return OSError(message)


def failure(kind, message, path, in_memory):
    """The exception for a failed run: kind and message come from the engine,
    path names the file concerned; in_memory tells the names of the inputs
    given in memory."""
    name = os.fsdecode(path)
    if kind == "cannot-open":
        return _os_error(message, name, _open_error(name))
    if kind == "too-large" and name in in_memory:
        return ValueError("inputs: " + message)
    if kind == "too-large":
        return _os_error(message, name, errno.EFBIG)
    if kind in ("cannot-read", "input-changed", "cannot-write"):
        return _os_error(message, name)
    if kind in ("would-overwrite-input", "outputs-clash"):
        return ValueError("pages: " + message)
    return RuntimeError(message)
