#!/usr/bin/env bash
# The ending roll's cost per tick, offscreen and under a private X server.
# usage: bench/ending/run.sh [BUILD_DIR] [TICKS] [DISPLAY_NUMBER]
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
ticks=${2:-3000}
display=${3:-72}
bench="$build/bench/ending/ending_bench"
tmp=$(mktemp -d)
xvfb=
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_RUNTIME_DIR="$tmp/runtime"; mkdir -m 0700 "$XDG_RUNTIME_DIR"
QT_QPA_PLATFORM=offscreen "$bench" "$ticks"
Xvfb ":$display" -screen 0 1280x1024x24 -noreset -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
for _ in $(seq 100); do xdpyinfo -display ":$display" >/dev/null 2>&1 && break; sleep 0.05; done
DISPLAY=":$display" QT_QPA_PLATFORM=xcb "$bench" "$ticks"
