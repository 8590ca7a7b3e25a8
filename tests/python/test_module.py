"""The module iterlex against iterlex-cli on the same bytes, its options and
errors, its pages, and how a run is watched and stopped."""

import os
import random
import signal
import subprocess
import threading

import pytest

import iterlex
from conftest import CLI, SAMPLES, comparable, comparable_cli, run_cli

TORTOISE = SAMPLES / "tortoise.txt"
REVISED = SAMPLES / "tortoise-revised.txt"

OPTION_SETS = [
    {},
    {"task": "version"},
    {"task": "morphs"},
    {"fuzzy": 50, "weight": "phrase-length", "max_words": 8},
    {"fuzzy": "sentence", "weight": "probabilistic-b"},
    {"passes": 2, "case_sensitive": True, "min_words": 3, "weight": "inverse-word-frequency"},
    {"byte_classes": {ord("."): "white-space", ord(","): "sentence-delimiter"}, "weight": "frequency-times-length"},
]


@pytest.mark.parametrize("options", OPTION_SETS, ids=lambda o: ",".join(f"{k}={v}" for k, v in o.items()) or "defaults")
def test_samples_give_what_the_command_line_gives(options, tmp_path):
    paths = [TORTOISE, REVISED]
    expected = comparable_cli(run_cli(paths, options, tmp_path))
    assert comparable(iterlex.analyse(paths, **options)) == expected
    texts = [(path.name, path.read_bytes()) for path in paths]
    assert comparable(iterlex.analyse(texts, **options)) == expected


WORDS = ["the", "The", "cat", "sat", "on", "mat", "caf\u00e9", "CAF\u00c9", "na\u00efve", "a", "dog", "ran"]
MARKS = [" ", " ", " ", ", ", ". ", "; ", "! ", "\n", "\r\n", " - ", " & <b> "]


def random_text(rng):
    """Random words and marks, as UTF-8, sometimes with a Latin-1 or a stray byte."""
    parts = []
    for _ in range(rng.randint(0, 60)):
        parts.append(rng.choice(WORDS))
        parts.append(rng.choice(MARKS))
    data = "".join(parts).encode("utf-8")
    if rng.random() < 0.2:
        data += rng.choice([b"caf\xe9 caf\xe9", b"\xff\xfe x", b"\xc3"])
    return data


def test_random_texts_in_memory_give_what_files_give_on_the_command_line(tmp_path):
    rng = random.Random(20)
    for case in range(40):
        texts = [random_text(rng) for _ in range(rng.randint(1, 3))]
        options = rng.choice(OPTION_SETS[:5])
        paths = []
        for i, data in enumerate(texts):
            path = tmp_path / f"{case}-{i}.txt"
            path.write_bytes(data)
            paths.append(path)
        expected = comparable_cli(run_cli(paths, options, tmp_path))
        got = iterlex.analyse([(f"text {i}", data) for i, data in enumerate(texts)], **options)
        assert comparable(got) == expected, (texts, options)


def test_str_is_taken_as_its_utf8_bytes():
    text = "Caf\u00e9 au lait, caf\u00e9 au lait. The caf\u00e9 au lait is hot \u2013 the caf\u00e9 au lait."
    from_str = iterlex.analyse({"a": text})
    from_bytes = iterlex.analyse([("a", text.encode("utf-8"))])
    assert comparable(from_str) == comparable(from_bytes)
    assert from_str.phrases[0]["words"] == "caf\u00e9 au lait"
    ascii_text = "The cat sat on the mat. The cat sat on the mat; the cat."
    assert comparable(iterlex.analyse({"a": ascii_text})) == comparable(iterlex.analyse({"a": ascii_text.encode()}))


