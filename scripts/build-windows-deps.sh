#!/usr/bin/env bash
# Cross-builds the libraries the Windows build needs, static, into build/windows-deps/prefix:
# libjpeg-turbo from Debian's source package (fetched through the package registry this machine
# already uses, in a private apt folder) and GoogleTest from /usr/src/googletest. Runs once per
# machine: a finished prefix is kept. Run after `sudo ./scripts/setup.sh windows`; the Windows
# scripts run it for you.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI
root="$PWD"
deps="$root/build/windows-deps"
prefix="$deps/prefix"
toolchain="$root/cmake/windows-x86_64.toolchain.cmake"
[ -f "$prefix/.done" ] && exit 0

rm -rf "$deps"
mkdir -p "$deps/apt/lists/partial" "$deps/apt/sources"

# The source of this machine's own Debian release, so the library matches its headers.
source scripts/debian-source.sh
echo "deb-src $debian_mirror $debian_suite main" >"$deps/apt/sources/$debian_suite-src.list"
apt_options=(-o "Dir::Etc::SourceParts=$deps/apt/sources" -o Dir::Etc::SourceList=/dev/null
             -o "Dir::State::Lists=$deps/apt/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
(cd "$deps" && apt-get "${apt_options[@]}" -qq source --download-only libjpeg-turbo)

mkdir -p "$deps/libjpeg-turbo"
tar -xzf "$deps"/libjpeg-turbo_*.orig.tar.gz -C "$deps/libjpeg-turbo" --strip-components=1
cmake -S "$deps/libjpeg-turbo" -B "$deps/libjpeg-turbo-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
      -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$deps/libjpeg-turbo-build" >/dev/null
cmake --install "$deps/libjpeg-turbo-build" >/dev/null

cmake -S /usr/src/googletest -B "$deps/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$deps/googletest-build" >/dev/null
cmake --install "$deps/googletest-build" >/dev/null

touch "$prefix/.done"
