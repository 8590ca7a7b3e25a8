#!/usr/bin/env python3
"""Writes engine/internal/unicode_tables.cpp: the case table and the letter ranges.

Reads the pinned Unicode 5.2.0 files in data/ucd-5.2.0 and checks every
assumption the lookup code makes of them; any surprise stops the generator
with a message and exit status 1.

    gen_unicode_tables.py                 print the source on standard output
    gen_unicode_tables.py --output FILE   write it to FILE
    gen_unicode_tables.py --check FILE    exit 1 unless FILE holds exactly that source
"""

import argparse
import pathlib
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
UCD = ROOT / "data" / "ucd-5.2.0"

TABLE_SIZE = 4830
EXPECTED_LISTED = 2087
EXPECTED_FULL_FOLDS = 104
EXPECTED_LETTER_RANGES = 422

# Targets of the case folding that the table leaves out.
UNLISTED_TARGETS = {0x0280, 0x03D9, 0x03DB, 0x03DD, 0x03DF, 0x03E1, 0x04CF, 0x2184,
                    *range(0x2170, 0x2180)}

# Code points that fold to another code point but are not capitals of their
# own: variant forms and symbols that fold to a letter, and the capitals
# whose small partner is left out above.
NO_UPPER = {0x00B5, 0x017F, 0x01A6, 0x0345, 0x03C2, 0x03D0, 0x03D1, 0x03D5, 0x03D6,
            0x03D8, 0x03DA, 0x03DC, 0x03DE, 0x03E0, 0x03F0, 0x03F1, 0x03F5, 0x04C0,
            0x1E9B, 0x1FBE, 0x2126, 0x212A, 0x212B, 0x2183, *range(0x2160, 0x2170)}

LETTER_CATEGORIES = {"Lu", "Ll", "Lt", "Lm", "Lo"}


class GeneratorError(Exception):
    pass


def check(condition, message):
    if not condition:
        raise GeneratorError(message)


def data_lines(name):
    with open(UCD / name, encoding="utf-8") as f:
        for line in f:
            line = line.split("#", 1)[0].strip()
            if line:
                yield [field.strip() for field in line.split(";")]


def read_case_folding():
    """Returns {code: {status: [code points]}}."""
    foldings = {}
    for code, status, mapping, *_ in data_lines("CaseFolding.txt"):
        check(status in "CSTF" and len(status) == 1, f"unknown status {status!r}")
        foldings.setdefault(int(code, 16), {})[status] = [int(x, 16) for x in mapping.split()]
    return foldings


def read_simple_uppercase():
    upper = {}
    for fields in data_lines("UnicodeData.txt"):
        if fields[12]:
            upper[int(fields[0], 16)] = int(fields[12], 16)
    return upper


def read_letters():
    letters = set()
    for code_range, category in data_lines("DerivedGeneralCategory.txt"):
        if category in LETTER_CATEGORIES:
            first, _, last = code_range.partition("..")
            letters.update(range(int(first, 16), int(last or first, 16) + 1))
    return letters


def build_case_entries(foldings, simple_upper):
    check(len(UNLISTED_TARGETS) == 24, "the unlisted targets must be 24 code points")
    check(len(NO_UPPER) == 40, "the code points without capital must be 40")

    def simple_fold(code):
        mappings = foldings.get(code, {})
        for status in "CST":
            if status in mappings:
                check(len(mappings[status]) == 1, f"U+{code:04X}: {status} maps to several code points")
                return mappings[status][0]
        return code

    listed = {0} | set(foldings)
    for mappings in foldings.values():
        for status in "CST":
            listed.update(mappings.get(status, []))
    check(not UNLISTED_TARGETS & set(foldings), "an unlisted target is itself folded")
    listed -= UNLISTED_TARGETS
    check(len(listed) == EXPECTED_LISTED, f"{len(listed)} listed code points, expected {EXPECTED_LISTED}")

    residues = {}
    for code in listed:
        other = residues.setdefault(code % TABLE_SIZE, code)
        check(other == code, f"U+{code:04X} and U+{other:04X} share a slot")

    for code in NO_UPPER:
        check(simple_fold(code) != code, f"U+{code:04X} does not fold to another code point")

    entries = []
    for code in sorted(listed):
        fold = simple_fold(code)
        if fold != code:
            upper = 0 if code in NO_UPPER else code
        else:
            upper = simple_upper.get(code, 0)
        full = foldings.get(code, {}).get("F")
        if full is not None:
            check(2 <= len(full) <= 3, f"U+{code:04X}: full folding of {len(full)} code points")
        entries.append((code, fold, upper, full))
    full_count = sum(1 for e in entries if e[3])
    check(full_count == EXPECTED_FULL_FOLDS, f"{full_count} full foldings, expected {EXPECTED_FULL_FOLDS}")
    return entries


