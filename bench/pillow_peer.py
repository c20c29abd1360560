#!/usr/bin/env python3
"""Times Pillow on the picture that pixel_transfer_bench uses, for the same cases.

Prints one line per case: its name and the best time of one call in nanoseconds, measured as
CPU time of this process.
"""
import sys
import time

from PIL import Image

WIDTH, HEIGHT = 1920, 1080
REPEATS = 7


def picture_rgb():
    # The same formula as the benchmark program: byte c of the red, green, blue pixel (x, y).
    rows = []
    for y in range(HEIGHT):
        rows.append(bytes((x * (c + 1) + y * (3 - c) + ((x ^ y) >> 3)) & 255
                          for x in range(WIDTH) for c in range(3)))
    return b"".join(rows)


def best_time_ns(call):
    call()
    best = None
    for _ in range(REPEATS):
        rounds = 0
        start = time.process_time_ns()
        while True:
            call()
            rounds += 1
            elapsed = time.process_time_ns() - start
            if elapsed > 100_000_000:
                break
        per_call = elapsed / rounds
        best = per_call if best is None else min(best, per_call)
    return best


def main():
    rgb_bytes = picture_rgb()
    rgb = Image.frombytes("RGB", (WIDTH, HEIGHT), rgb_bytes)
    rgba = rgb.convert("RGBA")
    red = rgb.getchannel("R")
    paletted = red.copy()
    paletted.putpalette([v for i in range(256) for v in (i * 7 & 255, 255 - i, i)])
    # 16-bit 5-5-5 words, little-endian, as the TGA and the benchmark hold them.
    packed = bytearray(2 * WIDTH * HEIGHT)
    for p in range(WIDTH * HEIGHT):
        r, g, b = rgb_bytes[3 * p], rgb_bytes[3 * p + 1], rgb_bytes[3 * p + 2]
        word = ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3)
        packed[2 * p] = word & 255
        packed[2 * p + 1] = word >> 8
    packed = bytes(packed)

    cases = {
        "bottomUpBgr24": lambda: rgb.transpose(Image.Transpose.FLIP_TOP_BOTTOM),
        "rgbToBgr": lambda: rgb.tobytes("raw", "BGR"),
        "bgra32ToBgr24": lambda: rgba.convert("RGB"),
        "packed555ToBgr24": lambda: Image.frombytes("RGB", (WIDTH, HEIGHT), packed, "raw",
                                                    "BGR;15"),
        "palettedToBgr24": lambda: paletted.convert("RGB"),
        "boxDownscale/2": lambda: rgb.reduce(2),
        "boxDownscale/8": lambda: rgb.reduce(8),
    }
    for name, call in cases.items():
        print(f"{name} {best_time_ns(call):.0f}")
    sys.stdout.flush()


if __name__ == "__main__":
    main()
