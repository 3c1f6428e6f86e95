#!/usr/bin/env bash
# Builds the win32 conformance cases with MinGW-w64 x86_64 against the real Windows headers
# and runs them under Wine in a virtual X server: the reference our own layer is held to.
set -euo pipefail
cd "$(dirname "$0")/.."

root=${SERANTO_BUILD_ROOT:-build}
[[ "$root" = /* ]] || root="$PWD/$root"
build="$root/conformance-mingw"
wine=${WINE64:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
wineserver=${WINESERVER:-$(command -v wineserver || echo /usr/lib/wine/wineserver)}
if [ ! -x "$wine" ]; then
  echo "conformance: wine64 is not installed (bash scripts/deps.sh installs it)" >&2
  exit 1
fi

cmake -S tests/conformance -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/mingw-x86_64.cmake"
cmake --build "$build" -j "${SERANTO_JOBS:-6}"

# A prefix of our own in the build folder, so no user's Wine set-up is touched.
export WINEPREFIX="$root/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
started=$(date +%s)
cd "$build"
# Inside one virtual X server: make the prefix when missing (about 15 s), mark windows as not
# managed (without a window manager Wine would wait 2 s on each top-level's destruction), run
# the cases, and wait for the Wine server to end so nothing keeps running.
rc=0
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -u
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    "$1" wineboot --init >/dev/null 2>&1
    "$1" reg add "HKCU\\Software\\Wine\\X11 Driver" /v Managed /d N /f >/dev/null 2>&1
    "$2" -w
  fi
  timeout 600 "$1" ./conformance.exe
  rc=$?
  "$2" -k 2>/dev/null
  "$2" -w
  exit $rc
' conformance "$wine" "$wineserver" || rc=$?
echo "conformance: Wine stage took $(($(date +%s) - started)) s"
exit $rc
