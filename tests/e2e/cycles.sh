#!/usr/bin/env bash
# Fifty starts and closes of the real program, four at a time, with no session bus address in the
# environment: every run shows its title and ends with status 0 within a second of the title's close.
source "$(dirname "$0")/lib.sh"

E2E_CYCLES=${E2E_CYCLES:-50}
E2E_LANES=4
E2E_EXIT_LIMIT_MS=1000
unset DBUS_SESSION_BUS_ADDRESS

# One lane: its own X server and folder, cycles FIRST, FIRST+LANES, ... up to E2E_CYCLES; prints one
# line per cycle and ends non-zero on the first that fails.
lane() {
  local number=$1 cycle took
  E2E_CAPTURE="$E2E_TMP/capture-$number.raw"
  local fdfile="$E2E_TMP/display-$number"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -noreset -nolisten tcp 3>"$fdfile" >/dev/null 2>&1 &
  XVFB_PID=$!
  poll test -s "$fdfile" || { echo "lane $number: Xvfb did not start"; return 1; }
  export DISPLAY=":$(tr -d '\n' <"$fdfile")"
  mkdir -p "$E2E_TMP/work-$number"
  copy_sounds "$E2E_TMP/work-$number"
  cd "$E2E_TMP/work-$number"
  for ((cycle = number; cycle <= E2E_CYCLES; cycle += E2E_LANES)); do
    rm -f "$E2E_CAPTURE"
    start_game
    TITLE=$(find_window tamaroku "$TITLE_SIZE") || { echo "cycle $cycle: no title window"; return 1; }
    local closed_at
    closed_at=$(now_ms)
    close_window "$TITLE"
    POLL_TIMEOUT=10 wait_exit
    took=$(($(now_ms) - closed_at))
    echo "cycle $cycle: status $GAME_STATUS, ended $took ms after the title's close"
    [ "$GAME_STATUS" = 0 ] && [ "$took" -lt "$E2E_EXIT_LIMIT_MS" ] || return 1
  done
  kill "$XVFB_PID"
}

step "$E2E_CYCLES start and close cycles, $E2E_LANES at a time, with no session bus address"
pids=()
for ((n = 1; n <= E2E_LANES; n++)); do
  (lane "$n") >"$E2E_TMP/lane-$n.log" 2>&1 &
  pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
cat "$E2E_TMP"/lane-*.log | sort -t' ' -k2,2n | tee "$E2E_ARTIFACTS/cycles.txt"
done_cycles=$(grep -c '^cycle .*: status 0' "$E2E_ARTIFACTS/cycles.txt" || true)
[ "$failed" = 0 ] || fail "a cycle failed (see above)"
[ "$done_cycles" = "$E2E_CYCLES" ] || fail "$done_cycles of $E2E_CYCLES cycles passed"
awk '{print $6}' "$E2E_ARTIFACTS/cycles.txt" | sort -n |
  awk '{a[NR]=$1} END{printf "e2e: exit after the close: median %d ms, slowest %d ms\n", a[int((NR+1)/2)], a[NR]}'
expect_clean_log

finish
