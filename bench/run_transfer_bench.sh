#!/usr/bin/env bash
# Builds and runs the pixel transfer benchmarks, times Pillow on the same picture, and prints
# the table: each case's fast path and general walk beside memcpy of the destination bytes and
# the peers. Times are CPU times (median of 5 runs), so that other load on the machine counts
# as little as it can. Usage: bench/run_transfer_bench.sh [build folder, default build/release]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build/release}"

cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DPOCKETLAUNCH_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target pixel_transfer_bench -j2 >/dev/null

results="$(mktemp -d)"
trap 'rm -rf "$results"' EXIT

"$build/bench/pixel_transfer_bench" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
  --benchmark_min_time=0.2 --benchmark_format=json --benchmark_out="$results/ours.json" \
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
import sys

with open(sys.argv[1]) as f:
    runs = json.load(f)["benchmarks"]
median = {r["run_name"]: r for r in runs if r.get("aggregate_name") == "median"}
pillow = {}
with open(sys.argv[2]) as f:
    for line in f:
        name, ns = line.split()
        pillow[name] = float(ns)


def ms(name):
    run = median[name]
    scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[run["time_unit"]]
    return run["cpu_time"] * scale


FULL, HALF, EIGHTH = 6220800, 1555200, 97200
# case label, benchmark base name, memcpy bytes, stb name, largest ratio to memcpy
cases = [
    ("(1) 24-bit BGR 1:1, rows backward", "bottomUpBgr24", FULL, None, 1.5),
    ("(2) RGB to BGR 1:1", "rgbToBgr", FULL, None, 3.0),
    ("(3) 32-bit to 24-bit 1:1", "bgra32ToBgr24", FULL, None, 3.0),
    ("(4) 16-bit 5-5-5 to 24-bit 1:1", "packed555ToBgr24", FULL, None, 4.0),
    ("(5) 8-bit paletted to 24-bit 1:1", "palettedToBgr24", FULL, None, 8.0),
    ("(6) 2:1 box of 24-bit", "boxDownscale/2", HALF, "stbBoxDownscale/2", None),
    ("(6) 8:1 box of 24-bit", "boxDownscale/8", EIGHTH, "stbBoxDownscale/8", None),
]


def fast_name(base):
    head, _, arg = base.partition("/")
    return f"{head}/fast" + (f"/{arg}" if arg else "")


def general_name(base):
    head, _, arg = base.partition("/")
    return f"{head}/general" + (f"/{arg}" if arg else "")


print("| case | fast path ms | x memcpy | general walk ms | x memcpy | Pillow ms | Pillow / fast "
      "| stb ms | stb / fast | target | met |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
for label, base, copy_bytes, stb, limit in cases:
    floor = ms(f"memcpyDestination/{copy_bytes}")
    fast = ms(fast_name(base))
    general = ms(general_name(base))
    peer = pillow.get(base)
    peer_ms = peer / 1e6 if peer is not None else None
    stb_ms = ms(stb) if stb else None
    targets, met = [], True
    if limit is not None:
        targets.append(f"<= {limit:g}x memcpy")
        met = met and fast / floor <= limit
    if base == "palettedToBgr24" or stb:
        targets.append("faster than Pillow")
        met = met and peer_ms is not None and fast < peer_ms
    if stb:
        targets.append("and stb")
        met = met and fast < stb_ms
    cells = [label, f"{fast:.3f}", f"{fast / floor:.2f}", f"{general:.2f}", f"{general / floor:.1f}",
             f"{peer_ms:.3f}" if peer_ms else "-", f"{peer_ms / fast:.1f}" if peer_ms else "-",
             f"{stb_ms:.2f}" if stb_ms else "-", f"{stb_ms / fast:.1f}" if stb_ms else "-",
             ", ".join(targets), "yes" if met else "NO"]
    print("| " + " | ".join(cells) + " |")

dither = median["ditherReduce565"]
rate = dither["items_per_second"] / 1e6
print(f"| (7) ditherReduce keeping 5, 6, 5 | {ms('ditherReduce565'):.2f} | "
      f"{ms('ditherReduce565') / ms(f'memcpyDestination/{FULL}'):.1f} | - | - | - | - | - | - | "
      f">= 100 M pixels/s ({rate:.0f} M) | {'yes' if rate >= 100 else 'NO'} |")
print()
print("memcpy of the destination bytes, ms: " + ", ".join(
    f"{b} bytes {ms(f'memcpyDestination/{b}'):.3f}" for b in (FULL, HALF, EIGHTH)))
EOF
