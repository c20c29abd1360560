#!/usr/bin/env bash
# Builds and runs the picture-loading benchmarks and prints the table: JpegImage::loadMemory
# beside a bare libjpeg decode and stb_image, loadPictureBitmap beside stb_image loading the same
# file (and the JPEG beside the bare decode), and the peak memory of loadPictureBitmap for the
# 24-bit TGA. The machine may be shared:
# repetitions of the cases are interleaved at random and the times are CPU-time medians of 15
# of them, so that other load counts as little as it can and hits every case alike. Builds in
# the release preset.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI

cmake --preset release >/dev/null
cmake --build --preset release --target image_bench >/dev/null

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

build/release/bench/image_bench --benchmark_repetitions=15 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.3 --benchmark_enable_random_interleaving=true \
  --benchmark_out="$results/image.json" --benchmark_out_format=json \
  >/dev/null

python3 - "$results/image.json" <<'PY'
import json
import sys


with open(sys.argv[1]) as f:
    runs = json.load(f)["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}


def ms(name):
    run = median[f"BM_{name}"]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["cpu_time"] * scale


# case, ours, peer, target: ours / peer at most
cases = [
    ("JpegImage::loadMemory vs bare libjpeg into one buffer", "JpegImageLoadMemory",
     "LibjpegBareDecode", 1.03),
    ("JpegImage::loadMemory vs stb_image from memory", "JpegImageLoadMemory",
     "StbJpegFromMemory", 1.0),
    ("loadPictureBitmap 24-bit TGA vs stb_image file to RGB", "PictureBitmapTga", "StbTgaFile",
     1.0),
    ("loadPictureBitmap JPEG vs stb_image file to RGB", "PictureBitmapJpeg", "StbJpegFile", 1.0),
    ("loadPictureBitmap JPEG vs bare libjpeg into one buffer", "PictureBitmapJpeg",
     "LibjpegBareDecode", 1.05),
]
print("| case (1920x1080) | ours ms | peer ms | ours / peer | target | met |")
print("|---|---|---|---|---|---|")
for label, ours, peer, limit in cases:
    a, b = ms(ours), ms(peer)
    target = f"<= {limit:.2f}x" if limit != 1.0 else "faster"
    met = a / b <= limit if limit != 1.0 else a < b
    print(f"| {label} | {a:.2f} | {b:.2f} | {a / b:.2f} | {target} | {'yes' if met else 'NO'} |")

memory = median["BM_PictureBitmapTgaPeakMemory/iterations:1"]
peak, limit = memory["peak_bytes"], memory["limit_bytes"]
print()
print(f"Peak memory of loadPictureBitmap for the 24-bit TGA: {peak / 1e6:.2f} MB added "
      f"(file {memory['file_bytes'] / 1e6:.2f} MB, bitmap {memory['bitmap_bytes'] / 1e6:.2f} MB; "
      f"limit file + 2 x bitmap = {limit / 1e6:.2f} MB): {'met' if peak <= limit else 'NOT met'}")
PY
