#!/usr/bin/env bash
# Starts and closes the real program many times, several at a time, each under its own Xvfb, with core
# dumps kept: prints how many cycles failed (no title, an exit status other than 0, or an exit slower
# than a second after the title's close) and, for each core, where its faulting thread was (gdb's
# backtrace), or the sanitizer's report of the fault. Not a test: 5,000 cycles take minutes.
# usage: bench/cycles/run.sh [BUILD_DIR] [CYCLES] [LANES] [OUT_DIR]
#   BUILD_DIR  a build with the program and its end-to-end helpers built (default build)
#   PROGRAM    (environment) another build's program to cycle, with BUILD_DIR's helpers
# The cycle list, the cores and the failed cycles' output are kept in OUT_DIR (default
# BUILD_DIR/bench-artifacts/cycles/).
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-build}" && pwd)
cycles=${2:-5000}
lanes=${3:-4}
e2e="$build/tests/e2e"
program=${PROGRAM:-$build/tamaroku}
[ -x "$program" ] && [ -x "$e2e/xclose" ] || { echo "build $build first" >&2; exit 2; }
[ -d "$e2e/sounds" ] || bash "$top/tests/e2e/make_sounds.sh" "$e2e/sounds" "$e2e/e2e_midi_tone" "$e2e/sound_inventory.sh"
command -v gdb >/dev/null || echo "cycles: gdb is missing: cores are kept but not read" >&2

out=${4:-$build/bench-artifacts/cycles}
rm -rf "$out"
mkdir -p "$out/failed"
ulimit -c unlimited
pattern=$(cat /proc/sys/kernel/core_pattern)
case "$pattern" in
  core | core.*) ;;
  *) echo "cycles: the system writes cores by '$pattern', not into the program's folder: they are not collected here" >&2 ;;
esac

export E2E_NAME=cycles-bench E2E_PROGRAM="$program" E2E_BIN="$e2e" E2E_SOUNDS="$e2e/sounds"
export E2E_ARTIFACTS="$out/run" E2E_CYCLES=$cycles E2E_LANES=$lanes
export E2E_CYCLES_KEEP_GOING=1 E2E_CYCLES_CORES="$out/failed"
# A sanitizer reports a fault itself (with the faulting thread's stack) unless told to dump a core.
export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
start=$(date +%s)
bash "$top/tests/e2e/cycles.sh" >"$out/cycles.log" 2>&1 || { tail -n 20 "$out/cycles.log" >&2; exit 1; }
seconds=$(($(date +%s) - start))
failed=$(grep -c ': FAILED:' "$E2E_ARTIFACTS/cycles.txt" || true)
cores=$(find "$out/failed" -name 'core.cycle-*' | wc -l)
echo "cycles: $cycles cycles, $lanes at a time, in $seconds s: $failed failed, $cores cores ($program)"
grep ': FAILED:' "$E2E_ARTIFACTS/cycles.txt" || true

for log in "$out"/failed/cycle-*.log; do
  [ -e "$log" ] || continue
  cycle=${log##*/cycle-}
  cycle=${cycle%.log}
  core="$out/failed/core.cycle-$cycle"
  echo
  echo "---- cycle $cycle ----"
  if [ -f "$core" ] && command -v gdb >/dev/null; then
    # gdb starts in the thread that faulted: its backtrace, then the first frames of every thread.
    gdb -batch -q -ex 'info threads' -ex 'echo faulting thread:\n' -ex 'bt 20' -ex 'thread apply all bt 4' \
      "$program" "$core" 2>/dev/null | grep -v '^\[New LWP\|^warning:' || true
  elif grep -q 'Sanitizer' "$log"; then
    grep -A 25 -m 1 'ERROR: .*Sanitizer\|runtime error' "$log"
  else
    echo "(no core and no sanitizer report; the program's last lines:)"
    tail -n 10 "$log"
  fi
done
