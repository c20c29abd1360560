#!/usr/bin/env python3
"""Draws the launcher's icon and writes it as a Windows .ico file with nine images: 48, 32 and
16 pixels square, each in 16 colours, in 256 colours and in true colour (24 bits for the
32-pixel image, 32 bits with alpha for the others).

Usage: make_icon.py [output.ico]   (default: pocketlaunch.ico beside this script)
"""

import os
import struct
import sys

SUPERSAMPLING = 4

# (size, bits per pixel), in the order the icon directory lists them.
IMAGES = [(48, 4), (48, 8), (48, 32), (32, 4), (32, 8), (32, 24), (16, 4), (16, 8), (16, 32)]

# The 16 colours of the standard system palette.
PALETTE_16 = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]


def palette_256():
    """A 6x6x6 colour cube and 40 greys."""
    cube = [(r * 51, g * 51, b * 51) for r in range(6) for g in range(6) for b in range(6)]
    greys = [(round(i * 255 / 39),) * 3 for i in range(40)]
    return cube + greys


def sample(u, v):
    """The picture at (u, v) in [0, 1)^2: a blue disc with a white start arrow, or None."""
    dx, dy = u - 0.5, v - 0.5
    if dx * dx + dy * dy > 0.47 * 0.47:
        return None
    # Arrow: a triangle pointing right.
    left, right, half = 0.38, 0.74, 0.2
    if left <= u <= right and abs(dy) <= half * (right - u) / (right - left):
        return (255, 255, 255)
    if dx * dx + dy * dy > 0.42 * 0.42:
        return (16, 40, 96)
    shade = v  # lighter at the top
    return (int(40 + 40 * (1 - shade)), int(110 + 80 * (1 - shade)), int(200 + 55 * (1 - shade)))


def render(size):
    """Rows top-down of (r, g, b, a) with colours averaged over the covered samples."""
    rows = []
    n = SUPERSAMPLING
    for y in range(size):
        row = []
        for x in range(size):
            hits = [sample((x + (i + 0.5) / n) / size, (y + (j + 0.5) / n) / size)
                    for j in range(n) for i in range(n)]
            hits = [h for h in hits if h is not None]
            if not hits:
                row.append((0, 0, 0, 0))
                continue
            r, g, b = (round(sum(h[k] for h in hits) / len(hits)) for k in range(3))
            row.append((r, g, b, round(255 * len(hits) / (n * n))))
        rows.append(row)
    return rows


def nearest(palette, colour):
    return min(range(len(palette)),
               key=lambda i: sum((palette[i][k] - colour[k]) ** 2 for k in range(3)))


def stride(bits):
    return (bits + 31) // 32 * 4


def pack_row(values, bits):
    """Packs pixel values (indices or byte tuples) into one padded bitmap row."""
    data = bytearray()
    if bits >= 24:
        for value in values:
            data += bytes(value)
    else:
        per_byte = 8 // bits
        for start in range(0, len(values), per_byte):
            byte = 0
            for k, value in enumerate(values[start:start + per_byte]):
                byte |= value << (8 - bits * (k + 1))
            data.append(byte)
    return bytes(data) + bytes(stride(len(values) * bits) - len(data))


def image_data(size, bits):
    """BITMAPINFOHEADER, palette, colour rows and mask rows (both bottom-up) of one image."""
    pixels = render(size)
    # Paletted and 24-bit images have no alpha: half-covered pixels count as opaque.
    opaque = [[a >= (1 if bits == 32 else 128) for (_, _, _, a) in row] for row in pixels]
    palette = {4: PALETTE_16, 8: palette_256()}.get(bits, [])
    colour_rows = []
    for row, row_opaque in zip(pixels, opaque):
        if bits == 32:
            values = [(b, g, r, a) for (r, g, b, a) in row]
        elif bits == 24:
            values = [(b, g, r) if o else (0, 0, 0) for (r, g, b, _), o in zip(row, row_opaque)]
        else:
            values = [nearest(palette, p) if o else 0 for p, o in zip(row, row_opaque)]
        colour_rows.append(pack_row(values, bits))
    mask_rows = [pack_row([0 if o else 1 for o in row], 1) for row in opaque]
    pixel_bytes = b"".join(reversed(colour_rows)) + b"".join(reversed(mask_rows))
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, bits, 0, len(pixel_bytes), 0, 0,
                         len(palette), 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for (r, g, b) in palette)
    return header + colours + pixel_bytes


def icon_file():
    images = [image_data(size, bits) for size, bits in IMAGES]
    offset = 6 + 16 * len(images)
    directory = struct.pack("<HHH", 0, 1, len(images))
    for (size, bits), data in zip(IMAGES, images):
        colour_count = 16 if bits == 4 else 0
        directory += struct.pack("<BBBBHHII", size, size, colour_count, 0, 1, bits, len(data),
                                 offset)
        offset += len(data)
    return directory + b"".join(images)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "pocketlaunch.ico")
    with open(output, "wb") as f:
        f.write(icon_file())


if __name__ == "__main__":
    main()
