# Sourced by the Windows scripts: one virtual display and one Wine server for everything that
# follows, with the Wine prefix and temporary files inside the Windows build folder. Both end
# when the sourcing script exits.
wine_build="$PWD/build/windows"
export WINEPREFIX="$wine_build/wine"
export TMPDIR="$wine_build/tmp"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winedbg.exe=d;winemenubuilder.exe=d"
mkdir -p "$WINEPREFIX" "$TMPDIR"

wine_session_end() {
    wineserver -k 2>/dev/null || true
    [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
}
trap wine_session_end EXIT

# Xvfb picks a free display number and reports it.
exec {display_fd}< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp -noreset 2>/dev/null)
xvfb_pid=$!
read -r -t 20 display_number <&"$display_fd"
export DISPLAY=":$display_number"

# One server for the whole run (an already running one serves as well).
wineserver -p 2>/dev/null || true
wineboot -i >/dev/null 2>&1