def test_latin1_words_come_out_as_str_and_later_runs_start_afresh(tmp_path):
    latin1 = b"Caf\xe9 cr\xe8me, caf\xe9 cr\xe8me. Un caf\xe9 cr\xe8me."
    result = iterlex.analyse([("menu", latin1)])
    assert [p["words"] for p in result.phrases] == ["caf\u00e9 cr\u00e8me"]
    (tmp_path / "menu.txt").write_bytes(latin1)
    assert comparable(result) == comparable_cli(run_cli([tmp_path / "menu.txt"], {}, tmp_path))
    # The text that was not UTF-8 leaves nothing behind: a UTF-8 text after it is read as UTF-8,
    # and byte classes given to one call are gone in the next, as in a fresh iterlex-cli.
    iterlex.analyse([("x", b"a; b; a b")], byte_classes={b";": "white-space"})
    utf8 = "Cr\u00e8me br\u00fbl\u00e9e. Cr\u00e8me br\u00fbl\u00e9e; cr\u00e8me br\u00fbl\u00e9e.".encode("utf-8")
    (tmp_path / "dessert.txt").write_bytes(utf8)
    assert comparable(iterlex.analyse([("d", utf8)])) == comparable_cli(run_cli([tmp_path / "dessert.txt"], {}, tmp_path))


@pytest.mark.parametrize(
    "options, option",
    [
        ({"task": "similarity"}, "task"),
        ({"fuzzy": 101}, "fuzzy"),
        ({"fuzzy": -1}, "fuzzy"),
        ({"fuzzy": "high"}, "fuzzy"),
        ({"fuzzy": 50.0}, "fuzzy"),
        ({"weight": "probable"}, "weight"),
        ({"min_words": 0}, "min_words"),
        ({"min_words": True}, "min_words"),
        ({"max_words": 0}, "max_words"),
        ({"max_words": "+3"}, "max_words"),
        ({"passes": 3}, "passes"),
        ({"case_sensitive": "yes"}, "case_sensitive"),
        ({"byte_classes": {256: "ignored"}}, "byte_classes"),
        ({"byte_classes": {"0x1G": "ignored"}}, "byte_classes"),
        ({"byte_classes": ["32:blank"]}, "byte_classes"),
        ({"byte_classes": ["32"]}, "byte_classes"),
        ({"pairs": True}, "pairs"),
    ],
)
def test_a_bad_option_value_is_a_value_error_naming_the_option(options, option):
    with pytest.raises(ValueError, match=f"^{option}: "):
        iterlex.analyse([("a", "a b a b")], **options)


def test_option_values_as_the_command_line_writes_them():
    as_words = iterlex.analyse([("a", "a b c. a b c. a b")], fuzzy="none", max_words="unlimited", passes="2",
                               min_words="2", byte_classes=["0x2E:sentence-delimiter", "59:white-space"])
    as_numbers = iterlex.analyse([("a", "a b c. a b c. a b")], fuzzy=0, max_words=None, passes=2)
    assert comparable(as_words) == comparable(as_numbers)


@pytest.mark.parametrize(
    "inputs, error",
    [
        ("a.txt", TypeError),
        ([], ValueError),
        ([b"some text"], TypeError),
        ([("a", None)], TypeError),
        ([("", "text")], ValueError),
        ([("a\0b", "text")], ValueError),
        ([("a", "lone \udc80 surrogate")], None),  # surrogateescape gives the byte back
        ([("a", "lone \ud800 surrogate")], ValueError),
        (42, TypeError),
    ],
)
def test_inputs_of_the_wrong_kind(inputs, error):
    if error is None:
        iterlex.analyse(inputs)
        return
    with pytest.raises(error, match="^inputs: "):
        iterlex.analyse(inputs)


def test_a_file_that_cannot_be_read_is_an_os_error_with_its_name(tmp_path):
    missing = tmp_path / "missing.txt"
    with pytest.raises(FileNotFoundError) as caught:
        iterlex.analyse([TORTOISE, missing])
    assert caught.value.filename == str(missing)
    with pytest.raises(IsADirectoryError) as caught:
        iterlex.analyse([tmp_path])
    assert caught.value.filename == str(tmp_path)
    with pytest.raises(FileNotFoundError):
        iterlex.analyse([TORTOISE], pages=tmp_path / "no such folder")


