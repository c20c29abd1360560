#!/usr/bin/env bash
# check_deb.sh BUILD SCRATCH ARCHITECTURE [fortify]: makes the packages of the build tree BUILD
# with cpack, unpacks the .deb files into a scratch root (dpkg -x) and checks what lies where, the
# packages' fields (their Debian ARCHITECTURE among them) and dependencies, the tarball, that the packaged launcher is stripped and hardened
# (fortified too where the build is optimised: check_hardening.sh) and that it runs.
set -euo pipefail
build=$1 scratch=$2 architecture=$3 fortify=${4:-}
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$scratch"
mkdir -p "$scratch/unpacked"

fail() { echo "FAIL: $*"; exit 1; }

cpack --config "$build/CPackConfig.cmake" -G "DEB;TGZ" -B "$scratch/packages" >/dev/null
runtime=$(echo "$scratch"/packages/pocketlaunch_*.deb)
dev=$(echo "$scratch"/packages/pocketlaunch-dev_*.deb)
tarball=$(echo "$scratch"/packages/pocketlaunch-*.tar.gz)
for package in "$runtime" "$dev" "$tarball"; do
  [ -f "$package" ] || fail "no package $package"
done

for deb in "$runtime" "$dev"; do
  dpkg -x "$deb" "$scratch/unpacked"
done
usr=$scratch/unpacked/usr

# Every file of both packages, each matching one expected pattern.
expected=(
  'libexec/pocketlaunch/launcher'
  'share/pocketlaunch/pocketlaunch.ico'
  'share/pocketlaunch/pocketlaunch.desktop.in'
  'share/icons/hicolor/16x16/apps/pocketlaunch.png'
  'share/icons/hicolor/32x32/apps/pocketlaunch.png'
  'share/icons/hicolor/48x48/apps/pocketlaunch.png'
  'lib/*libpocketlaunch_platform.a'
  'lib/*libpocketlaunch_files.a'
  'lib/*libpocketlaunch_settings.a'
  'lib/*libpocketlaunch_image.a'
  'lib/*cmake/pocketlaunch/pocketlaunchConfig.cmake'
  'lib/*cmake/pocketlaunch/pocketlaunchConfigVersion.cmake'
  'lib/*cmake/pocketlaunch/pocketlaunchTargets.cmake'
  'lib/*cmake/pocketlaunch/pocketlaunchTargets-*.cmake'
  'lib/*pkgconfig/pocketlaunch.pc'
  'include/pocketlaunch/*'
  'share/doc/pocketlaunch/copyright'
  'share/doc/pocketlaunch-dev/copyright'
)
while read -r file; do
  matched=
  for pattern in "${expected[@]}"; do
    # shellcheck disable=SC2053 # the pattern is a glob on purpose
    [[ $file == $pattern ]] && matched=1 && break
  done
  [ -n "$matched" ] || fail "unexpected file in the packages: /usr/$file"
done < <(cd "$usr" && find . -type f -o -type l | sed 's|^\./||')
# find's -path lets * cross folders, as in a multiarch lib/x86_64-linux-gnu.
for pattern in "${expected[@]}"; do
  [ -n "$(find "$usr" -path "$usr/$pattern" -print -quit)" ] \
    || fail "missing from the packages: /usr/$pattern"
done
"$here/check_headers.sh" "$usr/include/pocketlaunch"

for size in 16 32 48; do
  [[ $(file "$usr/share/icons/hicolor/${size}x${size}/apps/pocketlaunch.png") == \
     *"PNG image data, $size x $size"* ]] || fail "the ${size}x${size} icon is not such a PNG"
done
grep -q '^Exec="@GAME_FOLDER@/launcher"$' "$usr/share/pocketlaunch/pocketlaunch.desktop.in" \
  || fail "the desktop-entry template does not start the launcher in @GAME_FOLDER@"
grep -q '^Name=@GAME_NAME@$' "$usr/share/pocketlaunch/pocketlaunch.desktop.in" \
  || fail "the desktop-entry template does not take the game's name"
[ -x "$usr/libexec/pocketlaunch/launcher" ] || fail "the launcher is not executable"
[[ $(file "$usr/libexec/pocketlaunch/launcher") == *", stripped"* ]] || fail "the launcher is not stripped"
"$here/check_hardening.sh" "$usr/libexec/pocketlaunch/launcher" $fortify

# pkg-config paths: the .deb's name /usr itself; the tarball's follow the file's own place.
pc=$(find "$usr" -name pocketlaunch.pc)
grep -qx 'prefix=/usr' "$pc" || fail "the .deb's pocketlaunch.pc does not name /usr: $(head -1 "$pc")"
mkdir "$scratch/tarball"
tar -xzf "$tarball" -C "$scratch/tarball" --wildcards '*/pocketlaunch.pc'
grep -qx 'prefix=${pcfiledir}/[./]*' "$(find "$scratch/tarball" -name pocketlaunch.pc)" \
  || fail "the tarball's pocketlaunch.pc does not follow its own place"

# Dependencies: the runtime libraries the launcher links to; libjpeg for the static libraries.
depends=$(dpkg-deb --field "$runtime" Depends)
grep -q 'libc6' <<<"$depends" || fail "pocketlaunch does not depend on libc6: '$depends'"
grep -q 'libjpeg-dev' <<<"$(dpkg-deb --field "$dev" Depends)" \
  || fail "pocketlaunch-dev does not depend on libjpeg-dev"

for deb in "$runtime" "$dev"; do
  [ "$(dpkg-deb --field "$deb" Architecture)" = "$architecture" ] \
    || fail "$(basename "$deb"): Architecture is not $architecture"
  [[ $(dpkg-deb --field "$deb" Maintainer) =~ ^[^\<]+\ \<[^@\ ]+@[^@\ ]+\>$ ]] \
    || fail "$(basename "$deb"): no name and address in Maintainer"
done

tar -tzf "$tarball" >"$scratch/tarball.list"
grep -q '/libexec/pocketlaunch/launcher$' "$scratch/tarball.list" || fail "the tarball holds no launcher"

# The packaged launcher, copied into a program folder without a game, says so with exit code 66.
# It looks for the guard in a runtime folder of its own, so a game the user runs meanwhile is
# not seen.
mkdir "$scratch/game"
mkdir -m 700 "$scratch/runtime"
cp "$usr/libexec/pocketlaunch/launcher" "$scratch/game/"
status=0
env -u DISPLAY -u WAYLAND_DISPLAY XDG_RUNTIME_DIR="$scratch/runtime" \
  "$scratch/game/launcher" 2>"$scratch/game/stderr" || status=$?
[ "$status" = 66 ] || fail "the packaged launcher ended with $status, not 66"
grep -q 'install.dat' "$scratch/game/stderr" || fail "the launcher did not name install.dat"

echo "packages:"
for deb in "$runtime" "$dev"; do
  echo "$(basename "$deb"): Depends: $(dpkg-deb --field "$deb" Depends)"
done
