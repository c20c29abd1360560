#!/usr/bin/env bash
# Photographs the demo's picture window under Wine on a virtual display and compares its client
# area with the reference decode, pixel for pixel.
# Usage: picture_window_under_wine.sh picture_window_probe.exe picture reference.ppm scratch
set -uo pipefail
probe=$1 picture=$2 reference=$3 scratch=$4
folder=$(mktemp -d "$scratch/picture.XXXXXX")
name="window_picture.${picture##*.}"
cp "$probe" "$folder/probe.exe"
cp "$picture" "$folder/$name"
read -r width height < <(identify -format "%w %h" "$reference")
convert "$reference" -depth 8 "rgb:$folder/expected.rgb"

wine "$folder/probe.exe" "$name" &
pid=$!
matched=1
for _ in $(seq 100); do
    if xwd -name "$name" -silent -out "$folder/shot.xwd" 2>/dev/null; then
        # The X window is the client area, which may be wider than the picture (a captioned
        # window has a least width): the picture lies at its top left.
        convert "$folder/shot.xwd" -crop "${width}x${height}+0+0" +repage -depth 8 \
            "rgb:$folder/shown.rgb" 2>/dev/null
        if cmp -s "$folder/shown.rgb" "$folder/expected.rgb"; then
            matched=0
            break
        fi
    fi
    sleep 0.2
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
if [ "$matched" -ne 0 ]; then
    echo "FAILED: the window never showed the reference decode of $picture"
    [ -e "$folder/shot.xwd" ] && identify "$folder/shot.xwd"
    exit 1
fi
echo "the window shows the reference decode of $picture"
