#!/usr/bin/env bash
# Cross-builds paddle.exe with mingw-w64 (the windows preset) and tests it under Wine with
# paddle_wine_tests: through the console driver in each of Wine's three consoles, and in a tmux
# pane through Wine's terminal backend. Installs what is missing of the cross-compiler, Wine and
# the tools of the consoles. Wine gets a fresh prefix of its own under a temporary folder, which
# is removed at the end. Prints one PASS or FAIL line and exits non-zero on failure.
set -euo pipefail
cd "$(dirname "$0")/../.."
started=$SECONDS

fail() {
  echo "Windows build under Wine: FAIL ($1)"
  exit 1
}

# tmux holds a console and a Unix terminal; xvfb and xauth (which xvfb-run needs) the X display
# of Wine's console window.
missing=()
for package in g++-mingw-w64-x86-64 wine64 wine tmux xvfb xauth; do
  dpkg -s "$package" >/dev/null 2>&1 || missing+=("$package")
done
if ((${#missing[@]})); then
  apt-get update -qq
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Wine keeps everything it writes under the scratch folder, and opens no window but on the X
# display that the tests start for its console window.
scratch=$(mktemp -d)
export WINEPREFIX=$scratch/prefix HOME=$scratch XDG_CONFIG_HOME=$scratch/config \
  XDG_CACHE_HOME=$scratch/cache XDG_DATA_HOME=$scratch/data WINEDEBUG=-all LANG=C.UTF-8
unset DISPLAY WAYLAND_DISPLAY
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  wineserver -w >/dev/null 2>&1 || true
  rm -rf "$scratch"
}
trap cleanup EXIT

# The prefix is made while both builds run.
(wineboot -i && wineserver -w) >"$scratch/wineboot.log" 2>&1 &
wineboot=$!

cmake --preset windows >/dev/null || fail "configuring the cross-build"
cmake --build --preset windows -j "$(nproc)" || fail "cross-building paddle.exe"
cmake --preset ci >/dev/null || fail "configuring the native build"
cmake --build --preset ci -j "$(nproc)" --target paddle_wine_tests || fail "building paddle_wine_tests and the console driver"

# Self-contained: only the DLLs every Windows has.
dlls=$(x86_64-w64-mingw32-objdump -p build/windows/paddle.exe | sed -n 's/^\s*DLL Name: //p' | sort | xargs)
[[ $dlls == "KERNEL32.dll msvcrt.dll" ]] || fail "paddle.exe imports $dlls"

wait "$wineboot" || { cat "$scratch/wineboot.log"; fail "making the Wine prefix"; }
build/ci/tests/windows/paddle_wine_tests "$PWD/build/windows/paddle.exe" || fail "the game under Wine"
echo "Windows build under Wine: PASS (paddle.exe imports $dlls; $((SECONDS - started)) s)"