def test_pages_go_into_the_folder_as_the_command_line_writes_them(tmp_path):
    folder = tmp_path / "pages"
    folder.mkdir()
    source = tmp_path / "tortoise.txt"
    source.write_bytes(TORTOISE.read_bytes())
    result = iterlex.analyse([str(source)], pages=folder)
    assert result.pages == [str(folder / "tortoise.txt.html")]
    # The command line writes the page beside its input, with the same bytes.
    subprocess.run([CLI, str(source)], check=True, capture_output=True, cwd=tmp_path)
    assert (folder / "tortoise.txt.html").read_bytes() == (tmp_path / "tortoise.txt.html").read_bytes()

    texts = [("../../memory", "a b c. a b c."), ("sub/other.txt", "a b c d")]
    assert iterlex.analyse(texts, pages=folder).pages == [str(folder / "memory.html"),
                                                          str(folder / "other.txt.html")]
    morphs = iterlex.analyse([("w", "ab abc")], task="morphs", pages=folder)
    assert morphs.pages == [str(folder / "words.txt.html")]
    assert sorted(os.listdir(folder)) == ["memory.html", "other.txt.html", "tortoise.txt.html", "words.txt",
                                          "words.txt.html"]
    assert not (tmp_path / "words.txt").exists()


def test_pages_never_overwrite_an_input_nor_each_other(tmp_path):
    page_as_input = tmp_path / "a.txt.html"
    page_as_input.write_text("a b a b")
    with pytest.raises(ValueError, match="^pages: .*a.txt.html is one of the input files"):
        iterlex.analyse([("a.txt", "a b a b"), page_as_input], pages=tmp_path)
    assert page_as_input.read_text() == "a b a b"
    with pytest.raises(ValueError, match="^pages: two outputs of the run are named"):
        iterlex.analyse([("x/a", "a b"), ("y/a", "a b")], pages=tmp_path)
    assert sorted(os.listdir(tmp_path)) == ["a.txt.html"]


def test_no_file_is_written_without_pages(tmp_path, monkeypatch):
    monkeypatch.chdir(tmp_path)
    iterlex.analyse([TORTOISE], task="morphs")
    iterlex.analyse([("a", "a b a b")])
    assert os.listdir(tmp_path) == []


def test_progress_goes_through_the_stages_on_the_calling_thread(tmp_path):
    calls = []
    iterlex.analyse([TORTOISE], pages=tmp_path,
                    progress=lambda stage, share: calls.append((stage, share, threading.get_ident())))
    stages = [stage for stage, _, _ in calls]
    assert list(dict.fromkeys(stages)) == [stage for stage in iterlex.STAGES if stage != "pairs"]
    assert all(0.0 <= share <= 1.0 for _, share, _ in calls)
    for stage in set(stages):
        shares = [share for s, share, _ in calls if s == stage]
        assert shares[0] == 0.0 and shares == sorted(shares)
    assert {thread for _, _, thread in calls} == {threading.get_ident()}


def large_text():
    """Some 12 MB of sentences in memory: long enough to stop half way."""
    rng = random.Random(3)
    words = [f"w{i}" for i in range(3000)]
    chunk = ". ".join(" ".join(rng.choices(words, k=rng.randint(5, 15))) for _ in range(5000))
    return (chunk + ". ") * 30


def test_ctrl_c_from_another_thread_stops_the_run_and_writes_nothing(tmp_path):
    # How soon it stops is measured by bench/python_overhead.py.
    started = threading.Event()

    def interrupt():
        started.wait()
        os.kill(os.getpid(), signal.SIGINT)

    interrupter = threading.Thread(target=interrupt)
    interrupter.start()
    try:
        with pytest.raises(KeyboardInterrupt):
            iterlex.analyse([("large", large_text())], pages=tmp_path, progress=lambda stage, share: started.set())
    finally:
        started.set()
        interrupter.join()
    assert os.listdir(tmp_path) == []
    assert iterlex.analyse([TORTOISE]).figures["listedPhrases"] == 3