def build_letter_ranges(letters):
    ranges = []
    for code in sorted(letters):
        if ranges and ranges[-1][1] == code - 1:
            ranges[-1][1] = code
        else:
            ranges.append([code, code])
    check(len(ranges) == EXPECTED_LETTER_RANGES,
          f"{len(ranges)} letter ranges, expected {EXPECTED_LETTER_RANGES}")
    check(ranges[0] == [0x41, 0x5A] and ranges[1] == [0x61, 0x7A], "the first ranges are not A-Z, a-z")
    check(ranges[-1] == [0x2F800, 0x2FA1D], "the last range is not U+2F800..U+2FA1D")
    for first, last in ((0x4E00, 0x9FCB), (0x3400, 0x4DB5), (0x20000, 0x2A6D6),
                        (0x2A700, 0x2B734), (0xAC00, 0xD7A3)):
        check(any(a <= first and last <= b for a, b in ranges),
              f"U+{first:04X}..U+{last:04X} is not letters throughout")
    return ranges


def render(entries, ranges):
    full_index = {}
    out = []
    w = out.append
    w("// Generated by tools/gen_unicode_tables.py from Unicode 5.2.0; do not edit.")
    w(f"// {len(entries)} listed code points, {EXPECTED_FULL_FOLDS} full foldings, "
      f"{len(ranges)} letter ranges")
    w("")
    w('#include "engine/internal/unicode_tables.h"')
    w("")
    w("namespace iterlex {")
    w("namespace {")
    w("")
    w(f"constexpr int32_t fullFolds[{EXPECTED_FULL_FOLDS}][3] = {{")
    for code, _, _, full in entries:
        if full:
            full_index[code] = len(full_index)
            padded = full + [0] * (3 - len(full))
            w("    {" + ", ".join(f"0x{c:04X}" for c in padded) + f"}},  // U+{code:04X}")
    w("};")
    w("")
    w(f"constexpr CaseEntry listedEntries[{len(entries)}] = {{")
    for code, fold, upper, full in entries:
        full_ref = f"fullFolds[{full_index[code]}]" if full else "nullptr"
        w(f"    {{0x{code:04X}, 0x{fold:04X}, 0x{upper:04X}, {full_ref}}},")
    w("};")
    w("")
    w("constexpr std::array<CaseEntry, caseTableSize> buildCaseTable() {")
    w("  std::array<CaseEntry, caseTableSize> table{};")
    w("  for (const CaseEntry& entry : listedEntries) table[entry.code % caseTableSize] = entry;")
    w("  return table;")
    w("}")
    w("")
    w("}  // namespace")
    w("")
    w("constinit const std::array<CaseEntry, caseTableSize> caseTable = buildCaseTable();")
    w("")
    w(f"const LetterRange letterRanges[{len(ranges) + 1}] = {{")
    for first, last in ranges:
        w(f"    {{0x{first:04X}, {last - first}}},")
    w("    {letterRangesEnd, 0},")
    w("};")
    w("")
    w(f"const int letterRangeCount = {len(ranges)};")
    w("")
    w("}  // namespace iterlex")
    return "\n".join(out) + "\n"


def generate():
    foldings = read_case_folding()
    entries = build_case_entries(foldings, read_simple_uppercase())
    ranges = build_letter_ranges(read_letters())
    return render(entries, ranges)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    group = parser.add_mutually_exclusive_group()
    group.add_argument("--output", type=pathlib.Path)
    group.add_argument("--check", type=pathlib.Path)
    args = parser.parse_args()
    try:
        source = generate()
    except GeneratorError as error:
        print(f"gen_unicode_tables: {error}", file=sys.stderr)
        return 1
    if args.check:
        if args.check.read_text(encoding="utf-8") != source:
            print(f"gen_unicode_tables: {args.check} is not what the generator writes; "
                  f"run tools/gen_unicode_tables.py --output {args.check}", file=sys.stderr)
            return 1
        return 0
    if args.output:
        args.output.write_text(source, encoding="utf-8")
    else:
        sys.stdout.write(source)
    return 0


if __name__ == "__main__":
    sys.exit(main())
