#!/usr/bin/env bash
# Start-up of the game against a bare Qt window, side by side in one run under a private X server.
# usage: bench/startup/run.sh [BUILD_DIR] [RUNS]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
runs=${2:-15}
tmp=$(mktemp -d)
trap 'kill $xvfb 2>/dev/null || true; rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/runtime"; mkdir -m 0700 "$XDG_RUNTIME_DIR"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
xvfb=$!
while [ ! -s "$tmp/display" ]; do sleep 0.05; done
export DISPLAY=":$(cat "$tmp/display")" QT_QPA_PLATFORM=xcb
# In a folder with the sound pack, as a player starts it: the title's opening music sounds.
mkdir "$tmp/play"
[ -d "$build/sounds" ] && cp "$build/sounds/"* "$tmp/play/"
cd "$tmp/play"
bench="$build/bench/startup/startup_bench"
# A first round to warm the caches, then the two alternating so that both meet the same machine state;
# the idle reading comes from each one's first run.
"$bench" 669x325 c0ffff 1 0 -- "$build/bench/startup/bare_window" -- "$build/tamaroku" >/dev/null
"$bench" 669x325 c0ffff "$runs" 10 -- "$build/bench/startup/bare_window" -- "$build/tamaroku"
# Opening the Normal screen: a click on "普通" to its first paint, against a bare second window; then,
# from the first run of each, CPU and memory while the Normal level music plays.
open="$build/bench/startup/open_bench"
"$open" "$runs" 163 216 834x622 c0ffc0 10 -- "$build/bench/startup/bare_two_windows"
"$open" "$runs" 163 216 834x622 c0ffc0 10 -- "$build/tamaroku"
# The same click the moment the first window has painted, while the game still readies its screens: the
# click to the Normal screen's paint, and the start to it, against the bare two windows.
"$open" --at-first-paint c0ffff "$runs" 163 216 834x622 c0ffc0 -- "$build/bench/startup/bare_two_windows"
"$open" --at-first-paint c0ffff "$runs" 163 216 834x622 c0ffc0 -- "$build/tamaroku"
