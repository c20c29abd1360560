#!/usr/bin/env bash
# Cross-builds the libraries the Windows build needs, static: libjpeg-turbo from Debian's source
# package (fetched through the package registry this machine already uses, in a private apt
# folder) and GoogleTest from /usr/src/googletest. Built once per machine and kept in the user's
# cache folder, ${XDG_CACHE_HOME:-~/.cache}/pocketlaunch-windows-deps/<key>, where the key
# changes with what goes into them (the libjpeg-turbo and GoogleTest versions, the compilers,
# the toolchain file and this script), so every checkout of the same sources shares one prefix.
# The checkout's build/windows-deps/prefix, which the windows preset names, is linked to it.
# Run after `sudo ./scripts/setup.sh windows`; the Windows scripts run it for you.
set -euo pipefail
cd "$(dirname "$0")/.."
export CMAKE_BUILD_PARALLEL_LEVEL=${CMAKE_BUILD_PARALLEL_LEVEL:-2}  # two cores, as on CI
root="$PWD"
toolchain="$root/cmake/windows-x86_64.toolchain.cmake"
link="$root/build/windows-deps/prefix"
cache="${XDG_CACHE_HOME:-$HOME/.cache}/pocketlaunch-windows-deps"
source scripts/debian-source.sh

# The libjpeg-turbo source of the version this machine's own package lists name (its headers'
# version), so the library matches them.
jpeg_version=$(apt-cache show --no-all-versions libjpeg62-turbo 2>/dev/null |
               sed -nE 's/^Source: libjpeg-turbo \((.*)\)$/\1/p; s/^Version: //p' | head -n1 || true)
if [ -z "$jpeg_version" ]; then
  echo "$0: the package lists name no libjpeg62-turbo; run sudo ./scripts/setup.sh windows" >&2
  exit 1
fi
key_inputs() {
  echo "libjpeg-turbo $jpeg_version from $debian_mirror $debian_suite"
  dpkg-query -W -f='googletest ${Version}\n' googletest
  x86_64-w64-mingw32-gcc-posix --version | head -n1
  x86_64-w64-mingw32-g++-posix --version | head -n1
  cat "$toolchain" scripts/build-windows-deps.sh scripts/debian-source.sh
}
key="libjpeg-turbo-${jpeg_version#*:}-$(key_inputs | sha256sum | cut -c1-16)"
prefix="$cache/$key"

link_checkout() {
  if [ "$(readlink "$link" 2>/dev/null)" != "$prefix" ]; then
    rm -rf "$root/build/windows-deps"  # a checkout's own build from before, or a stale link
    mkdir -p "$root/build/windows-deps"
    ln -s "$prefix" "$link"
  fi
}

# One build of a key at a time: a checkout that starts while another builds waits and takes its
# prefix. The build goes beside the prefix under a name of its own and is renamed into place when
# complete, so a prefix that exists is whole, also after a build was killed.
mkdir -p "$cache"
exec {lock}>"$cache/$key.lock"
flock "$lock"
if [ -f "$prefix/.done" ]; then
  link_checkout
  exit 0
fi
work=$(mktemp -d "$cache/.building.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/apt/lists/partial" "$work/apt/sources"
echo "deb-src $debian_mirror $debian_suite main" >"$work/apt/sources/$debian_suite-src.list"
apt_options=(-o "Dir::Etc::SourceParts=$work/apt/sources" -o Dir::Etc::SourceList=/dev/null
             -o "Dir::State::Lists=$work/apt/lists" -o Debug::NoLocking=1 -o APT::Sandbox::User=root)
apt-get "${apt_options[@]}" -qq update
(cd "$work" && apt-get "${apt_options[@]}" -qq source --download-only "libjpeg-turbo=$jpeg_version")

# Installed under DESTDIR with the final prefix, so the paths written into the installed files
# name the place the prefix is renamed to.
staged="$work/staged"
install_into_prefix() {  # BUILD-FOLDER
  DESTDIR="$staged" cmake --install "$1" >/dev/null
}
mkdir -p "$work/libjpeg-turbo"
tar -xzf "$work"/libjpeg-turbo_*.orig.tar.gz -C "$work/libjpeg-turbo" --strip-components=1
cmake -S "$work/libjpeg-turbo" -B "$work/libjpeg-turbo-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DENABLE_SHARED=OFF \
      -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$work/libjpeg-turbo-build" >/dev/null
install_into_prefix "$work/libjpeg-turbo-build"

cmake -S /usr/src/googletest -B "$work/googletest-build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" >/dev/null
cmake --build "$work/googletest-build" >/dev/null
install_into_prefix "$work/googletest-build"

touch "$staged$prefix/.done"
mv -T "$staged$prefix" "$prefix"
link_checkout
