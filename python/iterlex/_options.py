"""The arguments of analyse(), checked and put into the form the engine takes.

Option values are those of iterlex-cli: a number may be given as an int or as
the digits the command line takes, and the words the command line takes for a
value ("none", "sentence", "unlimited") work here too. A bad value raises
ValueError naming the option, with the same wording as the command line.
"""

import collections.abc
import errno
import os
import re

from . import _iterlex

TASKS = ("repetitiveness", "version", "morphs")
WEIGHTS = tuple(_iterlex.WEIGHT_NAMES)
BYTE_CLASSES = tuple(_iterlex.BYTE_CLASS_NAMES)

_LARGEST_COUNT = 2**31 - 1
_DIGITS = re.compile(r"[0-9]+")
_HEX_BYTE = re.compile(r"0[xX][0-9a-fA-F]{1,2}")


def _bad(option, value, expected):
    raise ValueError(f"{option}: expected {expected}, not {value!r}")


def _whole(value, low, high):
    """value as a whole number from low to high, or None: an int (not a
    bool) or a string of decimal digits."""
    if isinstance(value, bool):
        return None
    if isinstance(value, int):
        number = value
    elif isinstance(value, str) and _DIGITS.fullmatch(value):
        number = int(value)
    else:
        return None
    return number if low <= number <= high else None


def task(value):
    if isinstance(value, str) and value in TASKS:
        return value
    _bad("task", value, "repetitiveness, version or morphs")


def fuzzy(value):
    if value == "none":
        return 0
    if value == "sentence":
        return 100
    level = _whole(value, 0, 100)
    if level is None:
        _bad("fuzzy", value, "a whole number from 0 to 100, none or sentence")
    return level


def weight(value):
    if isinstance(value, str) and value in WEIGHTS:
        return value
    _bad("weight", value, ", ".join(WEIGHTS[:-1]) + " or " + WEIGHTS[-1])


def min_words(value):
    count = _whole(value, 1, _LARGEST_COUNT)
    if count is None:
        _bad("min_words", value, "a whole number of at least 1")
    return count


def max_words(value):
    """-1 for no limit."""
    if value is None or value == "unlimited":
        return -1
    count = _whole(value, 1, _LARGEST_COUNT)
    if count is None:
        _bad("max_words", value, "a whole number of at least 1, None or unlimited")
    return count


def passes(value):
    count = _whole(value, 1, 2)
    if count is None:
        _bad("passes", value, "1 or 2")
    return count


def flag(option, value):
    if not isinstance(value, bool):
        _bad(option, value, "True or False")
    return value


def _byte(value):
    if isinstance(value, (bytes, bytearray)) and len(value) == 1:
        return value[0]
    if isinstance(value, str) and _HEX_BYTE.fullmatch(value):
        return int(value[2:], 16)
    return _whole(value, 0, 255)


_BYTE_CLASS_EXPECTED = (
    "a byte (0 to 255, '0x00' to '0xFF' or a bytes object of one byte) and one of " + ", ".join(BYTE_CLASSES)
)


def _byte_class(byte, name, shown):
    number = _byte(byte)
    if number is None or not isinstance(name, str) or name not in BYTE_CLASSES:
        _bad("byte_classes", shown, _BYTE_CLASS_EXPECTED)
    return (number, name)


def byte_classes(value):
    """A list of (byte, class name): from a mapping of byte to class, or from
    an iterable of "B:CLASS" strings (as --byte-class takes them) or of
    (byte, class) pairs. Later entries win."""
    if value is None:
        return []
    if isinstance(value, collections.abc.Mapping):
        return [_byte_class(byte, name, {byte: name}) for byte, name in value.items()]
    if isinstance(value, (str, bytes)) or not isinstance(value, collections.abc.Iterable):
        _bad("byte_classes", value, "a dict of byte: class, or a list of 'B:CLASS' strings")
    entries = []
    for entry in value:
        if isinstance(entry, str) and ":" in entry:
            byte, name = entry.split(":", 1)
        elif isinstance(entry, tuple) and len(entry) == 2:
            byte, name = entry
        else:
            _bad("byte_classes", entry, "'B:CLASS' or a (byte, class) pair")
        entries.append(_byte_class(byte, name, entry))
    return entries


def _checked_name(name, what):
    if not isinstance(name, str):
        raise TypeError(f"inputs: {what} must be a str, not {type(name).__name__}")
    if not name:
        raise ValueError(f"inputs: {what} cannot be empty")
    if "\0" in name:
        raise ValueError(f"inputs: {what} {name!r} holds a NUL character")
    return name


def _text_bytes(name, text):
    """The text as bytes, or an ASCII str as it is: its characters are its
    UTF-8 bytes, which the engine copies without encoding them first."""
    if isinstance(text, str) and text.isascii():
        return text
    if isinstance(text, str):
        try:
            return text.encode("utf-8", "surrogateescape")
        except UnicodeEncodeError as error:
            raise ValueError(f"inputs: the text of {name!r} cannot be written as UTF-8: {error.reason}") from None
    if isinstance(text, (bytes, bytearray, memoryview)):
        return bytes(text)
    raise TypeError(f"inputs: the text of {name!r} must be str or bytes, not {type(text).__name__}")


def inputs(value):
    """The inputs as (names as given, [(name as bytes, text as bytes, an
    ASCII str or None)])."""
    if isinstance(value, (str, bytes, os.PathLike)):
        raise TypeError(
            "inputs: expected a list of paths, a list of (name, text) pairs or a dict of name: text, "
            "not a single " + type(value).__name__ + " (for one file, pass [path])"
        )
    if isinstance(value, collections.abc.Mapping):
        items = [(name, text) for name, text in value.items()]
    elif isinstance(value, collections.abc.Iterable):
        items = list(value)
    else:
        raise TypeError(f"inputs: expected a list or a dict, not {type(value).__name__}")
    if not items:
        raise ValueError("inputs: no input given")
    names, converted = [], []
    for item in items:
        if isinstance(item, (str, os.PathLike)):
            name = _checked_name(os.fspath(item), "a file name")
            converted.append((os.fsencode(name), None))
        elif isinstance(item, tuple) and len(item) == 2:
            name = _checked_name(item[0], "the name of a text")
            converted.append((os.fsencode(name), _text_bytes(name, item[1])))
        else:
            raise TypeError(
                "inputs: every input is a path (str or os.PathLike) or a (name, text) pair, not "
                + type(item).__name__
            )
        names.append(name)
    return names, converted


def pages(value):
    """The folder for the pages as bytes, or None; it must exist."""
    if value is None:
        return None
    if not isinstance(value, (str, os.PathLike)):
        raise TypeError(f"pages: expected a folder name or None, not {type(value).__name__}")
    folder = os.fsencode(value)
    if not folder or b"\0" in folder:
        raise ValueError(f"pages: {value!r} is not a folder name")
    if not os.path.isdir(folder):
        code = errno.ENOTDIR if os.path.exists(folder) else errno.ENOENT
        raise OSError(code, "pages: " + os.strerror(code), os.fsdecode(folder))
    return folder


def progress(value):
    if value is not None and not callable(value):
        raise TypeError(f"progress: expected a callable or None, not {type(value).__name__}")
    return value