def test_an_exception_in_progress_stops_the_run_and_comes_out(tmp_path):
    def fail(stage, share):
        if stage == "finding-phrases":
            raise RuntimeError("enough")

    with pytest.raises(RuntimeError, match="enough"):
        iterlex.analyse([TORTOISE], pages=tmp_path, progress=fail)
    assert os.listdir(tmp_path) == []
    # A run started from the callable would wait for the run that waits for the callable.
    with pytest.raises(RuntimeError, match="progress callable"):
        iterlex.analyse([TORTOISE], pages=tmp_path, progress=lambda stage, share: iterlex.analyse([TORTOISE]))
    assert os.listdir(tmp_path) == []
    assert iterlex.analyse([TORTOISE]).figures["listedPhrases"] == 3


def test_runs_from_several_threads_wait_for_each_other():
    text = "alpha beta gamma; alpha beta gamma. Alpha beta; delta alpha beta gamma."
    options = [{"min_words": 3}, {"byte_classes": {b";": "white-space"}}, {"case_sensitive": True},
               {"task": "morphs"}, {}, {"fuzzy": 60}]
    alone = [comparable(iterlex.analyse({"t": text}, **o)) for o in options]
    together = [None] * len(options)
    failures = []

    def run(i):
        try:
            for _ in range(5):
                result = comparable(iterlex.analyse({"t": text}, **options[i]))
                if together[i] not in (None, result):
                    failures.append(i)
                together[i] = result
        except Exception as error:  # reported below, on the test's thread
            failures.append(error)

    threads = [threading.Thread(target=run, args=(i,)) for i in range(len(options))]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
    assert failures == []
    assert together == alone


def test_tables():
    result = iterlex.analyse([TORTOISE, REVISED], task="version")
    assert [f["name"] for f in result.files] == [str(TORTOISE), str(REVISED)]
    assert result.figures["files"] == result.files
    assert list(result.phrases[0]) == list(iterlex.PHRASE_FIELDS)
    pandas = pytest.importorskip("pandas")
    frame = result.to_pandas()
    assert isinstance(frame, pandas.DataFrame)
    assert list(frame.columns) == list(iterlex.PHRASE_FIELDS)
    assert frame.to_dict("records") == result.phrases
    assert result.to_pandas("files")["similarity"].tolist() == [f["similarity"] for f in result.files]
    with pytest.raises(ValueError, match="^table: "):
        result.to_pandas("pairs")
    paired = iterlex.analyse([TORTOISE, REVISED, ("x", "the hare ran")], task="version", pairs=True)
    assert paired.to_pandas("pairs").to_dict("records") == paired.pairs


def test_pairs_give_what_the_command_line_gives(tmp_path):
    rng = random.Random(19)
    for case in range(6):
        texts = [random_text(rng) for _ in range(rng.randint(2, 4))]
        options = rng.choice([{}, {"fuzzy": 50}, {"case_sensitive": True, "min_words": 3}])
        paths = []
        for i, data in enumerate(texts):
            paths.append(tmp_path / f"{case}-{i}.txt")
            paths[-1].write_bytes(data)
        expected = run_cli(paths, dict(options, task="version"), tmp_path, table="--pairs-json=-")
        shares = []
        result = iterlex.analyse([(str(path), data) for path, data in zip(paths, texts)], task="version", pairs=True,
                                 progress=lambda stage, share: stage == "pairs" and shares.append(share), **options)
        assert result.pairs == expected["pairs"], (texts, options)
        assert result.settings == expected["settings"]
        if len(texts) > 2:
            assert shares[-1] == 1.0 and shares == sorted(shares)
    assert iterlex.analyse([TORTOISE, REVISED], task="version").pairs is None


def test_a_run_stopped_while_comparing_pairs_writes_nothing(tmp_path):
    def stop(stage, share):
        if stage == "pairs" and share > 0:
            raise KeyboardInterrupt

    with pytest.raises(KeyboardInterrupt):
        iterlex.analyse([TORTOISE, REVISED, ("x", "the hare ran")], task="version", pairs=True, pages=tmp_path,
                        progress=stop)
    assert os.listdir(tmp_path) == []
