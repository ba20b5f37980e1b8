#!/usr/bin/env bash
# The game's anonymous memory over openings of the Normal screen, offscreen and under a private X server.
# usage: bench/openings/run.sh [BUILD_DIR] [OPENINGS] [DISPLAY_NUMBER]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
openings=${2:-400}
display=${3:-73}
bench="$build/bench/openings/openings_bench"
tmp=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/runtime"; mkdir -m 0700 "$XDG_RUNTIME_DIR"
status=0
QT_QPA_PLATFORM=offscreen "$bench" "$openings" || status=1
Xvfb ":$display" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdpyinfo -display ":$display" >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$bench" "$openings" || status=1
exit "$status"
