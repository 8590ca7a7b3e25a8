#!/usr/bin/env python3
"""Writes the program's icon: packaging/iterlex.svg and a 256 px packaging/iterlex.png.

The drawing is a page of text lines on a blue tile; one passage, drawn in
amber, recurs on three lines, as the marked-text pages highlight repeated
passages. Both files come from the one list of shapes below, so they show the
same picture; the PNG is rasterised here, with nothing but the standard library.

    gen_icon.py           write both files
    gen_icon.py --check   exit 1 unless both files hold exactly that picture
"""

import argparse
import pathlib
import struct
import sys
import zlib

ROOT = pathlib.Path(__file__).resolve().parent.parent
SVG = ROOT / "packaging" / "iterlex.svg"
PNG = ROOT / "packaging" / "iterlex.png"
SIZE = 256
SAMPLES = 4  # per pixel side, where a rounded corner crosses the pixel

TILE = "#24527a"
PAGE = "#f4f1e8"
WORDS = "#9aa5b1"
REPEATED = "#e8a33d"

# Rounded rectangles, back to front: (x, y, width, height, corner radius, colour).
LINE_HEIGHT = 14
SHAPES = [
    (16, 16, 224, 224, 40, TILE),
    (48, 36, 160, 184, 12, PAGE),
    # line 1: the passage at the start
    (64, 60, 64, LINE_HEIGHT, 7, REPEATED),
    (136, 60, 56, LINE_HEIGHT, 7, WORDS),
    # line 2
    (64, 88, 40, LINE_HEIGHT, 7, WORDS),
    (112, 88, 80, LINE_HEIGHT, 7, WORDS),
    # line 3: the passage in the middle
    (64, 116, 28, LINE_HEIGHT, 7, WORDS),
    (100, 116, 64, LINE_HEIGHT, 7, REPEATED),
    (172, 116, 20, LINE_HEIGHT, 7, WORDS),
    # line 4
    (64, 144, 96, LINE_HEIGHT, 7, WORDS),
    # line 5: the passage at the end
    (64, 172, 48, LINE_HEIGHT, 7, WORDS),
    (120, 172, 64, LINE_HEIGHT, 7, REPEATED),
    # line 6, short: the end of the page's text
    (64, 196, 60, 10, 5, WORDS),
]


def svg_text():
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIZE}" height="{SIZE}" viewBox="0 0 {SIZE} {SIZE}">',
        "  <title>Iterlex</title>",
    ]
    for x, y, w, h, r, colour in SHAPES:
        lines.append(f'  <rect x="{x}" y="{y}" width="{w}" height="{h}" rx="{r}" fill="{colour}"/>')
    lines.append("</svg>")
    return "\n".join(lines) + "\n"


def inside(px, py, x, y, w, h, r):
    """Whether the point lies in the rounded rectangle."""
    if px < x or px > x + w or py < y or py > y + h:
        return False
    cx = min(max(px, x + r), x + w - r)
    cy = min(max(py, y + r), y + h - r)
    return (px - cx) ** 2 + (py - cy) ** 2 <= r * r


def coverage(col, row, x, y, w, h, r):
    """The share of pixel (col, row) that the rounded rectangle covers."""
    if col + 1 <= x or col >= x + w or row + 1 <= y or row >= y + h:
        return 0.0
    in_corner_band_x = col < x + r or col + 1 > x + w - r
    in_corner_band_y = row < y + r or row + 1 > y + h - r
    if not (in_corner_band_x and in_corner_band_y):
        return (min(col + 1, x + w) - max(col, x)) * (min(row + 1, y + h) - max(row, y))
    hits = 0
    for i in range(SAMPLES):
        for j in range(SAMPLES):
            hits += inside(col + (i + 0.5) / SAMPLES, row + (j + 0.5) / SAMPLES, x, y, w, h, r)
    return hits / (SAMPLES * SAMPLES)


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) / 255 for i in (1, 3, 5))


def pixels():
    """Straight-alpha RGBA bytes, row by row, of the shapes drawn one over the other."""
    image = [[(0.0, 0.0, 0.0, 0.0)] * SIZE for _ in range(SIZE)]
    for x, y, w, h, r, colour in SHAPES:
        red, green, blue = rgb(colour)
        for row in range(max(0, y), min(SIZE, y + h + 1)):
            for col in range(max(0, x), min(SIZE, x + w + 1)):
                a = coverage(col, row, x, y, w, h, r)
                if a == 0.0:
                    continue
                # "over" on premultiplied colour
                pr, pg, pb, pa = image[row][col]
                image[row][col] = (red * a + pr * (1 - a), green * a + pg * (1 - a), blue * a + pb * (1 - a),
                                   a + pa * (1 - a))
    rows = []
    for line in image:
        out = bytearray()
        for pr, pg, pb, pa in line:
            if pa == 0.0:
                out += bytes(4)
            else:
                out += bytes(round(min(1.0, c / pa) * 255) for c in (pr, pg, pb)) + bytes([round(pa * 255)])
        rows.append(bytes(out))
    return rows


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def png_bytes(rows):
    header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)  # 8-bit RGBA
    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def png_rows(data):
    """The rows of a PNG that this script wrote, or None when it is not one."""
    if not data.startswith(b"\x89PNG\r\n\x1a\n"):
        return None
    position, idat, header = 8, b"", None
    while position < len(data):
        (length,) = struct.unpack(">I", data[position:position + 4])
        kind, body = data[position + 4:position + 8], data[position + 8:position + 8 + length]
        if kind == b"IHDR":
            header = body
        elif kind == b"IDAT":
            idat += body
        position += 12 + length
    if header != struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0):
        return None
    raw = zlib.decompress(idat)
    stride = 1 + SIZE * 4
    if len(raw) != stride * SIZE or any(raw[i * stride] != 0 for i in range(SIZE)):
        return None
    return [raw[i * stride + 1:(i + 1) * stride] for i in range(SIZE)]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--check", action="store_true", help="compare instead of writing")
    args = parser.parse_args()
    svg, rows = svg_text(), pixels()
    if args.check:
        stale = []
        if not SVG.exists() or SVG.read_text(encoding="utf-8") != svg:
            stale.append(SVG)
        if not PNG.exists() or png_rows(PNG.read_bytes()) != rows:
            stale.append(PNG)
        for path in stale:
            print(f"{path.relative_to(ROOT)} does not match tools/gen_icon.py; run it", file=sys.stderr)
        return 1 if stale else 0
    SVG.write_text(svg, encoding="utf-8")
    PNG.write_bytes(png_bytes(rows))
    return 0


if __name__ == "__main__":
    sys.exit(main())
