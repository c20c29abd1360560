#!/usr/bin/env bash
# Builds and runs the pixel transfer benchmarks, times Pillow on the same picture, and prints
# bench/README's table: each case's fast path and general walk beside memcpy of the destination
# bytes and the peers (libyuv where installed, Pillow, stb), with ratios taken within the run.
# Times are CPU-time medians of 15 repetitions run interleaved at random, so that other load on
# the machine counts as little as it can. POCKETLAUNCH_VECTOR_PATH (avx512vbmi, avx2, ssse3,
# neon, portable)
# caps our vector path. Builds in the release preset.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI

cmake --preset release >/dev/null
cmake --build --preset release --target pixel_transfer_bench >/dev/null

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

build/release/bench/pixel_transfer_bench --benchmark_repetitions=15 \
  --benchmark_enable_random_interleaving=true --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.05 --benchmark_format=json --benchmark_out="$results/ours.json" \
  --benchmark_out_format=json >/dev/null

# Pillow from whichever python3 has it (Debian's python3-pil lives with the system python).
peer_python=""
for candidate in python3 /usr/bin/python3; do
  if "$candidate" -c "import PIL" 2>/dev/null; then peer_python="$candidate"; break; fi
done
if [ -n "$peer_python" ]; then
  "$peer_python" bench/pillow_peer.py >"$results/pillow.txt"
else
  echo "note: no python3 with Pillow (python3-pil): the Pillow column stays empty" >&2
  : >"$results/pillow.txt"
fi

python3 - "$results/ours.json" "$results/pillow.txt" <<'EOF'
import json
import os
import sys

with open(sys.argv[1]) as f:
    report = json.load(f)
runs = report["benchmarks"]
context = report["context"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
pillow = {}
with open(sys.argv[2]) as f:
    for line in f:
        name, ns = line.split()
        pillow[name] = float(ns)


def ms(name):
    run = median.get(name)
    if run is None:
        return None
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["cpu_time"] * scale


def cell(value, digits=3):
    return "-" if value is None else f"{value:.{digits}f}"


def ratio(a, b):
    return "-" if a is None or b is None else f"{a / b:.2f}"


FULL, HALF, EIGHTH = 6220800, 1555200, 97200
# label, benchmark base name, memcpy bytes, libyuv name, stb name, largest ratio to memcpy,
# largest time in ms
cases = [
    ("24-bit BGR 1:1, rows backward", "bottomUpBgr24", FULL, None, None, 1.5, None),
    ("RGB to BGR 1:1", "rgbToBgr", FULL, "libyuvRgbToBgr", None, 1.3, None),
    ("32-bit to 24-bit 1:1", "bgra32ToBgr24", FULL, "libyuvBgra32ToBgr24", None, 1.3, None),
    ("5-5-5 to 24-bit 1:1", "packed555ToBgr24", FULL, "libyuvPacked555ToBgr24", None, 2.5, None),
    ("paletted to 24-bit 1:1", "palettedToBgr24", FULL, None, None, 4.0, None),
    ("2:1 box, 24-bit", "boxDownscale/2", HALF, "libyuvBoxDownscale/2", "stbBoxDownscale/2",
     None, 0.45),
    ("8:1 box, 24-bit", "boxDownscale/8", EIGHTH, "libyuvBoxDownscale/8", "stbBoxDownscale/8",
     None, None),
]


def variant(base, path):
    head, _, arg = base.partition("/")
    return f"{head}/{path}" + (f"/{arg}" if arg else "")


print("| case | memcpy ms | ours ms | x memcpy | general walk ms | libyuv ms | libyuv / ours "
      "| Pillow ms | Pillow / ours | stb ms | stb / ours | target | met |")
print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
for label, base, copy_bytes, yuv, stb, limit, most in cases:
    floor = ms(f"memcpyDestination/{copy_bytes}")
    fast = ms(variant(base, "fast"))
    general = ms(variant(base, "general"))
    yuv_ms = ms(yuv) if yuv else None
    peer = pillow.get(base)
    peer_ms = peer / 1e6 if peer is not None else None
    stb_ms = ms(stb) if stb else None
    targets, met = [], True
    if limit is not None:
        targets.append(f"<= {limit:g}x memcpy")
        met = met and fast / floor <= limit
    if most is not None:
        targets.append(f"<= {most:g} ms")
        met = met and fast <= most
    if yuv_ms is not None:
        targets.append("<= libyuv")
        met = met and fast <= yuv_ms
    for name, value in (("Pillow", peer_ms), ("stb", stb_ms)):
        if value is not None and (base == "palettedToBgr24" or stb):
            targets.append(f"< {name}")
            met = met and fast < value
    cells = [label, cell(floor), cell(fast), ratio(fast, floor), cell(general, 2), cell(yuv_ms),
             ratio(yuv_ms, fast), cell(peer_ms), ratio(peer_ms, fast), cell(stb_ms, 2),
             ratio(stb_ms, fast), ", ".join(targets), "yes" if met else "NO"]
    print("| " + " | ".join(cells) + " |")

dither = median["ditherReduce565"]
rate = dither["items_per_second"] / 1e6
print(f"| ditherReduce keeping 5, 6, 5 | {ms(f'memcpyDestination/{FULL}'):.3f} | "
      f"{ms('ditherReduce565'):.2f} | "
      f"{ms('ditherReduce565') / ms(f'memcpyDestination/{FULL}'):.1f} | | | | | | | | "
      f">= 100 M pixels/s ({rate:.0f} M) | {'yes' if rate >= 100 else 'NO'} |")
print()
print(f"ours: {context.get('vector_path', '?')}; libyuv: "
      f"{context.get('libyuv_instruction_sets', 'not installed')}; load average "
      f"{os.getloadavg()[0]:.1f} on {os.cpu_count()} cores")
EOF
