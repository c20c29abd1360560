#!/usr/bin/env bash
# build_windows_consumer.sh BUILD SCRATCH DOCUMENT: makes the Windows build's packages, unzips the
# development kit in a scratch folder as a user would, and there runs the document's command that
# builds a game against the kit (the consumer in windows_consumer/, copied beside it as mygame)
# with nothing else: no checkout, no Windows libraries of the build machine. The game then runs
# under Wine.
set -euo pipefail
build=$1 scratch=$2 document=$3
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/packages"

cpack --config "$build/CPackConfig.cmake" -B "$scratch/packages" >/dev/null
kit=$(find "$scratch/packages" -maxdepth 1 -name 'pocketlaunch-dev-*-windows-x64.zip')
[ -n "$kit" ] || { echo "no development kit among the packages" >&2; exit 1; }
cd "$scratch"
mkdir "$(basename "$kit" .zip)"
(cd "$(basename "$kit" .zip)" && cmake -E tar xf "$kit")
cp -r "$here/windows_consumer" mygame

# The document's block that names the kit's toolchain file, as written.
command=$(awk '/^```sh$/ {block = ""; inside = 1; next}
               /^```$/ {if (inside && block ~ /CMAKE_TOOLCHAIN_FILE="\$kit/) print block; inside = 0}
               inside {block = block $0 "\n"}' "$document")
[ -n "$command" ] || { echo "no kit command in $document" >&2; exit 1; }
bash -euo pipefail -c "$command"
wine build/windows_consumer.exe
